#pragma once

#include "controls/AccidentalLabel.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredViewController.h"
#include "controls/IconButton.h"
#include "model/GameConfig.h"
#include "model/LearningDay.h"
#include "ui_kit/SwipeInteractionController.h"
#include <QLabel>

#include <QPointer>

#include <memory>
#include <optional>

// What an open learning day holds before it starts: its number in words, its items, their kind,
// the seconds per answer and the number of questions. Start opens the game with the day's
// configuration; the back button, or a swipe from the left edge, returns to the day list.
class DayPreviewViewController : public ColoredViewController, public ViewControllerTransitioningDelegate {
    Q_OBJECT

public:
    static inline const QString gameSegueIdentifier = QStringLiteral("previewToGame");

    explicit DayPreviewViewController(QObject* parent = nullptr);

    [[nodiscard]] QLabel* dayLabel() const { return dayLabel_; }
    [[nodiscard]] AccidentalLabel* questionsLabel() const { return questionsLabel_; }
    [[nodiscard]] QLabel* questionTypeLabel() const { return questionTypeLabel_; }
    [[nodiscard]] QLabel* timeLabel() const { return timeLabel_; }
    [[nodiscard]] QLabel* numQuestionsLabel() const { return numQuestionsLabel_; }
    [[nodiscard]] QLabel* explanationLabel() const { return explanationLabel_; }
    [[nodiscard]] ColoredButton* startButton() const { return startButton_; }
    [[nodiscard]] IconButton* closeButton() const { return closeButton_; }

    // The day shown; set by the day list before the view loads.
    [[nodiscard]] const std::optional<LearningDay>& day() const { return day_; }
    void setDay(const std::optional<LearningDay>& day) { day_ = day; }

    // Drives the swipe back to the list; a new one at every appearance.
    [[nodiscard]] const std::shared_ptr<SwipeInteractionController>& swipeInteractionController() const
    {
        return swipeInteractionController_;
    }

    // The game of the day: its mode, number, time per answer, items and number of questions.
    [[nodiscard]] static GameConfig gameConfig(const LearningDay& day);

    virtual void setupLabels();
    void startTapped();
    void xTapped();
    bool backAction() override;
    [[nodiscard]] Button* defaultButton() const override;

    void prepare(StoryboardSegue& segue, const std::any& sender) override;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController* presented, ViewController* presenting, ViewController* source) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setupLayout();

    QPointer<QLabel> dayLabel_;
    QPointer<AccidentalLabel> questionsLabel_;
    QPointer<QLabel> questionTypeLabel_;
    QPointer<QLabel> timeLabel_;
    QPointer<QLabel> numQuestionsLabel_;
    QPointer<QLabel> explanationLabel_;
    QPointer<ColoredButton> startButton_;
    QPointer<IconButton> closeButton_;
    QPointer<QWidget> summaryPanel_;
    QPointer<QLabel> timeCaption_;
    QPointer<QLabel> numQuestionsCaption_;
    std::optional<LearningDay> day_;
    std::shared_ptr<SwipeInteractionController> swipeInteractionController_;
};
