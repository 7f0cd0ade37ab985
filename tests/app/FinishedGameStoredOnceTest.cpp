/*
 * Runs games through GameFixture, whose time the tests move forward with advance(), and reads back
 * the stored results of the solvane mode from DataManager. The first test answers the last
 * question and follows the summary; the second lets the game end under the pause screen and leaves
 * through the main menu. The third starts the separate FINISHING_GAME program with a temporary
 * data directory and ends it in the gap before the summary. It then points this process at that
 * directory to read what the program stored and to resume its unfinished progress updates.
 */
#include "../persistence/HistoryCheck.h"
#include "../training/GameFixture.h"
#include "HangGuard.h"
#include "controls/ColoredButton.h"
#include "persistence/DataManager.h"
#include "training/GameResultReceiver.h"
#include "training/PauseViewController.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

QList<GameResult> storedResults() { return DataManager::shared().gameResults(TrainingMode::solvane); }

// The result the summary on top of the game shows, if one is there.
std::optional<GameResult> summaryResult(GameViewController* game)
{
    // The presented screen counts as a summary only if it is a GameResultReceiver; its result is
    // the game's lastResult(), whose rowId is compared with the stored row.
    auto* summary = game ? dynamic_cast<GameResultReceiver*>(game->presentedViewController()) : nullptr;
    if (!summary || !game->lastResult())
        return std::nullopt;
    return game->lastResult();
}

}

// A game whose last question has been answered is stored at that moment, exactly once, whatever
// follows: the summary that opens on its schedule shows that stored result and stores nothing,
// leaving through the pause screen keeps it, and so does a program that ends before the summary.
class FinishedGameStoredOnceTest final : public QObject {
    Q_OBJECT

private slots:
    void lastAnswerStoresTheGameAndTheSummaryShowsIt_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<double>("summaryAfter");
        QTest::newRow("right: the summary at once") << true << 0.0;
        QTest::newRow("wrong: the summary 1.5 s later") << false << 1.5;
    }
    void lastAnswerStoresTheGameAndTheSummaryShowsIt()
    {
        QFETCH(bool, right);
        QFETCH(double, summaryAfter);
        GameFixture f;
        GameViewController* game = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 1, 4.0));
        // Steps of 0.05 s until the sampler has received a note-on, so the question is under way
        // when it is answered.
        while (f.sampler->noteOns.empty())
            f.advance(0.05);
        f.clickAnswer(right ? f.rightAnswer() : f.wrongAnswer());
        // Read right after the click, before any time passes: the result is stored at the answer.
        const QList<GameResult> stored = storedResults();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().overallPercentage, right ? 1.0f : 0.0f);
        if (summaryAfter > 0) {
            // For the wrong answer: 0.1 s before the 1.5 s there is no summary yet, and 0.2 s more
            // takes the game to 1.6 s, past it. For the right answer the summary is up after those
            // 0.2 s.
            f.advance(summaryAfter - 0.1);
            QVERIFY(!game->presentedViewController());
        }
        f.advance(0.2);
        const std::optional<GameResult> shown = summaryResult(game);
        QVERIFY(shown);
        QCOMPARE(shown->rowId(), stored.first().rowId());
        // Ten seconds later there is still one result, so the summary stored nothing of its own.
        f.advance(10);
        QCOMPARE(storedResults().size(), 1);
    }

    void gameEndedUnderThePauseScreenIsKeptThroughMainMenu()
    {
        GameFixture f;
        QPointer<GameViewController> game
            = f.open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 1, 2.0));
        while (f.sampler->noteOns.empty())
            f.advance(0.05);
        // The bar runs on for half a second after the pause button: long enough to run out.
        f.advance(1.8);
        QTest::mouseClick(game->ui().pauseButton, Qt::LeftButton);
        auto* pause = qobject_cast<PauseViewController*>(game->presentedViewController());
        QVERIFY(pause);
        f.advance(2);
        // No current question: the game ran out while the pause screen was up.
        QVERIFY(!game->gameManager()->currentQuestion);
        QTest::mouseClick(pause->mainMenuButton(), Qt::LeftButton);
        f.advance(2);
        QCOMPARE(f.window.topViewController(), f.list);
        const QList<GameResult> stored = storedResults();
        QCOMPARE(stored.size(), 1);
        // The kept result holds one question result with one correct answer.
        QCOMPARE(stored.first()._questionResults.size(), 1);
        QCOMPARE(stored.first()._questionResults.first().numQuestionsCorrect, qint64(1));
        QCOMPARE(stored.first().overallPercentage, 0.0f);
    }

    void programEndingBeforeTheSummaryKeepsTheGame_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("signal");
        QTest::newRow("window closed") << "close" << 0;
        QTest::newRow("terminated (logout, kill)") << "wait" << int(SIGTERM);
        QTest::newRow("killed") << "wait" << int(SIGKILL);
    }
    void programEndingBeforeTheSummaryKeepsTheGame()
    {
        QFETCH(QString, ending);
        QFETCH(int, signal);
        QTemporaryDir data;
        QProcess player;
        // The program gets the data directory and how it should end: "close" closes its window
        // itself, while "wait" waits to be signalled.
        player.start(QStringLiteral(FINISHING_GAME), { data.path(), ending });
        QVERIFY(player.waitForReadyRead(hangGuardMilliseconds));
        // The program prints this line once it is between the last answer and the summary.
        QCOMPARE(player.readLine(), QByteArray("in the gap\n"));
        if (signal != 0)
            ::kill(static_cast<pid_t>(player.processId()), signal);
        QVERIFY(player.waitForFinished(hangGuardMilliseconds));

        // Points this process at the program's data directory before any results are read.
        qputenv("VELK_DATA_DIR", data.path().toUtf8());
        const QList<GameResult> stored = storedResults();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()._learningDayNumber, std::optional<qint64>(3));
        QCOMPARE(stored.first()._questionResults.size(), 1);
        QCOMPARE(stored.first()._questionResults.first().numQuestionsAsked, qint64(0));
        QCOMPARE(stored.first()._questionResults.first().numQuestionsCorrect, qint64(1));
        // Its progress, left undone by the ended program, is counted once at the next start.
        DataManager::shared().resumeInterruptedUpdates();
        TemporaryDataDirectory::settle();
        const QString fault = historyFault();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(DataManager::shared().questionProgresses().size(), 1);
    }
};

QTEST_MAIN(FinishedGameStoredOnceTest)
#include "FinishedGameStoredOnceTest.moc"
