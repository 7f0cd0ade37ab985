#pragma once

#include "controls/ColoredViewController.h"
#include "controls/IconButton.h"
#include "model/LearningDay.h"
#include "ui_kit/TableView.h"
#include <QLabel>

#include <QList>
#include <QPointer>

// The learning days of one training mode, one row per day with its stars and its lock. An open
// day opens its preview with a sideways slide (a swipe from the left edge brings the list back);
// a locked day explains its lock. When the list shows again after a game, or a result arrives from
// the cloud while it is on screen, the rows animate what changed: new stars pop in and a day that
// has just opened brightens and turns its lock into an arrow.
class SelectDayViewController : public ColoredViewController,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public ViewControllerTransitioningDelegate {
    Q_OBJECT

public:
    static inline const QString segueIdentifier = QStringLiteral("modeToDay");
    static inline const QString previewSegueIdentifier = QStringLiteral("selectDayToPreview");

    explicit SelectDayViewController(QObject* parent = nullptr);

    // The mode's days in curriculum order; set before the view loads.
    [[nodiscard]] const QList<LearningDay>& days() const { return days_; }
    void setDays(const QList<LearningDay>& days) { days_ = days; }

    [[nodiscard]] QLabel* titleLabel() const { return titleLabel_; }
    [[nodiscard]] TableView* tableView() const { return tableView_; }
    [[nodiscard]] IconButton* backButton() const { return backButton_; }

    // Animates, on every row in sight, the stars and the unlock that the row does not show yet.
    virtual void refreshVisibleCells();
    // A result arrived from the cloud: animate the rows when the list is on screen, otherwise
    // reload them so that they show the new state when the list is next seen.
    virtual void reloadData();
    void backTapped();
    bool backAction() override;

    // Table.
    int numberOfSections(TableView& tableView) override;
    int numberOfRowsInSection(TableView& tableView, int section) override;
    TableViewCell* cellForRowAt(TableView& tableView, IndexPath indexPath) override;
    double heightForRowAt(TableView& tableView, IndexPath indexPath) override;
    double heightForHeaderInSection(TableView& tableView, int section) override;
    QWidget* viewForHeaderInSection(TableView& tableView, int section) override;
    void didSelectRowAt(TableView& tableView, IndexPath indexPath) override;

    // Transitions of the preview: a sideways slide in, and back out, driven by its edge swipe
    // while one is in progress.
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController* presented, ViewController* presenting, ViewController* source) override;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissed(
        ViewController* dismissed) override;
    ViewControllerInteractiveTransitioning* interactionControllerForDismissal(
        ViewControllerAnimatedTransitioning* animator) override;

    void prepare(StoryboardSegue& segue, const std::any& sender) override;

    // The lock alert's message for a locked day (the day numbers in words, not capitalised).
    [[nodiscard]] static QString lockMessage(int dayNumber);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setupLayout();
    void showLockAlert(const LearningDay& day);

    QList<LearningDay> days_;
    QPointer<QLabel> titleLabel_;
    QPointer<TableView> tableView_;
    QPointer<IconButton> backButton_;
};
