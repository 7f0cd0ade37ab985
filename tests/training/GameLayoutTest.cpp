/*
 * Opens the game screen in each training mode at three window sizes and at several moments
 * (answering, after a wrong answer, the sound check, the reference pitch, paused), then checks the
 * geometry of what the user can see. The data function builds the table of cases. The test
 * function sets the keyboard, display mode and theme on a GameFixture, opens a game with the
 * questions from questionsOf, and drives the fixture's clock and clicks into the chosen moment. It
 * then keeps the widgets seen() accepts and asserts that they lie inside the view, that no two
 * overlap, and that their texts fit. A second test checks the no-sound line at the window's
 * minimum size.
 */
#include "GameFixture.h"
#include "controls/AccidentalLabel.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredProgressView.h"
#include "controls/FittedLabel.h"
#include "controls/Waveform.h"
#include "model/Chord.h"
#include "model/Interval.h"
#include "training/PauseViewController.h"

#include <QDir>
#include <QLabel>

namespace {

// The moment at which the layout is checked; rows store int(Moment::…) and the test casts it back
// with Moment(moment), so only the enumerators matter, not their order.
enum class Moment { answering, wrongAnswer, soundCheck, referencePitch, paused };

// Builds a small question set per mode: four note questions for solvane, one interval question
// above C4 for every entry of Interval::all(), and three chords on D3. The switch has no default,
// so any other mode value returns an empty list.
QList<QuestionPtr> questionsOf(TrainingMode mode)
{
    QList<QuestionPtr> questions;
    switch (mode.value()) {
    case TrainingMode::solvane:
        for (Note note : { Note::c, Note::e, Note::g, Note::asharp })
            questions.append(noteQuestion(note));
        break;
    case TrainingMode::intervals:
        for (Interval interval : Interval::all())
            questions.append(std::make_shared<IntervalQuestion>(mode, Pitch { Note::c, 4 }, interval));
        break;
    case TrainingMode::chords:
        for (Chord chord : { Chord::hdim7, Chord::dom7, Chord::maj })
            questions.append(std::make_shared<ChordQuestion>(mode, Pitch { Note::d, 3 }, chord));
        break;
    }
    return questions;
}

// Whether the user sees the widget: shown, not transparent, inside a shown parent.
bool seen(const QWidget* widget)
{
    // Stops below the top-level window, so the window's own state is not checked; a single hidden
    // ancestor, or one with alpha under 0.01, makes the widget unseen.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden() || View::alpha(w) < 0.01)
            return false;
    }
    return true;
}

}

// The game screen at the phone's size and larger, in every mode and moment: everything shown lies
// inside the window, nothing shown overlaps, and every text fits. With VELK_SCREENSHOT_DIR set,
// each case is also saved as a picture.
class GameLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    // Registered once for all rows, so every text below is measured with the bundled fonts.
    void initTestCase() { registerBundleFonts(); }

    // Twelve rows for each of three sizes, 36 cases in all. The mode column holds a raw
    // TrainingMode value that the test turns back with fromRawValue.
    void nothingClippedOrOverlapping_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<bool>("practiceModeOn");
        QTest::addColumn<int>("moment");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("displayMode");
        const QSize phone = Window::defaultSize;
        const QSize large(1180, 940);
        const QSize tall(520, 1000);
        for (QSize size : { phone, large, tall }) {
            // Appended to each row's name so that the 36 tags stay unique, e.g. "intervals
            // 1180x940".
            const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            // Returns the row so that its columns can be streamed in the same order as the
            // addColumn calls above.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(name) + QLatin1Char(' ') + at));
            };
            // The last column is the displayMode setting; the rows spread the values 0 to 3 across
            // the cases.
            row("notes keyboard") << 0 << true << false << int(Moment::answering) << size << 0;
            row("notes buttons") << 0 << false << false << int(Moment::answering) << size << 2;
            row("intervals") << 1 << true << false << int(Moment::answering) << size << 1;
            row("chords") << 2 << false << false << int(Moment::answering) << size << 1;
            row("practice notes keyboard") << 0 << true << true << int(Moment::answering) << size << 3;
            row("practice chords") << 2 << false << true << int(Moment::answering) << size << 1;
            row("wrong chord") << 2 << false << false << int(Moment::wrongAnswer) << size << 1;
            row("wrong note keyboard") << 0 << true << true << int(Moment::wrongAnswer) << size << 0;
            row("sound check keyboard") << 0 << true << false << int(Moment::soundCheck) << size << 1;
            row("sound check intervals") << 1 << false << true << int(Moment::soundCheck) << size << 1;
            row("reference pitch") << 0 << true << false << int(Moment::referencePitch) << size << 2;
            row("paused intervals") << 1 << false << false << int(Moment::paused) << size << 1;
        }
    }
    void nothingClippedOrOverlapping()
    {
        QFETCH(int, mode);
        QFETCH(bool, keyboard);
        QFETCH(bool, practiceModeOn);
        QFETCH(int, moment);
        QFETCH(QSize, size);
        QFETCH(int, displayMode);
        GameFixture fixture;
        fixture.window.resize(size);
        fixture.settings.defaults().set(QStringLiteral("keyboardOn"), keyboard);
        fixture.settings.defaults().set(QStringLiteral("displayMode"), displayMode);
        // Key note names are off only for display mode 3. The theme index mixes in the first
        // character of the tag: for "notes keyboard", with mode 0 and displayMode 0, 'n' (110)
        // gives 110 % 12 = 2.
        fixture.settings.defaults().set(QStringLiteral("keyboardNoteNamesOn"), displayMode != 3);
        // A different theme picture for most cases: the texts must read over each of them.
        fixture.settings.defaults().set(
            QStringLiteral("themeIndex"), (QTest::currentDataTag()[0] + 3 * mode + displayMode) % 12);
        // value() assumes the mode column holds a raw value that parses, which every row above
        // does.
        const TrainingMode trainingMode = TrainingMode::fromRawValue(mode).value();
        QList<QuestionPtr> questions = questionsOf(trainingMode);
        // Reference-pitch rows replace the mode's questions with note questions that carry a
        // reference note C, so the game stops at its reference step.
        if (Moment(moment) == Moment::referencePitch)
            questions = { noteQuestion(Note::e, Note::c), noteQuestion(Note::g, Note::c) };
        GameConfig config = practiceModeOn ? practice(questions, 4) : learningDay(questions, 10, 4, 27);
        // The third argument starts the game on the sound-check screen, here only for sound-check
        // rows.
        GameViewController* game = fixture.open(config, practiceModeOn, Moment(moment) == Moment::soundCheck);
        // 1.4 s lets the screen finish presenting, past the 0.9 s at which the first question
        // sounds in the controller tests.
        fixture.advance(1.4);
        // The practice score moves only with answers, so three answers (right, wrong, right), each
        // followed by 3.6 s, leave a non-empty score such as "2/3 correct" to be measured.
        if (practiceModeOn && Moment(moment) == Moment::answering) {
            for (int i = 0; i < 3; ++i) {
                fixture.clickAnswer(i == 1 ? fixture.wrongAnswer() : fixture.rightAnswer());
                fixture.advance(3.6);
            }
        } else if (Moment(moment) == Moment::answering) {
            // Half the time used, the wave still sounding.
            fixture.advance(1.5);
        }
        // With the keyboard in note mode the wrong answer goes through a key, Note::named turning
        // the answer's name into a note; otherwise it goes through an answer button. 0.8 s leaves
        // the game inside the wrong-answer feedback.
        if (Moment(moment) == Moment::wrongAnswer) {
            if (keyboard && trainingMode == TrainingMode::solvane)
                fixture.clickKey(Note::named(fixture.wrongAnswer()).value());
            else
                fixture.clickAnswer(fixture.wrongAnswer());
            fixture.advance(0.8);
        }
        if (Moment(moment) == Moment::paused) {
            // 1 s after the click the pause screen has finished appearing, so the layout is
            // checked under it.
            QTest::mouseClick(game->ui().pauseButton, Qt::LeftButton);
            fixture.advance(1.0);
        }

        const GameScreenLayout& ui = game->ui();
        // Fourteen widgets; only the ones seen() accepts are checked below.
        const QList<QWidget*> parts { ui.topLeftLabel, ui.scoreLabel, ui.progressLabel, ui.finishPracticeButton,
            ui.pauseButton, ui.waveform, ui.replayLabel, ui.incorrectLabel, ui.referencePitchLabel, ui.keyboard,
            ui.chromaticContainer, ui.progressView, ui.soundOnLabel, ui.continueButton };
        const QRect screen = game->view()->rect();
        // The view must fill the window's new size, or the containment check below would use the
        // wrong bounds.
        QCOMPARE(screen.size(), size);
        QList<QWidget*> shown;
        for (QWidget* part : parts) {
            if (!seen(part))
                continue;
            shown.append(part);
            // A seen widget fails when any of its edges lies outside the view's rectangle.
            QVERIFY2(screen.contains(part->geometry()), qPrintable(part->objectName() + QStringLiteral(" is clipped")));
        }
        // Each unordered pair is checked once, with j after i; widgets that only touch pass,
        // because QRect::intersects needs a shared area.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                    qPrintable(shown[i]->objectName() + QStringLiteral(" overlaps ") + shown[j]->objectName()));
            }
        }
        // Single-line labels fit when their size hint is no wider than the label. The casts give
        // the braced list a single element type.
        for (QLabel* label : { ui.topLeftLabel, ui.scoreLabel, ui.progressLabel, ui.replayLabel,
                 static_cast<QLabel*>(ui.incorrectLabel), static_cast<QLabel*>(ui.referencePitchLabel) }) {
            if (seen(label))
                QVERIFY2(label->sizeHint().width() <= label->width(),
                    qPrintable(label->objectName() + QStringLiteral(" does not fit: ") + label->text()));
        }
        // This label may wrap, so its check is by height: the height it needs at its current width
        // must fit.
        if (seen(ui.soundOnLabel))
            QVERIFY(ui.soundOnLabel->heightForWidth(ui.soundOnLabel->width()) <= ui.soundOnLabel->height());
        // Note buttons get 24 pixels of slack on their hint width, and are checked only while
        // their container is seen as well.
        for (AccidentalButton* button : ui.noteButtonCollection) {
            if (seen(button) && seen(ui.chromaticContainer))
                QVERIFY(button->sizeHint().width() <= button->width() + 24);
        }
        if (seen(ui.finishPracticeButton))
            QVERIFY(ui.finishPracticeButton->sizeHint().width() <= ui.finishPracticeButton->width());

        // Pictures are written only when the screenshot folder variable is set and not empty.
        const QString folder = qEnvironmentVariable("VELK_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            (void)fixture.window.grab();
            QCoreApplication::processEvents();
            // For example, "notes keyboard 1180x940" is saved as game_notes_keyboard_1180x940.png.
            QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
            // A failed save fails the case.
            QVERIFY(fixture.window.grab().save(QDir(folder).filePath(QStringLiteral("game_%1.png").arg(name))));
        }
    }

    // Where there is no sound, the line that says so is read whole, also in the narrowest window.
    void theNoSoundLineFitsTheNarrowestWindow()
    {
        GameFixture fixture;
        // The smallest size the window allows, where the line has the least room.
        fixture.window.resize(Window::minimumSize);
        GameViewController* game = fixture.open(learningDay(questionsOf(TrainingMode::solvane), 10, 4, 27));
        fixture.advance(1.4);
        // qobject_cast returns null for any other class, so the QVERIFY also checks that the line
        // is a FittedLabel.
        auto* line = qobject_cast<FittedLabel*>(game->ui().noSoundLabel);
        QVERIFY(line);
        // Measured with the font the label fitted itself, not its nominal font; both the text's
        // width and one line's height must fit.
        const QFontMetricsF metrics(line->fittedFont());
        QVERIFY2(metrics.horizontalAdvance(line->text()) <= line->width(), qPrintable(line->text()));
        QVERIFY(metrics.height() <= line->height());
    }
};

QTEST_MAIN(GameLayoutTest)
#include "GameLayoutTest.moc"
