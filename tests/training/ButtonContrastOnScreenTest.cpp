#include "GameFixture.h"
#include "TextContrast.h"
#include "controls/BundleFonts.h"

#include <QScreen>

namespace {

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

}

// The titles of the game's buttons (every answer, the note names with their raised signs among
// them, and "Finish Practice") against what the X server shows behind their letters, in the
// themes whose light pictures made them hard to read: at least 3:1, 4.5:1 under 18 px.
class ButtonContrastOnScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerBundleFonts(); }

    void gameButtonsAreReadable_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("mode");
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
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        QVERIFY(fixture.open(practice(everyAnswerOf(TrainingMode::Value(mode)), 15), true));
        for (int frame = 0; frame < 300 && !View::isUserInteractionEnabled(fixture.game->answerInputView()); ++frame)
            fixture.advance(Scheduler::frameInterval);
        QVERIFY(View::isUserInteractionEnabled(fixture.game->answerInputView()));
        QCoreApplication::processEvents();
        const QImage picture = fixture.window.screen()->grabWindow(fixture.window.winId()).toImage();
        const double scale = picture.devicePixelRatio();
        QList<Button*> buttons { fixture.game->ui().finishPracticeButton };
        for (AccidentalButton* button : fixture.game->ui().noteButtonCollection) {
            if (!button->isHidden())
                buttons.append(button);
        }
        QCOMPARE(buttons.size(), TrainingMode(TrainingMode::Value(mode)).answerNames().size() + 1);
        QStringList unreadable;
        for (Button* button : std::as_const(buttons)) {
            const QRect rect(button->mapTo(&fixture.window, QPoint(0, 0)) * scale, button->size() * scale);
            const double contrast = textContrast(picture, rect, button->currentTitleColor());
            if (contrast < contrastGoal(button->font().pixelSize()))
                unreadable
                    << QStringLiteral("\"%1\" %2:1").arg(button->currentTitle()->trimmed()).arg(contrast, 0, 'f', 2);
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(ButtonContrastOnScreenTest)
#include "ButtonContrastOnScreenTest.moc"
