/*
 * Measures, on the real screen, how readable button titles are against the pixels behind them.
 * everyAnswerOf builds one question per possible answer of a mode, so that a practice game shows
 * every answer button at once. unreadable grabs the window once and compares each title's contrast
 * with the goal for its font's pixel size. The game test opens that practice through GameFixture
 * and waits until the answers accept input, the tone generator test presents its screen from the
 * Main storyboard on a bare window, and both fail with the list of titles that fall short.
 */
#include "GameFixture.h"
#include "HangGuard.h"
#include "ScreenContrast.h"
#include "controls/BundleFonts.h"
#include "training/ToneGeneratorViewController.h"

namespace {

// Note questions come from noteQuestion at octave 4, interval questions sit above C4 and chord
// questions on D3; a mode outside the three cases yields an empty list.
QList<QuestionPtr> everyAnswerOf(TrainingMode mode)
{
    QList<QuestionPtr> questions;
    switch (mode.value()) {
    case TrainingMode::solvane:
        for (Note note : Note::all())
            questions.append(noteQuestion(note));
        break;
    case TrainingMode::intervals:
        for (Interval interval : Interval::all())
            questions.append(std::make_shared<IntervalQuestion>(mode, Pitch { Note::c, 4 }, interval));
        break;
    case TrainingMode::chords:
        for (Chord chord : Chord::all())
            questions.append(std::make_shared<ChordQuestion>(mode, Pitch { Note::d, 3 }, chord));
        break;
    }
    return questions;
}

// The titles among `buttons` that miss their goal as the X server shows `window`, with their contrast.
QString unreadable(QWidget& window, const QList<Button*>& buttons)
{
    // One grab serves every button, so all titles are measured against the same frame.
    const QImage picture = onScreen(window);
    QStringList missed;
    for (Button* button : buttons) {
        const double contrast = titleContrast(picture, window, *button);
        // A failing title is reported trimmed, with its value, for example "Finish Practice"
        // 2.87:1; an empty result means every title met its goal.
        if (contrast < contrastGoal(button->font().pixelSize()))
            missed << QStringLiteral("\"%1\" %2:1").arg(button->currentTitle()->trimmed()).arg(contrast, 0, 'f', 2);
    }
    return missed.join(QStringLiteral(", "));
}

}

// The titles of the game's buttons (every answer, the note names with their raised signs among
// them, and "Finish Practice") and of the tone generator's octave switches against what the X
// server shows behind their letters, in the themes whose light pictures made them hard to read: at
// least 3:1, 4.5:1 under 18 px.
class ButtonContrastOnScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerBundleFonts(); }

    void gameButtonsAreReadable_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("mode");
        // Each listed theme is crossed with every training mode; the mode travels as its raw int
        // and is rebuilt with TrainingMode::Value.
        for (int theme : { 0, 3, 4, 5, 9, 10 }) {
            for (TrainingMode mode : TrainingMode::all())
                QTest::addRow("theme %d, %s", theme, qPrintable(mode.printedName())) << theme << mode.rawValue();
        }
    }

    void gameButtonsAreReadable()
    {
        QFETCH(int, theme);
        QFETCH(int, mode);
        GameFixture fixture;
        fixture.settings.defaults().set(QStringLiteral("themeIndex"), theme);
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window, hangGuardMilliseconds));
        // Practice mode with 15 seconds to answer; soundCheck stays false, so open stores
        // hasPlayedGameSinceLaunch as true.
        QVERIFY(fixture.open(practice(everyAnswerOf(TrainingMode::Value(mode)), 15), true));
        // Advances the virtual clock one frame at a time, at most 300 frames, until the answers
        // accept input; the next check fails if they never do.
        for (int frame = 0; frame < 300 && !View::isUserInteractionEnabled(fixture.game->answerInputView()); ++frame)
            fixture.advance(Scheduler::frameInterval);
        QVERIFY(View::isUserInteractionEnabled(fixture.game->answerInputView()));
        QList<Button*> buttons { fixture.game->ui().finishPracticeButton };
        for (AccidentalButton* button : fixture.game->ui().noteButtonCollection) {
            if (!button->isHidden())
                buttons.append(button);
        }
        // Every answer name of the mode must have a visible button, plus the finish button, so no
        // answer escapes the measure.
        QCOMPARE(buttons.size(), TrainingMode(TrainingMode::Value(mode)).answerNames().size() + 1);
        const QString missed = unreadable(fixture.window, buttons);
        QVERIFY2(missed.isEmpty(), qPrintable(missed));
    }

    // The octave switches under the keyboard, the chosen one on its light band.
    void toneGeneratorOctavesAreReadable_data()
    {
        QTest::addColumn<int>("theme");
        for (int theme : { 0, 3, 4, 5, 7, 9, 10 })
            QTest::addRow("theme %d", theme) << theme;
    }

    void toneGeneratorOctavesAreReadable()
    {
        QFETCH(int, theme);
        // This test builds its own window rather than a GameFixture, so it switches to the virtual
        // clock itself before anything is scheduled.
        Scheduler::main().useVirtualClock();
        TemporarySettings settings;
        settings.defaults().set(QStringLiteral("themeIndex"), theme);
        Window window;
        window.setRootViewController(new ViewController);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        auto* screen = qobject_cast<ToneGeneratorViewController*>(
            Storyboard::named(QStringLiteral("Main"))
                .instantiateViewController(ToneGeneratorViewController::identifier));
        QVERIFY(screen);
        window.rootViewController()->present(screen, false);
        // One second on the virtual clock lets the presentation settle before the switches are
        // counted and grabbed.
        Scheduler::main().advance(1);
        QCOMPARE(screen->octaveButtons().size(), 3);
        const QString missed = unreadable(window, screen->octaveButtons());
        QVERIFY2(missed.isEmpty(), qPrintable(missed));
    }
};

QTEST_MAIN(ButtonContrastOnScreenTest)
#include "ButtonContrastOnScreenTest.moc"
