#pragma once

#include "controls/ColoredButton.h"
#include "controls/ColoredViewController.h"
#include "controls/IconButton.h"
#include "controls/SelectableColoredButton.h"
#include "model/Note.h"
#include "model/Question.h"
#include "model/Scale.h"
#include "model/TrainingMode.h"
#include "platform/Scheduler.h"
#include "ui_kit/CollectionView.h"
#include "ui_kit/LayoutConstraint.h"
#include "ui_kit/PickerView.h"
#include <QLabel>
#include <QScrollArea>

#include <QList>
#include <QPointer>

#include <optional>
#include <vector>

// Sets up free practice for one training mode: the question items, the octaves, for notes a scale
// that fills in the items, the reference root (or a random root) and the time to answer. Every
// change is stored at once, per mode, so the screen opens exactly as it was left; Start turns the
// options into every chosen item in every chosen octave and opens an endless game.
class PracticeOptionsViewController : public ColoredViewController,
                                      public ViewControllerTransitioningDelegate,
                                      public PickerViewDataSource,
                                      public PickerViewDelegate,
                                      public CollectionViewDataSource,
                                      public CollectionViewDelegate {
    Q_OBJECT

public:
    static inline const QString segueIdentifier = QStringLiteral("modeToPracticeOptions");
    static inline const QString gameSegueIdentifier = QStringLiteral("practiceOptionsToGame");
    // An octave button stands for the octave of its tag plus this.
    static constexpr int octaveOfFirstButton = 3;
    static constexpr int octaveButtonCount = 4;
    static constexpr int questionButtonCount = 12;
    static constexpr int timePickerRows = 31;

    explicit PracticeOptionsViewController(QObject* parent = nullptr);
    ~PracticeOptionsViewController() override;

    [[nodiscard]] QLabel* titleLabel() const { return titleLabel_; }
    [[nodiscard]] QScrollArea* scrollView() const { return scrollView_; }
    [[nodiscard]] QLabel* questionTypeLabel() const { return questionTypeLabel_; }
    [[nodiscard]] LayoutConstraint* scaleViewHeightConstraint() const { return scaleViewHeightConstraint_; }
    [[nodiscard]] CollectionView* scaleCollectionView() const { return scaleCollectionView_; }
    [[nodiscard]] const QList<SelectableColoredButton*>& questionButtons() const { return questionButtons_; }
    [[nodiscard]] const QList<SelectableColoredButton*>& octaveButtons() const { return octaveButtons_; }
    [[nodiscard]] PickerView* timePicker() const { return timePicker_; }
    [[nodiscard]] QLabel* pitchLabel() const { return pitchLabel_; }
    [[nodiscard]] PickerView* pitchPicker() const { return pitchPicker_; }
    [[nodiscard]] QLabel* selectDataLabel() const { return selectDataLabel_; }
    [[nodiscard]] ColoredButton* startButton() const { return startButton_; }
    [[nodiscard]] IconButton* backButton() const { return backButton_; }

    // The mode of the screen; set before the view loads (the note mode when it never is).
    [[nodiscard]] const std::optional<TrainingMode>& trainingMode() const { return trainingMode_; }
    void setTrainingMode(TrainingMode mode) { trainingMode_ = mode; }

    // The options; every assignment stores the value in the settings at once.
    [[nodiscard]] const QList<int>& questionPayloads() const { return questionPayloads_; }
    void setQuestionPayloads(const QList<int>& payloads);
    [[nodiscard]] Scale scale() const { return scale_; }
    // A scale other than the current one also applies it to the question buttons.
    void setScale(Scale scale);
    [[nodiscard]] const QList<int>& octaves() const { return octaves_; }
    void setOctaves(const QList<int>& octaves);
    [[nodiscard]] double timeToAnswer() const { return timeToAnswer_; }
    void setTimeToAnswer(double seconds);
    [[nodiscard]] Note referenceRootNote() const { return referenceRootNote_; }
    void setReferenceRootNote(Note note);

    virtual void setupUI();
    virtual void setupQuestionButtonTitles();
    virtual void loadOptions();
    virtual void applyStoredSelections();
    virtual void scrollToSelectedScale();
    virtual void applyScale();
    virtual void questionButtonTapped(QObject* sender);
    virtual void octaveButtonTapped(QObject* sender);
    // The raw value of the item a question button stands for, from its title.
    [[nodiscard]] virtual std::optional<int> payload(const SelectableColoredButton* button) const;
    [[nodiscard]] virtual QList<QuestionPtr> makeSolvaneQuestions() const;
    [[nodiscard]] virtual QList<QuestionPtr> makeIntervalQuestions() const;
    [[nodiscard]] virtual QList<QuestionPtr> makeChordQuestions() const;
    // The questions of the screen's mode: every chosen item in every chosen octave.
    [[nodiscard]] QList<QuestionPtr> practiceQuestions() const;

    // Start visible and tappable with the hint hidden, or the other way round.
    void setStartEnabled(bool enabled);
    void backTapped();
    bool backAction() override;
    [[nodiscard]] Button* defaultButton() const override;
    void startTapped();

    // Whether a stored value can stand for a button of the mode (hand-edited settings may hold others).
    [[nodiscard]] static bool isValidItem(TrainingMode mode, int payload);
    [[nodiscard]] static bool isValidOctave(int octave);
    [[nodiscard]] static bool isValidTimeToAnswer(double seconds);

    void prepare(StoryboardSegue& segue, const std::any& sender) override;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController* presented, ViewController* presenting, ViewController* source) override;

    // The scale row.
    int numberOfItemsInSection(CollectionView& collectionView, int section) override;
    CollectionViewCell* cellForItemAt(CollectionView& collectionView, IndexPath indexPath) override;
    QSizeF sizeForItemAt(CollectionView& collectionView, IndexPath indexPath) override;
    void didSelectItemAt(CollectionView& collectionView, IndexPath indexPath) override;

    // The two pickers.
    int numberOfRows(PickerView& picker) override;
    QWidget* viewForRow(PickerView& picker, int row, QWidget* reusing) override;
    void didSelectRow(PickerView& picker, int row) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    [[nodiscard]] TrainingMode mode() const { return trainingMode_.value_or(TrainingMode::solvane); }
    void setupLayout();
    // Places the options in the scrolling area, `width` wide; returns their height.
    int layoutScrollContent(int width);
    void evaluateStart();
    void cancelPendingScaleSteps();

    QPointer<QLabel> titleLabel_;
    QPointer<QScrollArea> scrollView_;
    QPointer<QWidget> scrollContent_;
    QPointer<QLabel> questionTypeLabel_;
    QPointer<LayoutConstraint> scaleViewHeightConstraint_;
    QPointer<CollectionView> scaleCollectionView_;
    QList<SelectableColoredButton*> questionButtons_;
    QList<SelectableColoredButton*> octaveButtons_;
    QPointer<QLabel> octaveHeading_;
    QPointer<QLabel> timeHeading_;
    QPointer<PickerView> timePicker_;
    QPointer<QLabel> pitchLabel_;
    QPointer<PickerView> pitchPicker_;
    QPointer<QWidget> timeBand_;
    QPointer<QWidget> pitchBand_;
    QPointer<QLabel> selectDataLabel_;
    QPointer<ColoredButton> startButton_;
    QPointer<IconButton> backButton_;

    std::optional<TrainingMode> trainingMode_;
    QList<int> questionPayloads_;
    Scale scale_ = Scale::custom;
    QList<int> octaves_;
    double timeToAnswer_ = 15.0;
    Note referenceRootNote_ = Note::none;
    // The per-button steps of the last scale choice that have not run yet.
    std::vector<Scheduler::Id> pendingScaleSteps_;
};
