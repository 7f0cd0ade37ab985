/*
 * Saves game results from seven threads at once through the shared data manager, then checks that
 * the stored count is exact and that historyFault reports nothing. Six worker threads and the main
 * thread run the same save loop, each with its own random seed. Every loop also saves the same
 * five records that carry a record id, and each of those must end up stored only once.
 */
#include "persistence/DataManager.h"
#include "HistoryCheck.h"
#include "TemporaryDataDirectory.h"

#include <QRandomGenerator>
#include <QTest>

#include <thread>
#include <vector>

class ConcurrentSavesTest : public QObject {
    Q_OBJECT

private slots:
    void savesRacingBackgroundUpdatesLoseAndDoubleNothing();
};

void ConcurrentSavesTest::savesRacingBackgroundUpdatesLoseAndDoubleNothing()
{
    TemporaryDataDirectory data;
    constexpr int threadCount = 6;
    constexpr int savesPerThread = 40;
    const QStringList labels { "m2", "M2", "m3", "M3", "P4", "P5" };

    // Every thread also stores the same few fetched records, as overlapping fetches on two
    // machines' worth of callback threads would.
    const auto saveMany = [&](quint32 seed) {
        QRandomGenerator random(seed);
        for (int i = 0; i < savesPerThread; ++i) {
            CorrectFractions tallies;
            for (const QString& label : labels) {
                if (random.bounded(2)) {
                    // asked runs from 1 to 5, and the first member runs from 0 to asked, so it
                    // never exceeds asked.
                    const int asked = 1 + random.bounded(5);
                    tallies.insert(label, { random.bounded(asked + 1), asked });
                }
            }
            // Only the first three modes are drawn. About a third of the results get no day, and
            // the rest get a day from 1 to 4.
            const TrainingMode mode = TrainingMode::all().at(random.bounded(3));
            const std::optional<qint64> day
                = random.bounded(3) == 0 ? std::nullopt : std::optional<qint64>(1 + random.bounded(4));
            GameResult result(tallies, mode, day);
            result.localCreationDate = QDateTime(QDate::currentDate().addDays(-random.bounded(3)), QTime(9, i));
            // Values of i of 0, 8, 16, 24 and 32 give the same five ids in every loop, as if
            // fetched on several threads.
            if (i % 8 == 0) {
                result.recordId = QStringLiteral("fetched-%1").arg(i);
                result.serverCreationDate = result.localCreationDate;
            }
            DataManager::shared().save(result);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(saveMany, 1000u + static_cast<quint32>(t));
    // The main thread saves too, with seed 999, while the workers run.
    saveMany(999);
    for (std::thread& thread : threads)
        thread.join();
    // Waits for the background work the saves started before reading anything back.
    TemporaryDataDirectory::settle();

    qsizetype stored = 0;
    for (TrainingMode mode : TrainingMode::all())
        stored += DataManager::shared().gameResults(mode).size();
    // Worked: (40 + 7) / 8 = 5 shared records and 7 × (40 − 5) = 245 local ones, so 250 results
    // across all modes.
    const qsizetype fetchedOnce = (savesPerThread + 7) / 8;
    const qsizetype madeHere = (threadCount + 1) * (savesPerThread - fetchedOnce);
    QCOMPARE(stored, madeHere + fetchedOnce);
    const QString fault = historyFault();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(ConcurrentSavesTest)
#include "ConcurrentSavesTest.moc"
