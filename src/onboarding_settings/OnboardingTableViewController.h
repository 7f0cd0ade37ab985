#pragma once

#include "model/Instrument.h"
#include "ui_kit/TableView.h"
#include "ui_kit/ViewController.h"

#include <QStringList>

#include <vector>

class OnboardingDataEntryDelegate;
class QLabel;

// The two list pages of the onboarding: the instrument the user plays (one choice, "onboarding3")
// and the goals (any number, every other identifier). Each choice is stored at once.
class OnboardingTableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT

public:
    static inline const QString instrumentsIdentifier = QStringLiteral("onboarding3");
    static inline const QString goalsIdentifier = QStringLiteral("onboarding4");
    static constexpr double rowHeight = 56;
    static constexpr double sectionHeaderHeight = 8;

    // `restorationIdentifier` tells the lists apart: the layout gives it the storyboard identifier.
    explicit OnboardingTableViewController(QString restorationIdentifier, QObject* parent = nullptr);

    [[nodiscard]] const QString& restorationIdentifier() const { return restorationIdentifier_; }
    [[nodiscard]] bool isInstrumentList() const { return restorationIdentifier_ == instrumentsIdentifier; }
    [[nodiscard]] TableView* tableView() const { return tableView_; }
    [[nodiscard]] const std::vector<Instrument>& instruments() const { return instruments_; }

    // Not owned: the onboarding, which owns the page.
    OnboardingDataEntryDelegate* delegate = nullptr;

    // The texts of the rows, read afresh at every use (the goals depend on the stored instrument).
    [[nodiscard]] QStringList rows() const;

    int numberOfSections(TableView& tableView) override;
    int numberOfRowsInSection(TableView& tableView, int section) override;
    TableViewCell* cellForRowAt(TableView& tableView, IndexPath indexPath) override;
    double heightForRowAt(TableView& tableView, IndexPath indexPath) override;
    double heightForHeaderInSection(TableView& tableView, int section) override;
    QWidget* viewForHeaderInSection(TableView& tableView, int section) override;
    void didSelectRowAt(TableView& tableView, IndexPath indexPath) override;
    void didDeselectRowAt(TableView& tableView, IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QString restorationIdentifier_;
    std::vector<Instrument> instruments_;
    QLabel* titleLabel_ = nullptr;
    TableView* tableView_ = nullptr;
};
