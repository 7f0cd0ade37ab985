/*
 * Drives games opened through the real menus of MenuFixture and checks where they end up.
 * playToTheEnd answers each question through the answer buttons once the input accepts taps. The
 * tests check the stored result of a finished learning day, that the pause screen's main menu
 * returns to the screen the game was chosen from and silences the game, and that finishing
 * practice at once returns to the mode tabs. init and cleanup install and remove a fresh recording
 * sampler around every test, so played notes are counted per test.
 */
#include "MenuFixture.h"
#include "RecordingSampler.h"
#include "controls/AccidentalButton.h"
#include "controls/ColoredButton.h"
#include "sound/SoundGenerator.h"
#include "training/GameResultReceiver.h"
#include "training/GameViewController.h"
#include "training/PauseViewController.h"

namespace {

// The game the menus opened, once it shows.
GameViewController* openedGame(const MenuFixture& menus) { return qobject_cast<GameViewController*>(menus.top()); }

// Answers every question right through the answer buttons until the game ends.
void playToTheEnd(GameViewController* game)
{
    // At most 100 questions are answered; the loop ends as soon as the game has no current
    // question.
    for (int guard = 0; guard < 100 && game->gameManager()->currentQuestion; ++guard) {
        // Waits up to 400 steps of 0.05 seconds, 20 seconds in all, for the answer buttons to take
        // input.
        for (int wait = 0; wait < 400 && !View::isUserInteractionEnabled(game->ui().chromaticContainer); ++wait)
            MenuFixture::advance(0.05);
        const QString right = game->gameManager()->currentQuestion->answerName();
        for (AccidentalButton* button : game->ui().noteButtonCollection) {
            // The right answer is found by its button's normal-state title; if no title matches,
            // nothing is tapped in this round.
            if (button->title(ControlState::normal) == right) {
                MenuFixture::tap(button);
                break;
            }
        }
    }
}

}

// A game reached through the real menus, as the user reaches it: the presenters above it are the
// ones the pause screen and the finish-practice button count on.
class GameFromTheMenusTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        sampler_ = std::make_shared<RecordingSampler>();
        SoundGenerator::setSamplerFactoryForTesting([sampler = sampler_](Sound) { return sampler; });
    }
    void cleanup() { SoundGenerator::setSamplerFactoryForTesting({}); }

    void aLearningDayPlayedToTheEndIsStoredOnce()
    {
        MenuFixture menus;
        menus.settings.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
        SelectDayViewController* list = menus.openDays(TrainingMode::solvane);
        QVERIFY(list);
        // Row 1 opens the day whose number is 1, as the learningDayNumber check below requires.
        MenuFixture::tapRow(list, 1);
        auto* preview = qobject_cast<DayPreviewViewController*>(menus.top());
        QVERIFY(preview);
        MenuFixture::tap(preview->startButton());
        MenuFixture::advance(1.5);
        GameViewController* game = openedGame(menus);
        QVERIFY(game);
        QCOMPARE(game->gameConfig()->learningDayNumber, std::optional<int>(1));
        // Notes reaching the recording sampler show that the game started playing.
        QVERIFY(!sampler_->noteOns.empty());

        playToTheEnd(game);
        MenuFixture::advance(2);
        QVERIFY(dynamic_cast<GameResultReceiver*>(menus.top()));
        // Pending writes are settled before the stored results are read, so exactly one full-marks
        // result for day 1 must be there.
        TemporaryDataDirectory::settle();
        const QList<GameResult> stored = DataManager::shared().gameResults(TrainingMode::solvane);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().overallPercentage, 1.0f);
        QCOMPARE(stored.first()._learningDayNumber, std::optional<qint64>(1));
    }

    void mainMenuLandsWhereTheGameWasChosen_data()
    {
        QTest::addColumn<bool>("learningDay");
        QTest::newRow("a learning day: the day list") << true;
        QTest::newRow("practice: the mode screen") << false;
    }
    void mainMenuLandsWhereTheGameWasChosen()
    {
        QFETCH(bool, learningDay);
        MenuFixture menus;
        menus.settings.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
        ViewController* chooser = nullptr;
        if (learningDay) {
            SelectDayViewController* list = menus.openDays(TrainingMode::intervals);
            chooser = list;
            // A learning day is chosen from the day list; practice goes through the practice
            // options, and its main menu should land on the tabs.
            MenuFixture::tapRow(list, 1);
            MenuFixture::tap(qobject_cast<DayPreviewViewController*>(menus.top())->startButton());
        } else {
            MenuFixture::tap(menus.openPractice(TrainingMode::chords)->startButton());
            chooser = menus.tabs();
        }
        MenuFixture::advance(1.5);
        GameViewController* game = openedGame(menus);
        QVERIFY(game);
        QCOMPARE(game->practiceModeOn(), !learningDay);

        MenuFixture::tap(game->ui().pauseButton);
        MenuFixture::advance(1);
        auto* pause = qobject_cast<PauseViewController*>(menus.top());
        QVERIFY(pause);
        MenuFixture::tap(pause->mainMenuButton());
        MenuFixture::advance(1.5);
        QCOMPARE(menus.top(), chooser);
        // Counts notes at the moment the main menu lands; 20 more seconds must then add none, so
        // the game that was left must stop sounding.
        const auto played = sampler_->noteOns.size();
        MenuFixture::advance(20);
        QCOMPARE(sampler_->noteOns.size(), played);
        TemporaryDataDirectory::settle();
        // Leaving through the main menu stores no result for either mode.
        QVERIFY(DataManager::shared().gameResults(TrainingMode::intervals).isEmpty());
        QVERIFY(DataManager::shared().gameResults(TrainingMode::chords).isEmpty());
    }

    void finishingPracticeBeforeAnAnswerReturnsToTheModeScreen()
    {
        MenuFixture menus;
        menus.settings.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);
        MenuFixture::tap(menus.openPractice(TrainingMode::solvane)->startButton());
        MenuFixture::advance(1.5);
        GameViewController* game = openedGame(menus);
        QVERIFY(game);
        MenuFixture::tap(game->ui().finishPracticeButton);
        MenuFixture::advance(1.5);
        // The cast makes both sides of QCOMPARE the same pointer type.
        QCOMPARE(menus.top(), static_cast<ViewController*>(menus.tabs()));
    }

private:
    // Replaced in each init, so note counts start empty for every test.
    std::shared_ptr<RecordingSampler> sampler_;
};

QTEST_MAIN(GameFromTheMenusTest)
#include "GameFromTheMenusTest.moc"
