/*
 * Checks how a statistics row cell turns recorded mastery and per-label progress into bars, dates
 * and an empty state, and how it reloads on notifications. Each test writes records through
 * StatsHistory into a fresh data directory and builds a StatsTableViewCell. It then picks the
 * graphed series with takeGraphDataType or selectGraphDataType and calls reloadGraph and configure
 * before reading the graph. Time runs on the scheduler's virtual clock, so fades move only when a
 * test advances it. Console output is gathered so that a test can tell which reload ran.
 */
#include "../persistence/TemporaryDataDirectory.h"
#include "StatsHistory.h"
#include "TemporarySettings.h"

#include "controls/BarGraphView.h"
#include "platform/Console.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "stats/StatsTableViewCell.h"
#include "ui_kit/ImageView.h"

#include <QLabel>
#include <QLocale>
#include <QTest>

#include <memory>

using StatsHistory::day;

namespace {

// One overall mastery record, filed daysAgo days before today plus hoursPastMidnight hours. Its
// bar is the mean of dayPercentages, so { 1, 1, 0, 0 } draws 0.5.
struct Mastery {
    int daysAgo;
    QList<float> dayPercentages;
    int hoursPastMidnight = 0;
    // Another mode's raw value; the row's mode when negative.
    int otherMode = -1;
};

// One label's tally at a moment. Its bar is correct divided by asked, so 3 of 4 draws 0.75.
struct Progress {
    int daysAgo;
    QString label;
    qint64 correct;
    qint64 asked;
    int hoursPastMidnight = 0;
};

// Reads every bar's value in point order, so a whole graph compares against one list.
QList<double> shownValues(const BarGraphView& graph)
{
    QList<double> values;
    for (int point = 0; point < graph.pointCount(); ++point)
        values.append(graph.value(point));
    return values;
}

// Widens the expected floats so QCOMPARE compares two lists of one element type.
QList<double> asDoubles(const QList<float>& values)
{
    QList<double> result;
    for (float value : values)
        result.append(value);
    return result;
}

}

// Registered so the data-driven rows can carry these types through QFETCH.
Q_DECLARE_METATYPE(QList<Mastery>)
Q_DECLARE_METATYPE(QList<Progress>)
Q_DECLARE_METATYPE(TrainingMode)

class StatsTableViewCellTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets an empty data directory; cleanup drops it before the next init makes
        // another.
        data_ = std::make_unique<TemporaryDataDirectory>();
        settings_.reset();
        // Sharps, so that the solvane labels read "C♯".
        settings_.defaults().set(QStringLiteral("displayMode"), 0);
        // Fades and motion advance only through Scheduler::main().advance, so the timings checked
        // below are exact.
        Scheduler::main().useVirtualClock();
        lines_.clear();
        // Every console line the cell writes lands in lines_, which the notification test compares
        // exactly.
        Console::setSink([this](const QString& line) { lines_.append(line); });
    }
    void cleanup()
    {
        // Detached so no output after the test reaches lines_.
        Console::setSink({});
        data_.reset();
    }

    void barsForAKnownHistory_data()
    {
        QTest::addColumn<TrainingMode>("mode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<Mastery>>("masteries");
        QTest::addColumn<QList<Progress>>("progress");
        QTest::addColumn<QList<float>>("expected");

        // Install day is today: the first bar is the earliest mastery's day.
        QTest::newRow("mastery carries forward to the next record")
            << TrainingMode(TrainingMode::solvane) << StatsTableViewCell::overallMastery
            << QList<Mastery> { { 3, { 1, 1, 0, 0 } }, { 6, { 1, 0, 0, 0 } } } << QList<Progress> {}
            << QList<float> { 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f };
        // In the row above, the record from 6 days ago (mean 0.25) fills days 6 to 4. The record
        // from 3 days ago (mean 0.5) takes over from day 3 through today, seven bars in all.
        QList<float> thirtyDays(30, 0.0f);
        thirtyDays[0] = thirtyDays[7] = thirtyDays[29] = 1.0f;
        // Three full days out of thirty average to 3 / 30 = 0.1, on a single bar because the
        // record is today's.
        QTest::newRow("mean of thirty days of which three are full")
            << TrainingMode(TrainingMode::intervals) << StatsTableViewCell::overallMastery
            << QList<Mastery> { { 0, thirtyDays } } << QList<Progress> {} << QList<float> { 0.1f };
        // A solvane record in the chords row neither raises a bar nor adds days, so only today's
        // bar remains, at zero.
        QTest::newRow("another mode's mastery counts for nothing")
            << TrainingMode(TrainingMode::chords) << StatsTableViewCell::overallMastery
            << QList<Mastery> { { 4, { 1, 1 }, 0, TrainingMode::solvane } } << QList<Progress> {}
            << QList<float> { 0.0f };
        // Mastery four days ago gives five bars. C♯'s 3 of 4 two days ago fills index 2 with 0.75,
        // D's tally is left out, and progress does not carry forward to later days.
        QTest::newRow("a label shows its own days only")
            << TrainingMode(TrainingMode::solvane) << QStringLiteral("C♯") << QList<Mastery> { { 4, { 0.5f } } }
            << QList<Progress> { { 2, QStringLiteral("C♯"), 3, 4 }, { 3, QStringLiteral("D"), 4, 4 } }
            << QList<float> { 0, 0, 0.75f, 0, 0 };
        // Labels match as text: Do♯ and D♭ are skipped, so only C♯'s 1 of 4 a day ago shows, at
        // index 2 of four bars.
        QTest::newRow("a label in another naming style stays apart")
            << TrainingMode(TrainingMode::solvane) << QStringLiteral("C♯") << QList<Mastery> { { 3, { 0.5f } } }
            << QList<Progress> { { 1, QStringLiteral("C♯"), 1, 4 }, { 2, QStringLiteral("Do♯"), 2, 2 },
                   { 1, QStringLiteral("D♭"), 2, 2 } }
            << QList<float> { 0, 0, 0.25f, 0 };
        // The full record lands 3 hours into day 2, so day 2's bar keeps the earlier 0.25 and 1
        // starts from day 1.
        QTest::newRow("records off the start of a day")
            << TrainingMode(TrainingMode::intervals) << StatsTableViewCell::overallMastery
            << QList<Mastery> { { 4, { 1, 0, 0, 0 } }, { 2, { 1, 1, 1, 1 }, 3 } } << QList<Progress> {}
            << QList<float> { 0.25f, 0.25f, 0.25f, 1, 1 };
        // m3's 1 of 2 five hours into day 1 leaves that bar at 0, while today's 1 of 1 at midnight
        // gives 1.
        QTest::newRow("progress off the start of a day counts for no day")
            << TrainingMode(TrainingMode::intervals) << QStringLiteral("m3") << QList<Mastery> { { 2, { 1 } } }
            << QList<Progress> { { 1, QStringLiteral("m3"), 1, 2, 5 }, { 0, QStringLiteral("m3"), 1, 1 } }
            << QList<float> { 0, 0, 1 };
    }
    void barsForAKnownHistory()
    {
        QFETCH(TrainingMode, mode);
        QFETCH(QString, shown);
        QFETCH(QList<Mastery>, masteries);
        QFETCH(QList<Progress>, progress);
        QFETCH(QList<float>, expected);
        for (const Mastery& mastery : masteries) {
            // A negative otherMode files the record under the row's own mode; otherwise it goes
            // under the mode with that raw value.
            StatsHistory::addMastery(mastery.otherMode < 0 ? mode : *TrainingMode::fromRawValue(mastery.otherMode),
                mastery.dayPercentages, day(mastery.daysAgo).addSecs(3600 * mastery.hoursPastMidnight));
        }
        for (const Progress& p : progress)
            StatsHistory::addProgress(day(p.daysAgo).addSecs(3600 * p.hoursPastMidnight), p.label, p.correct, p.asked);

        StatsTableViewCell cell;
        cell.setTrainingMode(mode);
        // Index 0 selects overall mastery; a label's index is its place in answerNames plus one.
        cell.takeGraphDataType(
            shown == StatsTableViewCell::overallMastery ? 0 : int(mode.answerNames().indexOf(shown)) + 1);
        QCOMPARE(cell.graphDataType(), shown);
        // Every test calls reloadGraph and then configure before reading the graph.
        cell.reloadGraph();
        cell.configure();

        QCOMPARE(shownValues(*cell.graph()), asDoubles(expected));
        QCOMPARE(cell.dates().size(), expected.size());
        // One date per bar, from the earliest day, n - 1 days ago, up to today.
        QCOMPARE(cell.dates().first(), day(int(expected.size()) - 1));
        QCOMPARE(cell.dates().last(), day(0));
    }

    void pointLabelsAreShortDates()
    {
        // One point, today, so any index resolves to today's date in the locale's short
        // month-and-day form.
        StatsHistory::addMastery(TrainingMode::solvane, { 1 }, day(0));
        StatsTableViewCell cell;
        cell.reloadGraph();
        cell.configure();
        QCOMPARE(cell.graph()->pointCount(), 1);
        const QString today = QLocale().toString(QDate::currentDate(), QStringLiteral("MMM d"));
        QCOMPARE(cell.label(*cell.graph(), 0), today);
        // Index 5 lies past the only point and still yields today's label.
        QCOMPARE(cell.label(*cell.graph(), 5), today);
    }

    void emptyStateStandsInForAGraphWithNothingToDraw()
    {
        // Progress but no mastery, so the overall mastery graph shown first has nothing to draw.
        StatsHistory::addProgress(day(0), QStringLiteral("E"), 1, 2);
        StatsTableViewCell cell;
        cell.show();
        cell.reloadGraph();
        // A zero-length animation applies the empty state at once, so alpha reads final values.
        View::animate(0, [&] { cell.updateEmptyState(); });
        cell.configure();
        QVERIFY(cell.noData());
        QCOMPARE(View::alpha(cell.graph()), 0.0);
        QCOMPARE(View::alpha(cell.emptyStateLabel()), 0.6);
        QCOMPARE(View::alpha(cell.emptyStateImageView()), 0.6);
        // Without mastery the days still run from the install day to today.
        QCOMPARE(cell.dates(), QList<QDateTime> { day(0) });

        // Switching to E's series, which has data, starts a fade: partway after 0.15 s and
        // finished by 0.35 s.
        cell.selectGraphDataType(int(TrainingMode(TrainingMode::solvane).answerNames().indexOf("E")) + 1);
        QVERIFY(!cell.noData());
        Scheduler::main().advance(0.15);
        QVERIFY(View::presentationAlpha(cell.graph()) > 0.0);
        QVERIFY(View::presentationAlpha(cell.graph()) < 1.0);
        Scheduler::main().advance(0.2);
        QCOMPARE(View::presentationAlpha(cell.graph()), 1.0);
        QCOMPARE(View::presentationAlpha(cell.emptyStateLabel()), 0.0);
        QCOMPARE(View::presentationAlpha(cell.emptyStateImageView()), 0.0);
        // E's 1 of 2 today.
        QCOMPARE(cell.graph()->value(0), 0.5);
    }

    void notificationsReloadOnlyTheGraphTheyConcern_data()
    {
        // Each row names the shown series, the posted notification and its object, and the one
        // console line expected, or an empty string when no reload may happen.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<QString>("line");

        const QString progress = NotificationName::questionProgressUpdated;
        const QString mastery = NotificationName::overallMasteryUpdated;
        const QString sharp = QStringLiteral("C♯");
        const QString overall = StatsTableViewCell::overallMastery;
        QTest::newRow("progress of the shown label")
            << sharp << progress << QVariant(sharp) << QStringLiteral("reloading progress for question: C♯");
        QTest::newRow("progress of another label") << sharp << progress << QVariant(QStringLiteral("D")) << QString();
        QTest::newRow("progress of the same pitch in another style")
            << sharp << progress << QVariant(QStringLiteral("D♭")) << QString();
        QTest::newRow("progress without a label") << sharp << progress << QVariant() << QString();
        QTest::newRow("progress with an object that is no text") << sharp << progress << QVariant(42) << QString();
        QTest::newRow("progress while mastery is shown") << overall << progress << QVariant(sharp) << QString();
        QTest::newRow("mastery while mastery is shown")
            << overall << mastery << QVariant() << QStringLiteral("reloading overall mastery");
        QTest::newRow("mastery while a label is shown") << sharp << mastery << QVariant() << QString();
    }
    void notificationsReloadOnlyTheGraphTheyConcern()
    {
        QFETCH(QString, shown);
        QFETCH(QString, name);
        QFETCH(QVariant, object);
        QFETCH(QString, line);
        StatsTableViewCell cell;
        cell.takeGraphDataType(shown == StatsTableViewCell::overallMastery
                ? 0
                : int(TrainingMode(TrainingMode::solvane).answerNames().indexOf(shown)) + 1);
        // No records exist yet, so the cell starts empty whatever it shows.
        cell.reloadGraph();
        View::animate(0, [&] { cell.updateEmptyState(); });
        cell.configure();
        QVERIFY(cell.noData());
        QCOMPARE(cell.graph()->value(0), 0.0);

        // New data for both graphs, announced by one notification.
        StatsHistory::addProgress(day(0), QStringLiteral("C♯"), 3, 4);
        StatsHistory::addMastery(TrainingMode::solvane, { 1, 0 }, day(0));
        // Nothing between the writes and the checks but this post can make the cell reload.
        NotificationCenter::defaultCenter().post(name, object);

        const bool reloaded = !line.isEmpty();
        QCOMPARE(cell.noData(), !reloaded);
        // A reload shows today's value: 0.5 for the mastery mean of { 1, 0 }, 0.75 for C♯'s 3 of
        // 4.
        QCOMPARE(cell.graph()->value(0), reloaded ? (shown == StatsTableViewCell::overallMastery ? 0.5 : 0.75) : 0.0);
        // Exactly one line on a reload and none otherwise, so reloading the wrong graph, or both,
        // fails the row.
        QCOMPARE(lines_, reloaded ? QStringList { line } : QStringList {});
    }

    void cellsOfOtherRowsFollowOnlyTheirOwnMode()
    {
        StatsTableViewCell solvane;
        StatsTableViewCell chords;
        chords.setTrainingMode(TrainingMode::chords);
        for (StatsTableViewCell* cell : { &solvane, &chords }) {
            cell->reloadGraph();
            cell->configure();
        }
        // Only the chords mode gets a record, so the cell left on its default mode must stay empty
        // after the same notification.
        StatsHistory::addMastery(TrainingMode::chords, { 0.5f }, day(0));
        NotificationCenter::defaultCenter().post(NotificationName::overallMasteryUpdated);
        QVERIFY(solvane.noData());
        QVERIFY(!chords.noData());
        QCOMPARE(chords.graph()->value(0), 0.5);
    }

private:
    TemporarySettings settings_;
    // Created in init and released in cleanup, so records never carry from one test to the next.
    std::unique_ptr<TemporaryDataDirectory> data_;
    // Console lines gathered since init.
    QStringList lines_;
};

QTEST_MAIN(StatsTableViewCellTest)
#include "StatsTableViewCellTest.moc"
