// From the main screen through the menus into a game and back: a learning day played to its end
// comes back to the day list, which then shows what the game earned; "Main menu" leaves a day's
// game for the day list and a practice game for the mode screen.

#include "MenuFixture.h"

#include "RecordingSampler.h"
#include "controls/AccidentalButton.h"
#include "controls/TinyStar.h"
#include "sound/SoundGenerator.h"
#include "training/GameViewController.h"
#include "training/PauseViewController.h"

namespace {

// The menus with the game's sound on a recording sampler and the sound check already done.
struct Journey : MenuFixture {
    std::shared_ptr<RecordingSampler> sampler = std::make_shared<RecordingSampler>();

    Journey()
    {
        SoundGenerator::setSamplerFactoryForTesting([sampler = sampler](Sound) { return sampler; });
        settings.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
    }
    ~Journey() { SoundGenerator::setSamplerFactoryForTesting({}); }

    GameViewController* start(ColoredButton* startButton)
    {
        tap(startButton);
        advance(1);
        return qobject_cast<GameViewController*>(top());
    }

    // Waits for each question to sound and answers it right, until the game has ended.
    void playRight(GameViewController* game)
    {
        for (int asked = 0; asked < 100 && !game->presentedViewController(); ++asked) {
            const std::size_t played = sampler->noteOns.size();
            for (int step = 0; step < 400 && sampler->noteOns.size() == played && !game->presentedViewController();
                 ++step)
                advance(0.01);
            if (game->presentedViewController())
                break;
            advance(0.1);
            const QString answer = game->gameManager()->currentQuestion->answerName();
            AccidentalButton* button = nullptr;
            for (AccidentalButton* candidate : game->ui().noteButtonCollection) {
                if (candidate->title(ControlState::normal) == answer)
                    button = candidate;
            }
            QVERIFY2(button, qPrintable(answer));
            QTest::mouseClick(button, Qt::LeftButton);
            advance(0.2);
        }
        advance(3);
    }

    void mainMenu(GameViewController* game)
    {
        tap(game->ui().pauseButton);
        advance(1);
        auto* pause = qobject_cast<PauseViewController*>(game->presentedViewController());
        QVERIFY(pause);
        tap(pause->mainMenuButton());
        advance(1.5);
    }
};

}

class MenuJourneyTest final : public QObject {
    Q_OBJECT

private slots:
    void learningDayPlayedToItsEnd()
    {
        Journey journey;
        SelectDayViewController* list = journey.openDays(TrainingMode::chords);
        MenuFixture::tapRow(list, 1);
        auto* preview = qobject_cast<DayPreviewViewController*>(journey.top());
        QVERIFY(preview);
        GameViewController* game = journey.start(preview->startButton());
        QVERIFY(game);
        QCOMPARE(game->gameConfig()->learningDayNumber, std::optional<int>(1));
        QCOMPARE(game->gameConfig()->trainingMode, TrainingMode(TrainingMode::chords));
        QCOMPARE(game->gameConfig()->numQuestions, 25);

        journey.playRight(game);
        QVERIFY(game->presentedViewController()); // the summary
        TemporaryDataDirectory::settle();
        QCOMPARE(DataManager::shared().bestScore(1, TrainingMode::chords), std::optional<float>(1.0f));

        // Leaving the summary lands on the day list, which pops in the day's stars and opens day 2.
        list->dismiss(true);
        MenuFixture::advance(4);
        QCOMPARE(journey.top(), list);
        DayTableViewCell* day1 = MenuFixture::row(list, 1);
        for (TinyStar* star : { day1->star1(), day1->star2(), day1->star3() })
            QCOMPARE(View::presentationAlpha(star), 1.0);
        QCOMPARE(View::presentationAlpha(MenuFixture::row(list, 2)->contentView()), 1.0);
        MenuFixture::tapRow(list, 2);
        QVERIFY(qobject_cast<DayPreviewViewController*>(journey.top()));
    }

    void mainMenuFromADayGoesBackToTheList()
    {
        Journey journey;
        SelectDayViewController* list = journey.openDays(TrainingMode::solvane);
        MenuFixture::tapRow(list, 1);
        GameViewController* game = journey.start(qobject_cast<DayPreviewViewController*>(journey.top())->startButton());
        QVERIFY(game);
        MenuFixture::advance(2);
        journey.mainMenu(game);
        QCOMPARE(journey.top(), list);
    }

    void mainMenuFromPracticeGoesBackToTheModes()
    {
        Journey journey;
        PracticeOptionsViewController* options = journey.openPractice(TrainingMode::intervals);
        GameViewController* game = journey.start(options->startButton());
        QVERIFY(game);
        QVERIFY(game->practiceModeOn());
        QCOMPARE(game->gameConfig()->possibleQuestions.size(), 4);
        QCOMPARE(game->gameConfig()->numQuestions, -1);
        MenuFixture::advance(2);
        journey.mainMenu(game);
        QCOMPARE(journey.top(), journey.tabs());
    }

    // Return presses Start on the day preview and on the practice options.
    void returnStartsTheGame_data()
    {
        QTest::addColumn<bool>("practice");
        QTest::newRow("day preview") << false;
        QTest::newRow("practice options") << true;
    }

    void returnStartsTheGame()
    {
        QFETCH(bool, practice);
        Journey journey;
        if (practice)
            QVERIFY(journey.openPractice(TrainingMode::intervals));
        else
            MenuFixture::tapRow(journey.openDays(TrainingMode::solvane), 1);
        QTest::keyClick(journey.window.get(), Qt::Key_Return);
        MenuFixture::advance(1.5);
        auto* game = qobject_cast<GameViewController*>(journey.top());
        QVERIFY(game);
        QCOMPARE(game->practiceModeOn(), practice);
    }
};

QTEST_MAIN(MenuJourneyTest)
#include "MenuJourneyTest.moc"
