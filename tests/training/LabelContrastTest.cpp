/*
 * Opens themed screens through MenuFixture, captures the window as it is shown and checks that
 * chosen labels and the tab bar titles stand out enough from the pixels around them. Each data row
 * pairs a theme index with an Opener that drives a fresh fixture to one screen and with a label
 * object name. The theme is stored before the window is exposed so that every screen is built with
 * it. Labels that are hidden, empty, faded or clipped are skipped, and at least one must be
 * measured. Tab titles are drawn white on a transparent image, which marks where the letters lie
 * for textContrast.
 */
#include "HangGuard.h"
#include "MenuFixture.h"
#include "ScreenContrast.h"

#include "controls/AccidentalLabel.h"
#include "controls/TextShadow.h"
#include "onboarding_settings/OnboardingContainerViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/SettingsTableViewController.h"
#include "onboarding_settings/SettingsViewController.h"
#include "training/GameScreenLayout.h"
#include "training/GameViewController.h"
#include "ui_kit/View.h"

#include <QLabel>
#include <QPainter>

#include <functional>

namespace {

using Opener = std::function<QWidget*(MenuFixture&)>;

// The sound check before the first game since the start.
QWidget* soundCheck(MenuFixture& menus)
{
    // Clearing this flag makes the first game begin with its sound check; referenceStep sets it to
    // true to skip that step.
    menus.settings.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), false);
    // Row 1 of the days list opens a day preview, which the cast on the next line expects to be
    // the top controller.
    MenuFixture::tapRow(menus.openDays(TrainingMode::solvane), 1);
    MenuFixture::tap(qobject_cast<DayPreviewViewController*>(menus.top())->startButton());
    // If the top controller is not a game by then, nullptr is returned and QVERIFY(screen) fails.
    MenuFixture::advance(1.5);
    auto* game = qobject_cast<GameViewController*>(menus.top());
    return game ? game->view() : nullptr;
}

// A note practice with C as reference, at its reference-pitch step.
QWidget* referenceStep(MenuFixture& menus)
{
    menus.settings.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
    PracticeOptionsViewController* options = menus.openPractice(TrainingMode::solvane);
    // The picker's row index is the note's semitone count above C.
    const int c = Note(Note::c).semitonesAboveC();
    options->pitchPicker()->selectRow(c, false);
    // Besides selecting the row, the selection handler is called directly so the options take up
    // the chosen reference pitch.
    options->didSelectRow(*options->pitchPicker(), c);
    MenuFixture::tap(options->startButton());
    auto* game = qobject_cast<GameViewController*>(menus.top());
    // Polls at most 200 steps of 0.05 s, about 10 s of scheduler time, until the reference label
    // is fully opaque; a null game ends the loop at once.
    for (int wait = 0; game && wait < 200 && View::alpha(game->ui().referencePitchLabel) < 1; ++wait)
        MenuFixture::advance(0.05);
    MenuFixture::advance(0.5);
    return game ? game->view() : nullptr;
}

}

// The light labels of the themed screens, as the X server shows them, against what lies right
// around their letters: at least 3:1, 4.5:1 under 18 px, in the themes with the lightest pictures.
class LabelContrastTest final : public QObject {
    Q_OBJECT

private slots:
    void labelsAreReadable_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("label");
        // Each lambda runs later on a fresh MenuFixture inside labelsAreReadable, so openers share
        // no state.
        const Opener reference = [](MenuFixture& m) { return referenceStep(m); };
        const Opener preview = [](MenuFixture& m) -> QWidget* {
            MenuFixture::tapRow(m.openDays(TrainingMode::solvane), 1);
            return m.top()->view();
        };
        const Opener practice
            = [](MenuFixture& m) -> QWidget* { return m.openPractice(TrainingMode::solvane)->view(); };
        const Opener settings = [](MenuFixture& m) -> QWidget* {
            MenuFixture::tap(m.modeScreen()->settingsButton());
            MenuFixture::advance(2);
            return m.top()->view();
        };
        // Shown again, so that it takes up the theme set after it first appeared.
        const Opener modes = [](MenuFixture& m) -> QWidget* {
            // Tab 1 and then tab 0 with a second each, so the mode screen is shown anew.
            m.tabs()->setSelectedIndex(1);
            MenuFixture::advance(1);
            m.tabs()->setSelectedIndex(0);
            MenuFixture::advance(1);
            return m.modeScreen()->view();
        };
        // The onboarding's choice of instrument, after the name.
        const Opener instruments = [](MenuFixture& m) -> QWidget* {
            // A new onboarding container from the Main storyboard replaces the root, so the flow
            // starts at its first page.
            m.window->setRootViewController(
                Storyboard::named(QStringLiteral("Main"))
                    .instantiateViewController(OnboardingContainerViewController::storyboardIdentifier));
            MenuFixture::advance(1);
            auto* container = qobject_cast<OnboardingContainerViewController*>(m.window->rootViewController());
            MenuFixture::tap(container->nextButton());
            MenuFixture::advance(1.5);
            // Item 1 of the container's controllers is taken to be the name page; a typed name
            // comes before the next tap that leads to the instruments.
            QTest::keyClicks(
                qobject_cast<OnboardingNameViewController*>(container->viewControllers().at(1))->nameField(),
                QStringLiteral("Ada"));
            MenuFixture::advance(1);
            MenuFixture::tap(container->nextButton());
            MenuFixture::advance(1.5);
            return container->view();
        };
        // One opener serves three themes, each a separate row.
        for (const int theme : { 4, 9, 10 })
            QTest::addRow("theme %d, reference pitch", theme)
                << theme << reference << QStringLiteral("referencePitchLabel");
        QTest::addRow("theme 9, sound check")
            << 9 << Opener([](MenuFixture& m) { return soundCheck(m); }) << QStringLiteral("soundOnLabel");
        for (const char* label : { "numQuestionsCaption", "timeCaption", "explanationLabel" })
            QTest::addRow("theme 9, day preview %s", label) << 9 << preview << QString::fromLatin1(label);
        for (const char* label : { "timeHeading", "pitchLabel" })
            QTest::addRow("theme 9, practice options %s", label) << 9 << practice << QString::fromLatin1(label);
        // Every text, the pickers' chosen rows among them (their labels have no names).
        for (const int theme : { 9, 10 })
            QTest::addRow("theme %d, practice options, every text", theme) << theme << practice << QString();
        QTest::addRow("theme 9, settings rows") << 9 << settings << QStringLiteral("rowTitle");
        QTest::addRow("theme 9, mode subtitles") << 9 << modes << QStringLiteral("modeSubtitle_chords");
        for (const int theme : { 0, 5 })
            QTest::addRow("theme %d, onboarding instruments", theme) << theme << instruments << QStringLiteral("label");
    }

    void labelsAreReadable()
    {
        QFETCH(int, theme);
        QFETCH(Opener, open);
        QFETCH(QString, label);
        MenuFixture menus;
        // Set before the window is exposed so screens are built with this theme.
        menus.settings.defaults().set(QStringLiteral("themeIndex"), theme);
        QVERIFY(QTest::qWaitForWindowExposed(menus.window.get(), hangGuardMilliseconds));
        MenuFixture::advance(1);
        QWidget* screen = open(menus);
        QVERIFY(screen);
        // A moment to paint.
        MenuFixture::advance(0.05);
        const QImage picture = onScreen(*menus.window);

        int measures = 0;
        for (QLabel* text : screen->findChildren<QLabel*>(label)) {
            // The label's rectangle in window coordinates, compared with the window's rectangle
            // below.
            const QRect place(text->mapTo(menus.window.get(), QPoint(0, 0)), text->size());
            // Wholly shown: not faded, nor cut by a scrolling list.
            bool faded = false;
            // Walks up to the window: any ancestor below 0.95 presentation alpha, or one whose
            // rect does not fully hold the label, marks it as faded; a row half scrolled out of
            // its list is skipped this way.
            for (QWidget* w = text; w && w != menus.window.get(); w = w->parentWidget()) {
                faded = faded || View::presentationAlpha(w) < 0.95
                    || !w->rect().contains(QRect(text->mapTo(w, QPoint(0, 0)), text->size()));
            }
            if (!text->isVisibleTo(menus.window.get()) || text->text().isEmpty() || text->size().isEmpty() || faded
                || !menus.window->rect().contains(place))
                continue;
            const double contrast = labelContrast(picture, *menus.window, *text);
            // The goal depends on the font's pixel size, the stricter one below 18 px as the class
            // comment states.
            const double goal = contrastGoal(text->font().pixelSize());
            QVERIFY2(contrast >= goal,
                qPrintable(QStringLiteral("\"%1\": %2:1").arg(text->text()).arg(contrast, 0, 'f', 2)));
            ++measures;
        }
        // Without this, a mistyped label name or a screen where every label is skipped would pass.
        QVERIFY(measures > 0);
    }

    void tabTitlesAreReadable_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QSize>("size"); // empty: the window as it opens
        for (const int theme : { 0, 4, 9 })
            QTest::addRow("theme %d", theme) << theme << QSize();
        // A wide window stretches the picture's darker part behind the bar.
        QTest::addRow("theme 0, 960x1000") << 0 << QSize(960, 1000);
    }

    void tabTitlesAreReadable()
    {
        QFETCH(int, theme);
        QFETCH(QSize, size);
        MenuFixture menus;
        menus.settings.defaults().set(QStringLiteral("themeIndex"), theme);
        // Resized before exposure, so the first layout already has the wide size.
        if (!size.isEmpty())
            menus.window->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(menus.window.get(), hangGuardMilliseconds));
        // The bar's tints come from the theme's picture, worked out on a worker.
        for (int wait = 0; wait < 100 && !menus.tabs()->tabBar()->tintColor(); ++wait) {
            QTest::qWait(10);
            MenuFixture::drainMainQueue();
        }
        QVERIFY(menus.tabs()->tabBar()->tintColor());
        MenuFixture::advance(1);
        const QImage picture = onScreen(*menus.window);
        TabBar* bar = menus.tabs()->tabBar();
        // The capture is in device pixels, so rectangles in widget units are multiplied by this
        // ratio.
        const double scale = picture.devicePixelRatio();
        for (int item = 0; item < bar->count(); ++item) {
            // The image is sized in device pixels but carries the ratio, so the painter keeps
            // using widget coordinates.
            QImage letters(bar->size() * scale, QImage::Format_ARGB32_Premultiplied);
            letters.setDevicePixelRatio(scale);
            letters.fill(Qt::transparent);
            {
                // The painter's scope closes before the copy below, so drawing is finished when
                // the image is read.
                QPainter painter(&letters);
                bar->drawTitle(painter, item, Qt::white);
            }
            // Maps the title rectangle from bar to window coordinates and scales it; at ratio 2, a
            // title at (10,5) sized 40x12 becomes (20,10) sized 80x24 in the capture.
            const QRect line = bar->titleRect(item);
            const double contrast = textContrast(picture,
                QRect(bar->mapTo(menus.window.get(), line.topLeft()) * scale, line.size() * scale),
                letters.copy(QRect(line.topLeft() * scale, line.size() * scale)));
            // Every title uses the same fixed pixel size, so one goal applies to each item.
            QVERIFY2(contrast >= contrastGoal(TabBar::titlePixelSize),
                qPrintable(bar->itemTitle(item) + QStringLiteral(": ") + QString::number(contrast, 'f', 2)));
        }
    }
};

// Generates main for this class; the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(LabelContrastTest)
#include "LabelContrastTest.moc"
