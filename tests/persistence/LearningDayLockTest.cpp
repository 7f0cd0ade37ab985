/*
 * Checks that a learning day is locked or open depending on the stored results of the day before
 * it in the same mode. Each data row saves some games into a fresh data folder, asks the data
 * provider for the mode's days, and compares isLocked for one day with the expected flag. init
 * builds a new temporary data folder for every row, so no row sees another row's saved results.
 */
#include "persistence/LearningDayLock.h"
#include "persistence/DataManager.h"
#include "model/LearningDataProvider.h"
#include "TemporaryDataDirectory.h"

#include <QTest>

#include <memory>

// One game to save before the check: its mode, its learning day, and how many of ten answers were
// right on a single question.
struct StoredScore {
    TrainingMode mode;
    qint64 day;
    int correctOfTen;
};
// Lets a list of these scores be a QTest data column.
Q_DECLARE_METATYPE(QList<StoredScore>)

class LearningDayLockTest : public QObject {
    Q_OBJECT

private slots:
    void init() { data_ = std::make_unique<TemporaryDataDirectory>(); }
    void cleanup() { data_.reset(); }

    void isLocked_data();
    void isLocked();

private:
    std::unique_ptr<TemporaryDataDirectory> data_;
};

void LearningDayLockTest::isLocked_data()
{
    QTest::addColumn<QList<StoredScore>>("stored");
    QTest::addColumn<TrainingMode>("mode");
    QTest::addColumn<int>("dayNumber");
    QTest::addColumn<bool>("locked");

    const QList<StoredScore> none;
    QTest::newRow("day 1 is open with no results") << none << TrainingMode(TrainingMode::chords) << 1 << false;
    QTest::newRow("day 2 is locked with no results") << none << TrainingMode(TrainingMode::chords) << 2 << true;
    // One game at 5 of 10 scores 0.5, which is below the 0.6 the next day needs.
    QTest::newRow("day 2 stays locked below 0.6")
        << QList<StoredScore> { { TrainingMode::chords, 1, 5 } } << TrainingMode(TrainingMode::chords) << 2 << true;
    // The second game reaches 6 of 10, exactly 0.6, so the day opens even though the 0.5 game sits
    // beside it.
    QTest::newRow("day 2 opens at exactly 0.6")
        << QList<StoredScore> { { TrainingMode::chords, 1, 5 }, { TrainingMode::chords, 1, 6 } }
        << TrainingMode(TrainingMode::chords) << 2 << false;
    // A perfect score in another mode counts nothing for chords.
    QTest::newRow("day 1 of another mode does not open day 2")
        << QList<StoredScore> { { TrainingMode::intervals, 1, 10 } } << TrainingMode(TrainingMode::chords) << 2 << true;
    // Day 5 needs only day 4, even though days 1 to 3 have no results.
    QTest::newRow("day 5 opens on day 4 alone")
        << QList<StoredScore> { { TrainingMode::solvane, 4, 6 } } << TrainingMode(TrainingMode::solvane) << 5 << false;
    // A perfect day 3 still leaves day 5 locked.
    QTest::newRow("only the day just before counts")
        << QList<StoredScore> { { TrainingMode::solvane, 3, 10 } } << TrainingMode(TrainingMode::solvane) << 5 << true;
}

void LearningDayLockTest::isLocked()
{
    QFETCH(QList<StoredScore>, stored);
    QFETCH(TrainingMode, mode);
    QFETCH(int, dayNumber);
    QFETCH(bool, locked);

    // Each score becomes a one-question result with correctOfTen out of 10, saved through the
    // shared manager into this row's folder.
    for (const StoredScore& score : stored) {
        GameResult result(
            CorrectFractions { { QStringLiteral("q"), { score.correctOfTen, 10 } } }, score.mode, score.day);
        DataManager::shared().save(result);
    }
    const QList<LearningDay> days = LearningDataProvider::days(mode);
    // Guards the at() call below.
    QVERIFY(days.size() >= dayNumber);
    // Day numbers start at 1, so day n sits at index n-1; the next line checks that.
    const LearningDay& day = days.at(dayNumber - 1);
    QCOMPARE(day.number, dayNumber);
    // The leading :: calls the free isLocked function and not this test slot of the same name.
    QCOMPARE(::isLocked(day), locked);
}

QTEST_GUILESS_MAIN(LearningDayLockTest)
#include "LearningDayLockTest.moc"
