// Helper process of KilledWriterTest: stores game results as fast as it can into the database of
// VELK_DATA_DIR and prints "committed <row>" after each save, until it is killed.
#include "persistence/DataManager.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QRandomGenerator random(QCoreApplication::applicationPid());
    const QStringList labels { "C", "D", "E", "F", "G", "A", "B" };
    for (int i = 0;; ++i) {
        CorrectFractions tallies;
        for (const QString& label : labels) {
            const int asked = 1 + random.bounded(4);
            tallies.insert(label, { random.bounded(asked + 1), asked });
        }
        const TrainingMode mode = TrainingMode::all().at(random.bounded(3));
        GameResult result(tallies, mode, i % 4 == 0 ? std::nullopt : std::optional<qint64>(1 + random.bounded(5)));
        result.localCreationDate = QDateTime(QDate::currentDate().addDays(-random.bounded(4)), QTime(10, 0));
        DataManager::shared().save(result);
        std::printf("committed %lld\n", static_cast<long long>(*result.rowId()));
        std::fflush(stdout);
    }
}
