/*
 * Simulates two machines that sync through one folder-backed private cloud database. Each Machine
 * owns a data folder and a settings file, and it becomes current by pointing VELK_DATA_DIR and the
 * standard user defaults at them. Games are played on each machine, and the activation
 * notification then triggers the cloud manager's push and fetch. Afterwards both sides must hold
 * the same sorted results, the same per-day question progress sums and the same masteries. init
 * gives every test a new cloud folder.
 */
#include "platform/ApplicationNotifications.h"
#include "persistence/CloudKitManager.h"
#include "persistence/CloudRecordGameResult.h"
#include "platform/Console.h"
#include "persistence/DataManager.h"
#include "platform/FolderCloudDatabase.h"
#include "platform/NotificationCenter.h"
#include "TemporaryDataDirectory.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// A shorter name for the helper that runs background tasks and then the main-queue work they
// handed over.
constexpr auto settle = &TemporaryDataDirectory::settle;

// One simulated machine: its own database and settings; every machine shares the cloud folder.
class Machine final {
public:
    void enter() const
    {
        // Lets the current machine's pending work finish before the environment is pointed at this
        // machine's folder.
        settle();
        qputenv("VELK_DATA_DIR", dir_.path().toUtf8());
        UserDefaults::standard().open(dir_.filePath(QStringLiteral("settings.json")));
    }

    // QVERIFY here returns only from play when the save fails, and the test records that failure.
    void play(TrainingMode mode, std::optional<qint64> day, CorrectFractions tallies) const
    {
        enter();
        GameResult result(tallies, mode, day);
        QVERIFY(DataManager::shared().save(result));
        settle();
    }

    // Posts the activation notification the way the application does, then settles so both the
    // push and the fetch have run.
    void activate() const
    {
        enter();
        NotificationCenter::defaultCenter().post(ApplicationNotification::didBecomeActive);
        settle();
    }

    using ResultKey = std::tuple<QString, qint64, qint64, float, QString, qint64>;
    using ProgressKey = std::pair<qint64, QString>;

    // Every stored result by what identifies it everywhere: its record name and its contents.
    [[nodiscard]] QList<ResultKey> history() const
    {
        enter();
        QList<ResultKey> keys;
        for (const TrainingMode mode : TrainingMode::all()) {
            for (const GameResult& result : DataManager::shared().gameResults(mode)) {
                // The key holds the record name (empty when there is none), the raw mode, the day
                // or -1, the percentage, the question text, and the server date in milliseconds or
                // -1.
                keys.append(
                    { result.recordId.value_or(QString()), result._trainingMode, result._learningDayNumber.value_or(-1),
                        result.overallPercentage, CloudRecordGameResult::questionResultsText(result._questionResults),
                        result.serverCreationDate ? result.serverCreationDate->toMSecsSinceEpoch() : -1 });
            }
        }
        // Sorted so that the order in which each machine stored its results does not matter.
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    [[nodiscard]] std::map<ProgressKey, std::pair<qint64, qint64>> progress() const
    {
        enter();
        std::map<ProgressKey, std::pair<qint64, qint64>> sums;
        for (const QuestionProgress& entry : DataManager::shared().questionProgresses()) {
            // Entries are grouped by date and question and their counters added, so one machine's
            // split rows compare equal to another's merged row.
            auto& sum = sums[{ entry.date ? entry.date->toMSecsSinceEpoch() : -1, entry.question }];
            sum.first += entry.numQuestionsAsked;
            sum.second += entry.numQuestionsCorrect;
        }
        return sums;
    }

    [[nodiscard]] std::map<std::pair<int, qint64>, QList<float>> masteries() const
    {
        enter();
        std::map<std::pair<int, qint64>, QList<float>> all;
        for (const TrainingMode mode : TrainingMode::all()) {
            for (const OverallMastery& mastery : DataManager::shared().overallMasteries(mode)) {
                const auto key = std::make_pair(mode.rawValue(), mastery.date ? mastery.date->toMSecsSinceEpoch() : -1);
                // A second mastery for the same mode and date returns an empty map, which fails
                // the non-empty check in the test.
                if (all.contains(key))
                    return {};
                all[key] = mastery._dayPercentages;
            }
        }
        return all;
    }

private:
    QTemporaryDir dir_;
};

}

class TwoMachinesSyncTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> cloudDir_;
    std::shared_ptr<FolderCloudDatabase> cloud_;

private slots:
    void initTestCase()
    {
        Console::setSink([](const QString&) {});
    }

    void init()
    {
        cloudDir_ = std::make_unique<QTemporaryDir>();
        cloud_ = std::make_shared<FolderCloudDatabase>(cloudDir_->filePath(QStringLiteral("cloud")));
        // Every machine in the test reaches the same cloud through this shared database.
        CloudDatabase::setPrivateCloudDatabase(cloud_);
    }

    void machinesSharingACloudFolderConvergeToOneHistory()
    {
        Machine laptop;
        Machine desktop;
        laptop.enter();
        // The manager is created while the laptop's folder is current, before any game is played.
        CloudKitManager::shared();

        laptop.play(TrainingMode::intervals, 1, { { "M2", { 3, 4 } }, { "M3", { 1, 2 } } });
        laptop.play(TrainingMode::solvane, std::nullopt, { { "C", { 2, 2 } } });
        desktop.play(TrainingMode::intervals, 1, { { "M2", { 4, 4 } } });
        desktop.play(TrainingMode::chords, 2, { { "maj", { 1, 3 } }, { "min", { 0, 1 } } });

        // Two rounds, so each side fetches what the other pushed after its own first activation.
        for (int round = 0; round < 2; ++round) {
            laptop.activate();
            desktop.activate();
        }
        // A fifth game after the first sync must reach the laptop in one more round, which makes
        // five results on each side.
        desktop.play(TrainingMode::chords, 1, { { "dim", { 2, 5 } } });
        laptop.activate();
        desktop.activate();

        const auto history = laptop.history();
        QCOMPARE(history.size(), 5);
        QCOMPARE(desktop.history(), history);
        for (const auto& key : history) {
            // Every result has both a record name and a server date once it has been synced.
            QVERIFY(!std::get<0>(key).isEmpty());
            QVERIFY(std::get<5>(key) != -1);
        }
        QCOMPARE(desktop.progress(), laptop.progress());
        // M2 was 3/4 on the laptop and 4/4 on the desktop. The first counters add to 7 and the
        // second to 8, on the date of the first progress key.
        QCOMPARE(laptop.progress().at({ laptop.progress().begin()->first.first, QStringLiteral("M2") }),
            std::make_pair(qint64(7), qint64(8)));
        const auto masteries = laptop.masteries();
        QVERIFY(!masteries.empty());
        QCOMPARE(desktop.masteries(), masteries);
    }

    void aResultDatedBeforeTheOtherMachinesFetchReachesItOnce()
    {
        Machine laptop;
        Machine desktop;
        laptop.enter();
        CloudKitManager::shared();
        desktop.activate();

        // The laptop's clock runs behind, so its record is dated before the desktop's fetch: an hour,
        // or less early in the day, so that the record stays on the day the laptop counted it on.
        const qint64 behind = std::min<qint64>(3'600'000, QTime::currentTime().msecsSinceStartOfDay() / 2);
        // Only the laptop's upload is dated early, and the clock is restored right after it.
        cloud_->setClock([behind] { return QDateTime::currentDateTimeUtc().addMSecs(-behind); });
        laptop.play(TrainingMode::chords, 1, { { "maj", { 2, 3 } } });
        cloud_->setClock({});
        desktop.activate();
        // The second activation must not fetch the record again, so there is still only one
        // result.
        desktop.activate();

        const auto history = laptop.history();
        QCOMPARE(history.size(), 1);
        QCOMPARE(desktop.history(), history);
        QCOMPARE(desktop.progress(), laptop.progress());
    }
};

QTEST_GUILESS_MAIN(TwoMachinesSyncTest)
#include "TwoMachinesSyncTest.moc"
