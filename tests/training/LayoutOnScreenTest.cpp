#include "../persistence/TemporaryDataDirectory.h"
#include "GameFixture.h"
#include "HangGuard.h"
#include "MenuFixture.h"
#include "OnScreen.h"
#include "controls/AccidentalLabel.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredProgressView.h"
#include "controls/Waveform.h"

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

enum class Moment { answering, answeringLayoutFadingIn, wrongAnswerShowing };

// Whether something is drawn in `area` of the picture: enough pixels far from its corner's colour.
bool showsInk(const QImage& picture, QRect area)
{
    area &= picture.rect();
    if (area.isEmpty())
        return false;
    const int ground = qGray(picture.pixel(area.topLeft()));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += std::abs(qGray(picture.pixel(x, y)) - ground) > 60 ? 1 : 0;
    }
    return ink >= 6;
}

// Whether the user sees the widget: shown, not transparent, inside a shown parent.
bool seen(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden() || View::alpha(w) < 0.01)
            return false;
    }
    return true;
}

QRect inWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

void resizeTo(QWidget& window, QSize size)
{
    window.resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), size, hangGuardMilliseconds);
    // One frame: the new layout must be there at once, not when the running animations end.
    Scheduler::main().advance(Scheduler::frameInterval);
}

}

// The screens as the window changes size under them, also in the middle of an animation, checked on
// a real display: nothing shown lies outside the window, nothing overlaps, every answer is drawn;
// in the narrowest window the practice options keep their headings whole and show that they scroll.
class LayoutOnScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerBundleFonts(); }

    void gameFollowsTheWindowSize_data()
    {
        QTest::addColumn<int>("moment");
        QTest::addColumn<QSize>("size");
        for (const QSize size : { Window::minimumSize, QSize(1000, 900), QSize(900, 560) }) {
            const QString at = QStringLiteral(" to %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(QStringLiteral("answering") + at)) << int(Moment::answering) << size;
            QTest::newRow(qPrintable(QStringLiteral("answer buttons fading in") + at))
                << int(Moment::answeringLayoutFadingIn) << size;
            QTest::newRow(qPrintable(QStringLiteral("wrong answer showing") + at))
                << int(Moment::wrongAnswerShowing) << size;
        }
    }
    void gameFollowsTheWindowSize()
    {
        QFETCH(int, moment);
        QFETCH(QSize, size);
        GameFixture fixture;
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window, hangGuardMilliseconds));
        GameViewController* game = fixture.open(
            learningDay({ noteQuestion(Note::c), noteQuestion(Note::e), noteQuestion(Note::g) }, 10, 15));
        switch (Moment(moment)) {
        case Moment::answering:
            fixture.advance(3);
            break;
        case Moment::answeringLayoutFadingIn:
            fixture.advance(0.35);
            break;
        case Moment::wrongAnswerShowing:
            fixture.advance(1);
            fixture.clickAnswer(fixture.wrongAnswer());
            fixture.advance(0.6);
            break;
        }
        resizeTo(fixture.window, size);
        checkGame(fixture.window, *game);
        // And once what was moving has settled.
        fixture.advance(2.5);
        checkGame(fixture.window, *game);
    }

    void practiceOptionsInTheNarrowestWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("notes") << 0;
        QTest::newRow("intervals") << 1;
        QTest::newRow("chords") << 2;
    }
    void practiceOptionsInTheNarrowestWindow()
    {
        QFETCH(int, mode);
        TemporarySettings settings;
        TemporaryDataDirectory data;
        settings.defaults().set(QStringLiteral("hasSeenTutorial"), true);
        MenuFixture menus;
        QVERIFY(QTest::qWaitForWindowExposed(menus.window.get(), hangGuardMilliseconds));
        PracticeOptionsViewController* options = menus.openPractice(TrainingMode::all()[std::size_t(mode)]);
        QVERIFY(options);
        resizeTo(*menus.window, Window::minimumSize);
        menus.advance(0.5);
        const QImage picture = onScreen(*menus.window);

        QScrollArea* scroll = options->scrollView();
        const QRect sight = inWindow(scroll->viewport());
        QVERIFY(menus.window->rect().contains(inWindow(scroll)));
        QVERIFY(!inWindow(scroll).intersects(inWindow(options->startButton())));
        // The pickers lie below the fold: the page shows its scroll bar, drawn beside the options.
        QVERIFY(inWindow(options->timePicker()).bottom() > sight.bottom());
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        // Its handle, a soft grey over the theme picture, stands out from the margin beside it.
        const QRect handle = inWindow(bar);
        int rows = 0;
        for (int y = handle.top(); y <= handle.bottom(); ++y) {
            const int beside = qGray(picture.pixel(handle.left() - 12, y));
            rows += std::abs(qGray(picture.pixel(handle.center().x(), y)) - beside) > 12 ? 1 : 0;
        }
        QVERIFY2(rows >= 30, qPrintable(QString::number(rows)));
        // No option lies under the scroll bar.
        for (QWidget* option : options->questionButtons() + options->octaveButtons())
            QVERIFY2(!inWindow(option).intersects(inWindow(bar)), qPrintable(option->objectName()));

        // Every heading whole on one line, apart from the others.
        QList<QLabel*> headings;
        for (QLabel* label : scroll->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (seen(label) && !label->text().isEmpty())
                headings.append(label);
        }
        QVERIFY(headings.size() >= 4);
        for (QLabel* heading : headings) {
            QVERIFY2(QFontMetrics(heading->font()).horizontalAdvance(heading->text()) <= heading->width(),
                qPrintable(heading->objectName() + QStringLiteral(" is cut: ") + heading->text()));
            for (QLabel* other : headings) {
                if (other != heading)
                    QVERIFY(!heading->geometry().intersects(other->geometry()));
            }
        }
        // The headings above the fold are drawn.
        for (QLabel* heading : headings) {
            if (sight.contains(inWindow(heading)))
                QVERIFY2(showsInk(picture, inWindow(heading)), qPrintable(heading->objectName()));
        }
    }

private:
    static void checkGame(Window& window, GameViewController& game)
    {
        const GameScreenLayout& ui = game.ui();
        const QString at = QStringLiteral(" at %1x%2").arg(window.width()).arg(window.height());
        QCOMPARE(game.view()->size(), window.size());
        const QList<QWidget*> parts { ui.topLeftLabel, ui.progressLabel, ui.pauseButton, ui.waveform, ui.incorrectLabel,
            ui.chromaticContainer, ui.progressView };
        QList<QWidget*> shown;
        for (QWidget* part : parts) {
            if (!seen(part))
                continue;
            shown.append(part);
            QVERIFY2(window.rect().contains(inWindow(part)),
                qPrintable(part->objectName() + QStringLiteral(" is clipped") + at));
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                QVERIFY2(!inWindow(shown[i]).intersects(inWindow(shown[j])),
                    qPrintable(shown[i]->objectName() + QStringLiteral(" overlaps ") + shown[j]->objectName() + at));
            }
        }
        // The answer buttons fill the grid, each drawn with its title where it is.
        const QImage picture = onScreen(window);
        for (AccidentalButton* button : ui.noteButtonCollection) {
            if (button->isHidden())
                continue;
            QVERIFY2(inWindow(ui.chromaticContainer).contains(inWindow(button)),
                qPrintable(button->title(ControlState::normal).value_or(QString()) + at));
            // The answers of the day's questions; the others stand dimmed.
            if (View::presentationAlpha(ui.chromaticContainer) > 0.9 && View::alpha(button) == 1)
                QVERIFY2(showsInk(picture, inWindow(button).adjusted(6, 6, -6, -6)),
                    qPrintable(button->title(ControlState::normal).value_or(QString()) + QStringLiteral(" is not drawn")
                        + at));
        }
        // The bar fills the height of the window, not the old one.
        QCOMPARE(ui.timeLeftView->height(), window.height());
    }
};

QTEST_MAIN(LayoutOnScreenTest)
#include "LayoutOnScreenTest.moc"
