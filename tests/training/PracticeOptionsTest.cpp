// The practice options through the real screen: what a first visit shows and stores, that every
// choice is kept per mode and comes back exactly, the scale row, the Start button, the questions a
// game gets, and settings edited by hand.

#include "MenuFixture.h"

#include "controls/AccidentalLabel.h"
#include "controls/SelectableColoredButton.h"
#include "model/VelkUserDefaults.h"
#include "training/GameViewController.h"
#include "training/ScaleCollectionViewCell.h"

#include <QLabel>

namespace {

// Payloads of the question buttons that are on, sorted so a test can compare them with an expected
// set whatever order the buttons are laid out in. Every button that is on is taken to carry a
// payload, since the optional is dereferenced without a check.
QList<int> payloadsOn(PracticeOptionsViewController* options)
{
    QList<int> on;
    for (SelectableColoredButton* button : options->questionButtons()) {
        if (button->isOn())
            on.append(*options->payload(button));
    }
    std::sort(on.begin(), on.end());
    return on;
}

// Sorts a copy, taken by value. An expected list can then be matched against payloadsOn while the
// caller's list keeps its stored order.
QList<int> sorted(QList<int> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Finds a question button by its normal-state title, such as "D♭" or "P4", and gives nullptr when
// no button has that title.
SelectableColoredButton* questionButton(PracticeOptionsViewController* options, const QString& title)
{
    for (SelectableColoredButton* button : options->questionButtons()) {
        if (button->title(ControlState::normal) == title)
            return button;
    }
    return nullptr;
}

// Octave buttons run consecutively from octaveOfFirstButton, so octave 5 sits at index 5 -
// octaveOfFirstButton. An octave outside the buttons fails the bounds check of at().
SelectableColoredButton* octaveButton(PracticeOptionsViewController* options, int octave)
{
    return options->octaveButtons().at(octave - PracticeOptionsViewController::octaveOfFirstButton);
}

// Picker rows are AccidentalLabel views, so the text a user reads is the label's text.
QString rowText(PickerView* picker, int row) { return qobject_cast<AccidentalLabel*>(picker->viewForRow(row))->text(); }

// Start counts as enabled only when all three hold: the button is opaque, it takes touches, and
// the "select data" hint is fully transparent. These are model values, not what is drawn mid-fade.
bool startEnabled(PracticeOptionsViewController* options)
{
    return View::alpha(options->startButton()) == 1 && View::isUserInteractionEnabled(options->startButton())
        && View::alpha(options->selectDataLabel()) == 0;
}

// The exact opposite of startEnabled on all three counts, so a half-finished switch passes neither
// check.
bool startDisabled(PracticeOptionsViewController* options)
{
    return View::alpha(options->startButton()) == 0 && !View::isUserInteractionEnabled(options->startButton())
        && View::alpha(options->selectDataLabel()) == 1;
}

// Taps a scale's cell in the scale row as a user would. The item index is the scale's position in
// Scale::allCases(), all in section 0. The row is scrolled without animation first so the cell is
// in place before it is fetched and tapped at its centre. A QVERIFY failure here returns only from
// this helper, but the test is still marked failed.
void chooseScale(PracticeOptionsViewController* options, Scale scale)
{
    const auto& scales = Scale::allCases();
    const int item = int(std::find(scales.begin(), scales.end(), scale) - scales.begin());
    CollectionView* row = options->scaleCollectionView();
    row->scrollToItem({ 0, item }, ScrollPosition::centeredHorizontally, false);
    CollectionViewCell* cell = row->cellForItemAt({ 0, item });
    QVERIFY(cell);
    MenuFixture::tap(row->viewport(), cell->geometry().center());
}

// Turns a picker from the keyboard and lets it come to rest.
void turn(PickerView* picker, Qt::Key key, int times = 1)
{
    // The picker takes focus before the presses. Home and End jump to the first and last row; Up
    // and Down move one row per press.
    picker->setFocus();
    for (int i = 0; i < times; ++i)
        QTest::keyClick(picker, key);
    MenuFixture::advance(1);
}

// Runs what the Start button's segue runs. A fresh GameViewController is handed to prepare() under
// gameSegueIdentifier. The game must come out with a config, in practice mode, and with the
// options screen as its transitioning delegate. The config is copied out before the game is
// deleted.
GameConfig startedGame(PracticeOptionsViewController* options)
{
    auto* game = new GameViewController;
    StoryboardSegue segue(PracticeOptionsViewController::gameSegueIdentifier, options, game);
    options->prepare(segue, {});
    // QVERIFY and QCOMPARE return on failure, which a function returning GameConfig cannot do, so
    // the checks run in a void lambda. After a failure the test is marked failed and value_or
    // hands back a default GameConfig.
    [&] {
        QVERIFY(game->gameConfig());
        QVERIFY(game->practiceModeOn());
        QCOMPARE(game->transitioningDelegate(), options);
    }();
    GameConfig config = game->gameConfig().value_or(GameConfig {});
    delete game;
    return config;
}

}

class PracticeOptionsTest final : public QObject {
    Q_OBJECT

private slots:
    // Rows are keyed by raw mode. Mode 0, notes, starts on the major scale with its buttons
    // locked, a root row showing Note::none's name, and a scale row 70 high. Intervals and chords
    // start unlocked, with a "Random" root and no scale row.
    void firstVisit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("rootRow");
        QTest::addColumn<int>("scaleRowHeight");
        QTest::newRow("notes: the major scale")
            << 0 << QList<int> { 6, 8, 10, 11, 1, 3, 5 } << true << Note(Note::none).description() << 70;
        QTest::newRow("intervals") << 1 << QList<int> { 1, 3, 4, 6 } << false << "Random" << 0;
        QTest::newRow("chords") << 2 << QList<int> { 0, 1, 2, 3 } << false << "Random" << 0;
    }
    void firstVisit()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, items);
        QFETCH(bool, locked);
        QFETCH(QString, rootRow);
        QFETCH(int, scaleRowHeight);
        MenuFixture menus;
        const TrainingMode trainingMode = *TrainingMode::fromRawValue(mode);
        PracticeOptionsViewController* options = menus.openPractice(trainingMode);
        QVERIFY(options);
        // Lets half a second of scheduler time pass so the screen has settled before it is read.
        MenuFixture::advance(0.5);

        // Compared as sorted lists because the button order need not match the stored order.
        QCOMPARE(payloadsOn(options), sorted(items));
        // Locked means a button that is on cannot be switched off; only the notes row locks its
        // items here.
        for (SelectableColoredButton* button : options->questionButtons()) {
            if (button->isOn())
                QCOMPARE(button->isSelectable(), !locked);
        }
        // Exactly one octave starts on, the button tagged 1, matching the stored octave list {4}
        // checked below.
        for (SelectableColoredButton* button : options->octaveButtons())
            QCOMPARE(button->isOn(), View::tag(button) == 1);
        // Time rows hold seconds minus one, so row 14 is 15 s. Row 30, the last, is no limit (see
        // settingsEditedByHand).
        QCOMPARE(options->timePicker()->selectedRow(), 14);
        QCOMPARE(rowText(options->timePicker(), 14), QStringLiteral("15 s"));
        // The root picker holds notes in rows 0 to 11 (row 1 is C♯, row 9 is A), so row 12 is the
        // entry without a note, shown as rootRow.
        QCOMPARE(options->pitchPicker()->selectedRow(), 12);
        QCOMPARE(rowText(options->pitchPicker(), 12), rootRow);
        // Only the notes mode gets the scale row. Its height constraint is 70 there and 0
        // elsewhere, and a row of height 0 is also hidden.
        QCOMPARE(options->scaleViewHeightConstraint()->constant(), double(scaleRowHeight));
        QCOMPARE(options->scaleCollectionView()->isVisible(), scaleRowHeight > 0);
        QVERIFY(startEnabled(options));
        // Chords show only the buttons tagged 8 or lower; higher tags are hidden.
        if (trainingMode == TrainingMode::chords) {
            for (SelectableColoredButton* button : options->questionButtons())
                QCOMPARE(button->isHidden(), View::tag(button) > 8);
        }

        // Everything was stored as it was read.
        const VelkUserDefaults stored;
        // Checking the raw key shows the first visit wrote the setting, rather than the getter
        // falling back to a default.
        UserDefaults& defaults = menus.settings.defaults();
        QVERIFY(defaults.contains(VelkUserDefaults::key(QStringLiteral("selectedQuestions_"), trainingMode)));
        QCOMPARE(stored.selectedQuestions(trainingMode), items);
        QCOMPARE(stored.selectedOctaves(trainingMode), QList<int> { 4 });
        // The time and root are read straight from their raw keys: 15 s as a double, and the root
        // as Note::none's name.
        QCOMPARE(defaults.doubleValue(VelkUserDefaults::key(QStringLiteral("timeToAnswer_"), trainingMode)), 15.0);
        QCOMPARE(defaults.string(VelkUserDefaults::key(QStringLiteral("referenceRoot_"), trainingMode)),
            Note(Note::none).description());
        // The scale setting is one key shared by all modes. It reads 1, the major scale's item in
        // the scale row, even when intervals or chords are opened first.
        QCOMPARE(defaults.integer(QStringLiteral("scaleForSolvanePractice")), 1);
    }

    void choicesComeBackExactlyPerMode()
    {
        MenuFixture menus;
        // Notes: a custom choice of three, octaves 5 and 3, no time limit, D as the reference.
        PracticeOptionsViewController* notes = menus.openPractice(TrainingMode::solvane);
        // Custom unlocks the buttons with the major scale's notes still on. Half a second covers
        // the unlock wave, which customUnlocksInADiagonalWave times at 15 ms per button.
        chooseScale(notes, Scale::custom);
        MenuFixture::advance(0.5);
        // Tapping toggles: four of the seven major-scale notes go off and D♭ goes on. The three
        // left keep their stored order and D♭'s payload, 7, is appended, giving {10, 1, 3, 7}.
        for (const char* off : { "C", "D", "F", "B" })
            MenuFixture::tap(questionButton(notes, QString::fromUtf8(off)));
        MenuFixture::tap(questionButton(notes, QStringLiteral("D♭")));
        // Octave 5 goes on, the default 4 goes off and 3 goes on. The kept list is {5, 3}, in the
        // order chosen, not sorted.
        MenuFixture::tap(octaveButton(notes, 5));
        MenuFixture::tap(octaveButton(notes, 4));
        MenuFixture::tap(octaveButton(notes, 3));
        // End reaches the last time row, no limit, kept as -1. Home followed by two Down presses
        // lands on row 2, D.
        turn(notes->timePicker(), Qt::Key_End);
        turn(notes->pitchPicker(), Qt::Key_Home);
        turn(notes->pitchPicker(), Qt::Key_Down, 2);
        const QList<int> noteItems = notes->questionPayloads();
        QCOMPARE(noteItems, (QList<int> { 10, 1, 3, 7 }));
        // backTapped pops the screen, and a second of scheduler time finishes the transition
        // before the next screen opens.
        notes->backTapped();
        MenuFixture::advance(1);

        // Intervals: their own choices, which leave the notes' alone.
        PracticeOptionsViewController* intervals = menus.openPractice(TrainingMode::intervals);
        // The two taps toggle payload 4 off and 9 on, so the default {1, 3, 4, 6} becomes {1, 3,
        // 6, 9}. Home picks 1 s, and three Up presses from the Random row 12 land on row 9, A.
        MenuFixture::tap(questionButton(intervals, QStringLiteral("P4")));
        MenuFixture::tap(questionButton(intervals, QStringLiteral("m7")));
        turn(intervals->timePicker(), Qt::Key_Home);
        turn(intervals->pitchPicker(), Qt::Key_Up, 3);
        intervals->backTapped();
        MenuFixture::advance(1);

        notes = menus.openPractice(TrainingMode::solvane);
        QCOMPARE(notes->scale(), Scale(Scale::custom));
        QCOMPARE(notes->questionPayloads(), noteItems);
        QCOMPARE(payloadsOn(notes), sorted(noteItems));
        // Custom leaves every button selectable, including those that are off.
        for (SelectableColoredButton* button : notes->questionButtons())
            QVERIFY(button->isSelectable());
        // Octaves come back in the order they were chosen.
        QCOMPARE(notes->octaves(), (QList<int> { 5, 3 }));
        QCOMPARE(notes->timeToAnswer(), -1.0);
        QCOMPARE(notes->timePicker()->selectedRow(), 30);
        QCOMPARE(notes->referenceRootNote(), Note(Note::d));
        QCOMPARE(notes->pitchPicker()->selectedRow(), 2);
        notes->backTapped();
        MenuFixture::advance(1);

        intervals = menus.openPractice(TrainingMode::intervals);
        QCOMPARE(intervals->questionPayloads(), (QList<int> { 1, 3, 6, 9 }));
        QCOMPARE(payloadsOn(intervals), (QList<int> { 1, 3, 6, 9 }));
        QCOMPARE(intervals->octaves(), QList<int> { 4 });
        QCOMPARE(intervals->timeToAnswer(), 1.0);
        QCOMPARE(rowText(intervals->timePicker(), intervals->timePicker()->selectedRow()), QStringLiteral("1 s"));
        QCOMPARE(intervals->referenceRootNote(), Note(Note::a));
        // Chords were never opened, so they still read the first-visit list {0, 1, 2, 3}.
        QCOMPARE(VelkUserDefaults().selectedQuestions(TrainingMode::chords), (QList<int> { 0, 1, 2, 3 }));
    }

    void startBuildsEveryItemInEveryOctave()
    {
        MenuFixture menus;
        PracticeOptionsViewController* notes = menus.openPractice(TrainingMode::solvane);
        chooseScale(notes, Scale::custom);
        MenuFixture::advance(0.5);
        // Switching off every item leaves nothing to ask, so Start is hidden before any new choice
        // is made.
        for (SelectableColoredButton* button : notes->questionButtons()) {
            if (button->isOn())
                MenuFixture::tap(button);
        }
        QVERIFY(startDisabled(notes));
        // Turned on in the order E, C, G; that order carries into the game's questions.
        for (const char* on : { "E", "C", "G" })
            MenuFixture::tap(questionButton(notes, QString::fromUtf8(on)));
        MenuFixture::tap(octaveButton(notes, 5));
        MenuFixture::tap(octaveButton(notes, 4));
        MenuFixture::tap(octaveButton(notes, 3));
        // Home followed by nine Down presses lands on row 9, A; End picks no time limit.
        turn(notes->pitchPicker(), Qt::Key_Home);
        turn(notes->pitchPicker(), Qt::Key_Down, 9); // A
        turn(notes->timePicker(), Qt::Key_End);

        const GameConfig config = startedGame(notes);
        QCOMPARE(config.trainingMode, TrainingMode(TrainingMode::solvane));
        QCOMPARE(config.learningDayNumber, std::nullopt);
        // Both the unlimited time and the question count are -1 in practice mode, and no learning
        // day is set.
        QCOMPARE(config.timeToAnswer, -1.0);
        QCOMPARE(config.numQuestions, -1);
        // Items come in the order they were chosen, and each appears in every chosen octave, in
        // octave order. That gives E5, E3, C5, C3, G5, G3: 3 items × 2 octaves = 6 questions.
        const QList<Pitch> expected { { Note::e, 5 }, { Note::e, 3 }, { Note::c, 5 }, { Note::c, 3 }, { Note::g, 5 },
            { Note::g, 3 } };
        QCOMPARE(config.possibleQuestions.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const auto* question = dynamic_cast<const SolvaneQuestion*>(config.possibleQuestions.at(i).get());
            QVERIFY(question);
            QCOMPARE(question->pitch, expected.at(i));
            // The reference is the chosen root, A, in the same octave as the asked pitch, so E3 is
            // heard against A3.
            QCOMPARE(question->referencePitch, (Pitch { Note::a, expected.at(i).octave }));
        }
    }

    void chordsWithARandomRoot()
    {
        MenuFixture menus;
        PracticeOptionsViewController* chords = menus.openPractice(TrainingMode::chords);
        // Chords keep their default items {0, 1, 2, 3} and octave 4. Tapping 6 adds a second
        // octave, so the game gets 4 × 2 = 8 questions.
        MenuFixture::tap(octaveButton(chords, 6));
        turn(chords->timePicker(), Qt::Key_Home);
        const GameConfig config = startedGame(chords);
        QCOMPARE(config.timeToAnswer, 1.0);
        QCOMPARE(config.possibleQuestions.size(), 8);
        // The first question is the major chord in octave 4 and the last the diminished one in
        // octave 6. The default "Random" root sets randomRoot.
        const auto* first = dynamic_cast<const ChordQuestion*>(config.possibleQuestions.at(0).get());
        const auto* last = dynamic_cast<const ChordQuestion*>(config.possibleQuestions.at(7).get());
        QVERIFY(first && last);
        QCOMPARE(first->chord, Chord(Chord::maj));
        QCOMPARE(first->root.octave, 4);
        QVERIFY(first->randomRoot);
        QCOMPARE(last->chord, Chord(Chord::dim));
        QCOMPARE(last->root.octave, 6);
    }

    // "Custom" after "Chromatic": every note stays on and unlocks, top left first, 15 ms apart.
    void customUnlocksInADiagonalWave()
    {
        MenuFixture menus;
        PracticeOptionsViewController* notes = menus.openPractice(TrainingMode::solvane);
        // Chromatic turns all twelve notes on and locks them; 0.2 s lets that change finish.
        chooseScale(notes, Scale::chromatic);
        MenuFixture::advance(0.2);
        QCOMPARE(notes->questionPayloads().size(), 12);
        for (SelectableColoredButton* button : notes->questionButtons())
            QVERIFY(button->isOn() && !button->isSelectable());

        // The expected unlock order sorts buttons by x + y, so the top left comes first. Buttons
        // on one diagonal keep their order in questionButtons().
        QList<SelectableColoredButton*> wave = notes->questionButtons();
        std::stable_sort(wave.begin(), wave.end(),
            [](const QWidget* a, const QWidget* b) { return a->x() + a->y() < b->x() + b->y(); });
        chooseScale(notes, Scale::custom);
        // Times are measured from the moment Custom is tapped.
        const double start = Scheduler::main().now();
        for (int i = 0; i < wave.size(); ++i) {
            // Advances to 5 ms after the (i + 1)th 15 ms step, e.g. 20 ms for i = 0 and 185 ms for
            // i = 11. Exactly the first i + 1 buttons of the wave must then be unlocked.
            Scheduler::main().advance(start + (i + 1) * 0.015 + 0.005 - Scheduler::main().now());
            for (int j = 0; j < wave.size(); ++j)
                QCOMPARE(wave.at(j)->isSelectable(), j <= i);
        }
        // Unlocking leaves every note on.
        for (SelectableColoredButton* button : notes->questionButtons())
            QVERIFY(button->isOn());
    }

    // A scale chosen right after "Custom" is not unlocked by the steps still pending from it.
    void laterScaleCancelsTheWaveOfTheEarlier()
    {
        MenuFixture menus;
        PracticeOptionsViewController* notes = menus.openPractice(TrainingMode::solvane);
        // Custom schedules its unlock steps, then pentatonic is chosen at once. After a full
        // second no button has been unlocked, and the pentatonic's five notes are on.
        chooseScale(notes, Scale::custom);
        chooseScale(notes, Scale::pentatonic);
        MenuFixture::advance(1);
        for (SelectableColoredButton* button : notes->questionButtons())
            QVERIFY(!button->isSelectable());
        QCOMPARE(notes->questionPayloads().size(), 5);
    }

    // With one item chosen Start is hidden; a scale that brings more items shows it.
    void scaleChoiceUpdatesStart()
    {
        MenuFixture menus;
        PracticeOptionsViewController* notes = menus.openPractice(TrainingMode::solvane);
        chooseScale(notes, Scale::custom);
        MenuFixture::advance(0.5);
        // Taps buttons off only while more than one item remains, so exactly one stays on.
        for (SelectableColoredButton* button : notes->questionButtons()) {
            if (button->isOn() && notes->questionPayloads().size() > 1)
                MenuFixture::tap(button);
        }
        // 0.3 s lets the fade finish. The presentation alpha checks what is drawn, not only the
        // model value.
        MenuFixture::advance(0.3);
        QVERIFY(startDisabled(notes));
        QCOMPARE(View::presentationAlpha(notes->selectDataLabel()), 1.0);

        // The blues scale brings several items, and by 0.21 s Start is drawn fully opaque.
        chooseScale(notes, Scale::blues);
        MenuFixture::advance(0.21);
        QVERIFY(startEnabled(notes));
        QCOMPARE(View::presentationAlpha(notes->startButton()), 1.0);

        // Without an octave there is nothing to play either.
        MenuFixture::tap(octaveButton(notes, 4));
        MenuFixture::advance(0.21);
        QVERIFY(startDisabled(notes));
        QVERIFY(notes->selectDataLabel()->text().contains(QStringLiteral("pitches")));
    }

    // Each row writes raw items, octaves and a time, then gives what the screen keeps. Notes drop
    // 13, 99, -1 and 12 and keep 6 and 8. Intervals drop 12, octaves drop 2, 7 and 9, and chords
    // drop 9. The times 7.5, 0 and 31 fall back to 15, while -1, no limit, is kept.
    void settingsEditedByHand_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("items");
        QTest::addColumn<QVariant>("octaves");
        QTest::addColumn<double>("time");
        QTest::addColumn<QList<int>>("keptItems");
        QTest::addColumn<QList<int>>("keptOctaves");
        QTest::addColumn<double>("keptTime");
        // Wraps the raw values in a QVariantList of ints so they are written as a list setting.
        const auto list = [](QList<int> values) {
            QVariantList variants;
            for (int value : values)
                variants.append(value);
            return QVariant(variants);
        };
        QTest::newRow("notes beyond the last and no note") << 0 << list({ 6, 13, 99, -1, 12, 8 }) << list({ 4 }) << 15.0
                                                           << QList<int> { 6, 8 } << QList<int> { 4 } << 15.0;
        QTest::newRow("intervals and octaves outside the buttons")
            << 1 << list({ 12, 0, 11 }) << list({ 2, 3, 6, 7, 9 }) << 30.0 << QList<int> { 0, 11 }
            << QList<int> { 3, 6 } << 30.0;
        QTest::newRow("a chord beyond the last, a time in between")
            << 2 << list({ 9, 8 }) << list({ 5 }) << 7.5 << QList<int> { 8 } << QList<int> { 5 } << 15.0;
        QTest::newRow("no time at all") << 2 << list({ 0, 1 }) << list({ 4 }) << 0.0 << QList<int> { 0, 1 }
                                        << QList<int> { 4 } << 15.0;
        QTest::newRow("a time above 30") << 1 << list({ 0, 1 }) << list({ 4 }) << 31.0 << QList<int> { 0, 1 }
                                         << QList<int> { 4 } << 15.0;
        QTest::newRow("no limit is kept")
            << 1 << list({ 0, 1 }) << list({ 4 }) << -1.0 << QList<int> { 0, 1 } << QList<int> { 4 } << -1.0;
    }
    void settingsEditedByHand()
    {
        QFETCH(int, mode);
        QFETCH(QVariant, items);
        QFETCH(QVariant, octaves);
        QFETCH(double, time);
        QFETCH(QList<int>, keptItems);
        QFETCH(QList<int>, keptOctaves);
        QFETCH(double, keptTime);
        MenuFixture menus;
        const TrainingMode trainingMode = *TrainingMode::fromRawValue(mode);
        UserDefaults& defaults = menus.settings.defaults();
        // Scale 0 is Custom, the first item in the scale row, so the stored notes are what the
        // notes screen shows.
        defaults.set(QStringLiteral("scaleForSolvanePractice"), 0);
        defaults.set(VelkUserDefaults::key(QStringLiteral("selectedQuestions_"), trainingMode), items);
        defaults.set(VelkUserDefaults::key(QStringLiteral("selectedOctaves_"), trainingMode), octaves);
        defaults.set(VelkUserDefaults::key(QStringLiteral("timeToAnswer_"), trainingMode), time);

        PracticeOptionsViewController* options = menus.openPractice(trainingMode);
        QVERIFY(options);
        QCOMPARE(options->questionPayloads(), keptItems);
        QCOMPARE(payloadsOn(options), sorted(keptItems));
        QCOMPARE(options->octaves(), keptOctaves);
        QCOMPARE(options->timeToAnswer(), keptTime);
        // -1 maps to row 30; otherwise the row is seconds minus one, so 30 s is row 29 and 15 s is
        // row 14.
        QCOMPARE(options->timePicker()->selectedRow(), keptTime < 0 ? 30 : int(keptTime) - 1);
        // What was dropped is dropped from the settings too.
        const VelkUserDefaults stored;
        QCOMPARE(stored.selectedQuestions(trainingMode), keptItems);
        QCOMPARE(stored.selectedOctaves(trainingMode), keptOctaves);
        QCOMPARE(stored.timeToAnswer(trainingMode), keptTime);
        // Each kept item is asked in each kept octave, so the intervals row gives 2 × 2 = 4
        // questions.
        QCOMPARE(startedGame(options).possibleQuestions.size(), keptItems.size() * keptOctaves.size());
    }

    // The raw scale index is stored before the screen opens: 0 is Custom, 1 the major scale, and 9
    // chromatic, which the row can only scroll to its end for.
    void scaleRowScrollsToTheChosenScale_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("custom: the start of the row") << 0;
        QTest::newRow("major: custom's width + 5 - 40") << 1;
        QTest::newRow("chromatic: as far as the row goes") << 9;
    }
    void scaleRowScrollsToTheChosenScale()
    {
        QFETCH(int, scale);
        MenuFixture menus;
        menus.settings.defaults().set(QStringLiteral("scaleForSolvanePractice"), scale);
        PracticeOptionsViewController* notes = menus.openPractice(TrainingMode::solvane);
        MenuFixture::advance(1);
        CollectionView* row = notes->scaleCollectionView();
        // The chosen cell should appear 40 in from the left of the row. The expected offset is the
        // widths of the items before it, plus 5 of spacing each, minus 40. That value is clamped
        // between 0 and the furthest offset the content allows, so Custom's -40 becomes 0.
        double expected = -40;
        for (int item = 0; item < scale; ++item)
            expected += notes->sizeForItemAt(*row, { 0, item }).width() + 5;
        expected = std::clamp(expected, 0.0, row->contentSize().width() - row->viewport()->width());
        // Passes within one unit of the expected offset. On failure the message gives the offset,
        // the expected value, the content width and the viewport width.
        QVERIFY2(std::abs(row->contentOffset().x() - expected) < 1,
            qPrintable(QStringLiteral("%1 %2 %3 %4")
                           .arg(row->contentOffset().x())
                           .arg(expected)
                           .arg(row->contentSize().width())
                           .arg(row->viewport()->width())));
        // The chosen scale's cell is marked as chosen, drawn in its own text colour, and has a
        // background image.
        auto* chosen = qobject_cast<ScaleCollectionViewCell*>(row->cellForItemAt({ 0, scale }));
        QVERIFY(chosen);
        QVERIFY(chosen->isChosenScale());
        QCOMPARE(chosen->textColor(), QColor(49, 75, 17));
        QCOMPARE(chosen->backgroundImageView()->image().isNull(), false);
    }

    void pickerRowsFollowTheNamingStyle()
    {
        MenuFixture menus;
        // Display mode 0 names the notes with sharps here, C♯ on row 1.
        menus.settings.defaults().set(QStringLiteral("displayMode"), 0);
        PracticeOptionsViewController* notes = menus.openPractice(TrainingMode::solvane);
        PickerView* time = notes->timePicker();
        PickerView* root = notes->pitchPicker();
        time->selectRow(0, false);
        // Time rows read "1 s" to "30 s" on rows 0 to 29 and "Unlimited" on row 30.
        QCOMPARE(rowText(time, 0), QStringLiteral("1 s"));
        time->selectRow(30, false);
        QCOMPARE(rowText(time, 29), QStringLiteral("30 s"));
        QCOMPARE(rowText(time, 30), QStringLiteral("Unlimited"));
        turn(root, Qt::Key_Home);
        turn(root, Qt::Key_Down, 1);
        QCOMPARE(rowText(root, 1), QStringLiteral("C♯"));
        QVERIFY(!root->showsSelectionIndicator());
        notes->backTapped();
        MenuFixture::advance(1);

        // After a change of style the names follow, and the root is stored under its new name.
        menus.settings.defaults().set(QStringLiteral("displayMode"), 3);
        notes = menus.openPractice(TrainingMode::solvane);
        // The root stays C♯ as a note, while its row and its stored string switch to display mode
        // 3's name, "Re♭", under the key VelkUserDefaults::key builds for solvane.
        QCOMPARE(notes->referenceRootNote(), Note(Note::csharp));
        QCOMPARE(rowText(notes->pitchPicker(), 1), QStringLiteral("Re♭"));
        QCOMPARE(menus.settings.defaults().string(QStringLiteral("referenceRoot_solvane")), QStringLiteral("Re♭"));
    }
};

QTEST_MAIN(PracticeOptionsTest)
#include "PracticeOptionsTest.moc"
