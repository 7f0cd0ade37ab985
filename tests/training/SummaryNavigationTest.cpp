/*
 * Drives the app from its menus into a solvane game, plays it through to the summary, and checks
 * where the summary's button, Return, Esc and "Try Again" lead, how many results are stored and
 * how many review requests are recorded. Each test builds its own MenuFixture; openGame reaches
 * the game through the day list and preview or through the practice options, and playToTheEnd or
 * finishPractice brings up the summary. After leaving, the tests advance the clock and flush
 * deferred deletes before checking through a QPointer that the game screen is gone. init swaps the
 * desktop services to recording and the samplers to RecordingSampler; cleanup clears the sampler
 * factory.
 */
#include "MenuFixture.h"
#include "RecordingSampler.h"
#include "controls/AccidentalButton.h"
#include "controls/ColoredButton.h"
#include "sound/SoundGenerator.h"
#include "training/GameScreenLayout.h"
#include "training/GameViewController.h"
#include "training/SummaryViewController.h"
#include "ui_kit/Button.h"
#include "ui_kit/DesktopServices.h"

#include <QTest>

namespace {

// Answers the questions of the game through its answer buttons, right or wrong, until the summary
// comes up; the summary, or none after `limit` questions.
SummaryViewController* playToTheEnd(GameViewController* game, bool right, int limit = 60)
{
    // Each pass answers one question; limit bounds a game that never ends.
    for (int question = 0; question < limit; ++question) {
        // A question is ready once the chromatic container accepts input; waiting up to 400
        // frames, checking each frame for the summary, because after the last answer the summary
        // comes instead of a new question.
        for (int step = 0; step < 400 && !View::isUserInteractionEnabled(game->ui().chromaticContainer); ++step) {
            if (auto* summary = qobject_cast<SummaryViewController*>(game->presentedViewController()))
                return summary;
            MenuFixture::advance(Scheduler::frameInterval);
        }
        const QString answer = game->gameManager()->currentQuestion->answerName();
        for (AccidentalButton* button : game->ui().noteButtonCollection) {
            const QString title = button->title(ControlState::normal).value_or(QString());
            // (title == answer) == right picks the right button when right is true and the first
            // enabled wrong one otherwise; at most one click per question.
            if (button->isVisible() && View::isUserInteractionEnabled(button) && (title == answer) == right) {
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
        }
        // Lets the answer's feedback begin before the next wait.
        MenuFixture::advance(0.1);
    }
    // A summary that comes late still gets three more seconds; otherwise null is returned.
    MenuFixture::advance(3);
    return qobject_cast<SummaryViewController*>(game->presentedViewController());
}

}

// The summary's button on the real paths through the menus: the day list, its preview and the
// game; the practice options and the game; with the mode screen in the main screen's first tab.
class SummaryNavigationTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        DesktopServices::setRecordingOnly(true);
        // Clears the recorded counts, so reviewRequests counts only this test.
        DesktopServices::recorded() = {};
        SoundGenerator::setSamplerFactoryForTesting([](Sound) { return std::make_shared<RecordingSampler>(); });
    }

    // Clears the factory set in init, so the substitute samplers end with each test.
    void cleanup() { SoundGenerator::setSamplerFactoryForTesting({}); }

    // "Next" after a passed day returns to the day list; "Done" after practice to the mode screen.
    // Return presses the button.
    void leavingTheGame_data()
    {
        QTest::addColumn<bool>("practice");
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("Next after a learning day") << false << false;
        QTest::newRow("Done after practice") << true << false;
        QTest::newRow("Return after a learning day") << false << true;
        QTest::newRow("Return after practice") << true << true;
    }

    void leavingTheGame()
    {
        QFETCH(bool, practice);
        QFETCH(bool, byReturn);
        MenuFixture f;
        f.settings.defaults().set("hasPlayedGameSinceLaunch", true);
        QPointer<GameViewController> game = openGame(f, practice);
        QVERIFY(game);
        SummaryViewController* summary = practice ? finishPractice(game) : playToTheEnd(game, true);
        QVERIFY(summary);
        // Two seconds for the summary to finish appearing before its button title is read.
        f.advance(2);
        QCOMPARE(summary->bottomButton()->title(ControlState::normal), practice ? "Done" : "Next");
        // The second press checks that a repeated press leaves only once: one review request and
        // one stored result.
        for (int press = 0; press < 2; ++press) {
            if (byReturn)
                QTest::keyClick(f.window.get(), Qt::Key_Return);
            else
                QTest::mouseClick(summary->bottomButton(), Qt::LeftButton);
        }
        f.advance(1.5);
        // The game screen is deleted later, so deferred deletes have to run before the QPointer
        // can become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!game);
        if (practice)
            QCOMPARE(f.top(), f.tabs());
        else
            QVERIFY(qobject_cast<SelectDayViewController*>(f.top()));
        // Leaving by the button records exactly one review request; Esc, below, records none.
        QCOMPARE(DesktopServices::recorded().reviewRequests, 1);
        QCOMPARE(DataManager::shared().gameResults(TrainingMode::solvane).size(), 1);
    }

    // Esc leaves the summary as its button leaves it after a passed day, also after a failed day
    // (whose button only replays), and stores nothing more.
    void escLeavesTheGame_data()
    {
        QTest::addColumn<bool>("practice");
        QTest::addColumn<bool>("passed");
        QTest::newRow("failed day: to the day list") << false << false;
        QTest::newRow("passed day: to the day list") << false << true;
        QTest::newRow("practice: to the mode screen") << true << true;
    }

    void escLeavesTheGame()
    {
        QFETCH(bool, practice);
        QFETCH(bool, passed);
        MenuFixture f;
        f.settings.defaults().set("hasPlayedGameSinceLaunch", true);
        QPointer<GameViewController> game = openGame(f, practice);
        QVERIFY(game);
        SummaryViewController* summary = practice ? finishPractice(game) : playToTheEnd(game, passed);
        QVERIFY(summary);
        f.advance(2);
        // Settles the storing of the game's result before Esc, so the count afterwards shows Esc
        // added nothing.
        TemporaryDataDirectory::settle();
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        f.advance(1.5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!game);
        if (practice)
            QCOMPARE(f.top(), f.tabs());
        else
            QVERIFY(qobject_cast<SelectDayViewController*>(f.top()));
        TemporaryDataDirectory::settle();
        QCOMPARE(DataManager::shared().gameResults(TrainingMode::solvane).size(), 1);
        // Esc never asks for a review, unlike the button.
        QCOMPARE(DesktopServices::recorded().reviewRequests, 0);
    }

    // "Try Again" after a failed day replays on the same game screen; the failed game stays stored.
    void tryAgainReplaysTheSameGame()
    {
        MenuFixture f;
        f.settings.defaults().set("hasPlayedGameSinceLaunch", true);
        QPointer<GameViewController> game = openGame(f, false);
        QVERIFY(game);
        // Copied before the replay, for comparing the replayed game with the first.
        const GameConfig config = *game->gameConfig();
        QPointer<SummaryViewController> summary = playToTheEnd(game, false);
        QVERIFY(summary);
        f.advance(2);
        QCOMPARE(summary->bottomButton()->title(ControlState::normal), "Try Again");
        QTest::mouseClick(summary->bottomButton(), Qt::LeftButton);
        QTest::mouseClick(summary->bottomButton(), Qt::LeftButton);
        f.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!summary);
        QVERIFY(game);
        // The replay runs on the same controller, which is again on top.
        QCOMPARE(f.top(), game.data());
        // Counters start over: question 1, no correct answers, with the same day and the same
        // number of possible questions.
        QCOMPARE(game->gameManager()->questionNumber, 1);
        QCOMPARE(game->gameManager()->numCorrect, 0);
        QCOMPARE(game->gameConfig()->learningDayNumber, config.learningDayNumber);
        QCOMPARE(game->gameConfig()->possibleQuestions.size(), config.possibleQuestions.size());
        // "Try Again" also records one review request.
        QCOMPARE(DesktopServices::recorded().reviewRequests, 1);
        TemporaryDataDirectory::settle();
        const QList<GameResult> stored = DataManager::shared().gameResults(TrainingMode::solvane);
        QCOMPARE(stored.size(), 1);
        // The failed game is stored with a score of zero.
        QCOMPARE(stored.first().overallPercentage, 0.0f);
        // The replay is a game of its own, stored when it ends.
        QVERIFY(playToTheEnd(game, true));
        TemporaryDataDirectory::settle();
        QCOMPARE(DataManager::shared().gameResults(TrainingMode::solvane).size(), 2);
    }

private:
    // The first solvane day from the day list and its preview, or free practice from the options.
    static GameViewController* openGame(MenuFixture& f, bool practice)
    {
        if (practice) {
            PracticeOptionsViewController* options = f.openPractice(TrainingMode::solvane);
            if (!options)
                return nullptr;
            MenuFixture::tap(options->startButton());
        } else {
            SelectDayViewController* list = f.openDays(TrainingMode::solvane);
            if (!list)
                return nullptr;
            // Row 1 of the list; the preview it opens is expected on top next.
            MenuFixture::tapRow(list, 1);
            auto* preview = qobject_cast<DayPreviewViewController*>(f.top());
            if (!preview)
                return nullptr;
            MenuFixture::tap(preview->startButton());
        }
        // Time for the transition into the game before it is looked up as the top controller.
        f.advance(1.5);
        return qobject_cast<GameViewController*>(f.top());
    }

    // One right answer, then "Finish Practice".
    static SummaryViewController* finishPractice(GameViewController* game)
    {
        // Same readiness wait as playToTheEnd, without the summary check, since practice shows no
        // summary until it is finished.
        for (int step = 0; step < 400 && !View::isUserInteractionEnabled(game->ui().chromaticContainer); ++step)
            MenuFixture::advance(Scheduler::frameInterval);
        const QString answer = game->gameManager()->currentQuestion->answerName();
        for (AccidentalButton* button : game->ui().noteButtonCollection) {
            if (button->isVisible() && button->title(ControlState::normal) == answer) {
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
        }
        // Two seconds for the answer's feedback before "Finish Practice" is clicked.
        MenuFixture::advance(2);
        QTest::mouseClick(game->ui().finishPracticeButton, Qt::LeftButton);
        // Half a second for the summary to be presented; null if it is not.
        MenuFixture::advance(0.5);
        return qobject_cast<SummaryViewController*>(game->presentedViewController());
    }
};

QTEST_MAIN(SummaryNavigationTest)
#include "SummaryNavigationTest.moc"
