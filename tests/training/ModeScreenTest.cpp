// The mode screen: its six buttons open the right menus with the right mode, every screen it
// presents slides in from above and leaves upwards, and the tone generator and settings open when
// the storyboard has them.

#include "MenuFixture.h"

#include "controls/ColoredViewController.h"

#include <QLabel>

namespace {

// Where the view of a screen is drawn right now in the window (its animated frame).
double shownY(ViewController* screen) { return screen->view()->y(); }

}

class ModeScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void learnOpensTheModesDays_data()
    {
        QTest::addColumn<int>("tag");
        QTest::newRow("solvane") << 0;
        QTest::newRow("intervals") << 1;
        QTest::newRow("chords") << 2;
    }
    void learnOpensTheModesDays()
    {
        QFETCH(int, tag);
        MenuFixture menus;
        const TrainingMode mode = *TrainingMode::fromRawValue(tag);
        ColoredButton* learn = menus.modeScreen()->learnButtons().at(tag);
        QCOMPARE(View::tag(learn), tag);
        SelectDayViewController* list = menus.openDays(mode);
        QVERIFY(list);
        const QList<LearningDay> curriculum = LearningDataProvider::days(mode);
        QCOMPARE(list->days().size(), curriculum.size());
        QCOMPARE(list->days().first().trainingMode(), mode);
        QCOMPARE(list->titleLabel()->text(), mode.title());
        QCOMPARE(list->transitioningDelegate(), menus.modeScreen());
    }

    void practiceOpensTheModesOptions()
    {
        MenuFixture menus;
        PracticeOptionsViewController* options = menus.openPractice(TrainingMode::chords);
        QVERIFY(options);
        QCOMPARE(options->trainingMode(), std::optional<TrainingMode>(TrainingMode::chords));
        QCOMPARE(options->titleLabel()->text(), QStringLiteral("Chord Practice"));
    }

    void eachLearnTapReadsTheCurriculumAnew()
    {
        MenuFixture menus;
        SelectDayViewController* first = menus.openDays(TrainingMode::intervals);
        const QuestionPtr question = first->days().first().possibleQuestions.first();
        first->backTapped();
        MenuFixture::advance(1);
        SelectDayViewController* second = menus.openDays(TrainingMode::intervals);
        QVERIFY(second && second != first);
        QVERIFY(second->days().first().possibleQuestions.first() != question);
    }

    // Presenting: the list comes down from above and pushes the mode screen down; its back button
    // sends it up again while the mode screen comes back from below.
    void menusSlideVertically()
    {
        MenuFixture menus;
        const int height = menus.window->height();
        ViewController* home = menus.tabs();
        menus.tap(menus.modeScreen()->learnButtons().at(0));
        auto* list = qobject_cast<SelectDayViewController*>(home->presentedViewController());
        QVERIFY(list);
        QCOMPARE(shownY(list), -height);
        MenuFixture::advance(0.06);
        QVERIFY(shownY(list) > -height && shownY(list) < 0);
        QVERIFY(shownY(home) > 0 && shownY(home) < height);
        MenuFixture::advance(0.7);
        QCOMPARE(shownY(list), 0.0);

        menus.tap(list->backButton());
        QCOMPARE(shownY(home), height);
        MenuFixture::advance(0.06);
        QVERIFY(shownY(list) < 0 && shownY(list) > -height);
        MenuFixture::advance(0.7);
        QVERIFY(!home->presentedViewController());
        QCOMPARE(shownY(home), 0.0);
    }

    void toneGeneratorAndSettingsOpenWhenBuilt_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("tone generator") << ModeViewController::toneGeneratorIdentifier;
        QTest::newRow("settings") << ModeViewController::settingsIdentifier;
    }
    void toneGeneratorAndSettingsOpenWhenBuilt()
    {
        QFETCH(QString, identifier);
        MenuFixture menus;
        Storyboard& main = Storyboard::named(QStringLiteral("Main"));
        IconButton* button = identifier == ModeViewController::toneGeneratorIdentifier
            ? menus.modeScreen()->toneGeneratorButton()
            : menus.modeScreen()->settingsButton();
        if (!main.hasViewController(identifier)) {
            // Not built yet: the button does nothing.
            menus.tap(button);
            MenuFixture::advance(1);
            QCOMPARE(menus.top(), menus.tabs());
            main.registerViewController(identifier, [] { return new ColoredViewController; });
        }
        menus.tap(button);
        ViewController* screen = menus.tabs()->presentedViewController();
        QVERIFY(screen);
        QCOMPARE(screen->storyboardIdentifier(), identifier);
        QCOMPARE(screen->transitioningDelegate(), menus.modeScreen());
        QCOMPARE(shownY(screen), -menus.window->height());
        MenuFixture::advance(1);
        screen->dismiss(true);
        QCOMPARE(shownY(menus.tabs()), menus.window->height());
        MenuFixture::advance(1);
        QCOMPARE(menus.top(), menus.tabs());
    }

    // A segue whose sender is no mode, or whose destination is not the expected screen, only gets
    // the vertical slide.
    void segueWithoutAModeOnlyGetsTheSlide()
    {
        MenuFixture menus;
        ModeViewController* mode = menus.modeScreen();
        auto* list = new SelectDayViewController;
        StoryboardSegue withoutMode(ModeViewController::learnSegueIdentifier, mode, list);
        mode->prepare(withoutMode, QStringLiteral("not a mode"));
        QCOMPARE(list->transitioningDelegate(), mode);
        QVERIFY(list->days().isEmpty());

        auto* other = new ColoredViewController;
        StoryboardSegue wrongDestination(ModeViewController::practiceSegueIdentifier, mode, other);
        mode->prepare(wrongDestination, TrainingMode(TrainingMode::intervals));
        QCOMPARE(other->transitioningDelegate(), mode);
        delete list;
        delete other;
    }
};

QTEST_MAIN(ModeScreenTest)
#include "ModeScreenTest.moc"
