#pragma once

#include "persistence/GameResult.h"
#include "training/GameResultReceiver.h"
#include "ui_kit/StyledStatusBarViewController.h"
#include "ui_kit/TableView.h"

#include <optional>

class ColoredButton;
class Star;
class LayoutConstraint;
class LumoConfettiView;
class QLabel;
class VisualEffectView;

// The end of every game, shown over the game under a blur: one to three stars, praise or
// consolation after a learning day or the overall score after practice, every question's score,
// confetti on a good game, and one button that replays the game or leaves it.
class SummaryViewController : public StyledStatusBarViewController,
                              public TableViewDataSource,
                              public TableViewDelegate,
                              public GameResultReceiver {
    Q_OBJECT

public:
    static inline const QString segueIdentifier = QStringLiteral("gameToSummary");

    explicit SummaryViewController(QObject* parent = nullptr);
    ~SummaryViewController() override;

    // The finished game; set by the game screen before the view loads.
    [[nodiscard]] const std::optional<GameResult>& result() const { return result_; }
    void setResult(const GameResult& result) override;

    [[nodiscard]] Star* star1() const { return star1_; }
    [[nodiscard]] Star* star2() const { return star2_; }
    [[nodiscard]] Star* star3() const { return star3_; }
    [[nodiscard]] QLabel* titleLabel() const { return titleLabel_; }
    [[nodiscard]] QLabel* subtitleLabel() const { return subtitleLabel_; }
    [[nodiscard]] TableView* tableView() const { return tableView_; }
    [[nodiscard]] LayoutConstraint* tableViewBottomConstraint() const { return tableViewBottomConstraint_; }
    [[nodiscard]] QLabel* encouragementLabel() const { return encouragementLabel_; }
    [[nodiscard]] ColoredButton* bottomButton() const { return bottomButton_; }
    [[nodiscard]] VisualEffectView* visualEffectView() const { return visualEffectView_; }
    [[nodiscard]] QWidget* darkView() const { return darkView_; }
    [[nodiscard]] LumoConfettiView* confettiView() const { return confettiView_; }

    void bottomButtonTapped();

    int numberOfSections(TableView& tableView) override;
    int numberOfRowsInSection(TableView& tableView, int section) override;
    TableViewCell* cellForRowAt(TableView& tableView, IndexPath indexPath) override;

    bool backAction() override;
    [[nodiscard]] Button* defaultButton() const override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void buildLayout();
    void hideSubviews();
    void offsetSubviews();
    void setupBackground();
    void setupLabels();
    void setupColors();
    void setupConfetti();
    void handleBottomButton();
    void leaveGame();
    [[nodiscard]] TrainingMode trainingMode() const;

    Star* star1_ = nullptr;
    Star* star2_ = nullptr;
    Star* star3_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    TableView* tableView_ = nullptr;
    LayoutConstraint* tableViewBottomConstraint_ = nullptr;
    QLabel* encouragementLabel_ = nullptr;
    ColoredButton* bottomButton_ = nullptr;
    std::optional<GameResult> result_;
    // The question results, highest score first, one per section.
    QList<QuestionResult> sortedResults_;
    VisualEffectView* visualEffectView_ = nullptr;
    QWidget* darkView_ = nullptr;
    LumoConfettiView* confettiView_ = nullptr;
    // The button leaves or replays once, however often it is clicked meanwhile.
    bool buttonHandled_ = false;
};
