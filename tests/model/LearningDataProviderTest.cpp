/*
 * Tests the curriculum parser and loader: parse() turns text into days of questions or an error
 * with line and token, and days() loads the shipped curriculum for a training mode. describe()
 * flattens days into strings that rows compare. Load failures end the process, so probe() reruns
 * this test binary as a child with --load and VELK_BUNDLE_DIR pointing at a temporary bundle, and
 * main() answers that flag by loading one curriculum and printing its day count instead of running
 * the tests. The child's exit code, stderr and stdout are then checked.
 */
#include "model/LearningDataProvider.h"
#include "HangGuard.h"
#include "TemporarySettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One line per day: each question's answer name and, for notes, its pitch; roots as "random".
QStringList describe(const QList<LearningDay>& days)
{
    // Each line reads "number|timeToAnswer|numQuestions|items"; e.g. C, E, G parsed as notes give
    // "1|15|25|C4 E4 G4".
    QStringList lines;
    for (const LearningDay& day : days) {
        QStringList items;
        for (const QuestionPtr& question : day.possibleQuestions) {
            if (auto* note = dynamic_cast<SolvaneQuestion*>(question.get())) {
                // Note items use the sharp name plus octave, marked "+ref" when a reference pitch
                // is set.
                items << note->pitch.note.sharpName() + QString::number(note->pitch.octave)
                        + (note->referencePitch.note == Note::none ? "" : "+ref");
            } else if (auto* rooted = dynamic_cast<RootQuestion*>(question.get())) {
                // A root question reads "@random4" only if it is flagged random and its root is
                // still the undrawn Note::none in octave 4; any other root reads "@fixed".
                items << question->answerName()
                        + (rooted->randomRoot && rooted->root == Pitch { Note::none, 4 } ? "@random4" : "@fixed");
            }
        }
        lines << QString("%1|%2|%3|%4").arg(day.number).arg(day.timeToAnswer).arg(day.numQuestions).arg(items.join(' '));
    }
    return lines;
}

// Outcome of one child run; exitCode is -1 when the child did not exit normally.
struct ProbeResult {
    int exitCode;
    QString errors;
    QString output;
};

// Loads a curriculum in a child process, as the program would, from a bundle holding `content`.
ProbeResult probe(const QString& resource, const QByteArray* content)
{
    // The temporary directory lives until this function returns, after the child has been waited
    // for.
    QTemporaryDir bundle;
    // With null content no file is written, so the child meets a missing curriculum.
    if (content) {
        // The QFile closes at the end of this block, flushing the bytes before the child starts.
        QFile file(bundle.filePath(resource + ".txt"));
        file.open(QIODevice::WriteOnly);
        file.write(*content);
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELK_BUNDLE_DIR", bundle.path());
    process.setProcessEnvironment(environment);
    // The child is this same executable; main() sees "--load" and loads the named resource.
    process.start(QCoreApplication::applicationFilePath(), { "--load", resource });
    process.waitForFinished(hangGuardMilliseconds);
    // A crash maps to -1, which the failure tests' check for a positive code rejects.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardError()), QString::fromUtf8(process.readAllStandardOutput()) };
}

}

class LearningDataProviderTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    void parse_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("days");
        // Mode 0 is notes, 1 intervals, 2 chords; parsed days number from 1 and carry 15 and 25,
        // and notes land in octave 4 with no reference.
        QTest::newRow("notes by letter") << 0 << "C E G" << QStringList { "1|15|25|C4 E4 G4" };
        QTest::newRow("notes by solfege") << 0 << "Do Mi Sol" << QStringList { "1|15|25|C4 E4 G4" };
        QTest::newRow("styles mixed") << 0 << "C Mi G" << QStringList { "1|15|25|C4 E4 G4" };
        // Sharp and flat names in letter and solfege styles all resolve to one note, shown by its
        // sharp name.
        QTest::newRow("accidentals of every style")
            << 0 << "F♯ G♭ Fa♯ Sol♭" << QStringList { "1|15|25|F♯4 F♯4 F♯4 F♯4" };
        // Leading and trailing spaces and tabs are trimmed, and roots stay undrawn.
        QTest::newRow("intervals trimmed") << 1 << "  M3 P5\t" << QStringList { "1|15|25|M3@random4 P5@random4" };
        QTest::newRow("chords, blank line skipped")
            << 2 << "maj min\n\naug dim" << QStringList { "1|15|25|maj@random4 min@random4", "2|15|25|aug@random4 dim@random4" };
        QTest::newRow("carriage return line feed")
            << 2 << "maj min\r\n\r\naug dim\r\n" << QStringList { "1|15|25|maj@random4 min@random4", "2|15|25|aug@random4 dim@random4" };
        // Lone CR, CRLF and the Unicode separators below all end a line; empty lines and a final
        // break add no day.
        QTest::newRow("lone carriage returns") << 2 << "maj\rmin\r" << QStringList { "1|15|25|maj@random4", "2|15|25|min@random4" };
        QTest::newRow("other line separators")
            << 2 << QString("maj\u2028min\u0085aug\u000Bdim\u000Cdim7\u2029")
            << QStringList { "1|15|25|maj@random4", "2|15|25|min@random4", "3|15|25|aug@random4", "4|15|25|dim@random4", "5|15|25|dim7@random4" };
        QTest::newRow("final line break adds no day") << 1 << "O\n" << QStringList { "1|15|25|O@random4" };
        // Duplicates are kept, so the day holds two m2 questions.
        QTest::newRow("duplicate token doubles the question")
            << 1 << "m2 m2 O" << QStringList { "1|15|25|m2@random4 m2@random4 O@random4" };
        // Empty text is not an error and yields no days.
        QTest::newRow("empty file") << 0 << "" << QStringList {};
        QTest::newRow("tab separates tokens") << 2 << "maj\tmin" << QStringList { "1|15|25|maj@random4 min@random4" };
        // Tabs and no-break spaces split tokens like plain spaces, but two separators in a row are
        // an error (see the fault rows).
        QTest::newRow("no-break space separates tokens") << 2 << QString("maj\u00A0min") << QStringList { "1|15|25|maj@random4 min@random4" };
    }

    void parse()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QStringList, days);
        // fromRawValue is dereferenced without a check, so modes must be 0 to 2.
        const auto result = LearningDataProvider::parse(text, *TrainingMode::fromRawValue(mode));
        QVERIFY(!result.error);
        QCOMPARE(describe(result.days), days);
    }

    void faultsAreFoundWithLineAndToken_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("token");
        // Two separators in a row make an empty token, reported as an empty string; lines count
        // from 1.
        QTest::newRow("two spaces in a row") << 2 << "maj\nmaj  min" << 2 << "";
        QTest::newRow("line of three spaces") << 1 << "M3\r\nP5\r\n   \r\n" << 3 << "";
        QTest::newRow("unknown note") << 0 << "C D\nE H" << 2 << "H";
        // Only the musical sharp sign is read, never "#".
        QTest::newRow("ASCII sharp") << 0 << "C#" << 1 << "C#";
        QTest::newRow("chord code in the interval file") << 1 << "M3\nmaj" << 2 << "maj";
        QTest::newRow("full interval name") << 1 << "Octave" << 1 << "Octave";
        QTest::newRow("capitalised chord code") << 2 << "Maj" << 1 << "Maj";
    }

    void faultsAreFoundWithLineAndToken()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, token);
        const auto result = LearningDataProvider::parse(text, *TrainingMode::fromRawValue(mode));
        QVERIFY(result.error);
        // Any fault discards every day, not just the bad line.
        QVERIFY(result.days.isEmpty());
        QCOMPARE(result.error->line, line);
        QCOMPARE(result.error->token, token);
    }

    void eachCallBuildsItsOwnQuestions()
    {
        const auto first = LearningDataProvider::intervalDays();
        const auto second = LearningDataProvider::intervalDays();
        // Compares pointers: two calls must not share question objects, so a root drawn on one
        // call's questions cannot show up in another's.
        QVERIFY(first.first().possibleQuestions.first() != second.first().possibleQuestions.first());
    }

    void shippedCurriculaLeadFromTwoItemsToTheFullSet_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("fullSet");
        // fullSet is the count of distinct answer names expected on the last day: 12 notes, 12
        // intervals, 9 chords.
        QTest::newRow("notes") << 0 << 12;
        QTest::newRow("intervals") << 1 << 12;
        QTest::newRow("chords") << 2 << 9;
    }

    void shippedCurriculaLeadFromTwoItemsToTheFullSet()
    {
        QFETCH(int, mode);
        QFETCH(int, fullSet);
        const auto days = LearningDataProvider::days(*TrainingMode::fromRawValue(mode));
        // Shipped curricula are expected to run 20 to 40 days.
        QVERIFY(days.size() >= 20 && days.size() <= 40);
        auto distinct = [](const LearningDay& day) {
            QSet<QString> names;
            for (const QuestionPtr& question : day.possibleQuestions)
                names << question->answerName();
            return names;
        };
        QCOMPARE(distinct(days.first()).size(), 2);
        QCOMPARE(distinct(days.last()).size(), fullSet);
        QSet<QString> seen;
        for (const LearningDay& day : days) {
            // Each day must report the requested mode, which a day takes from its first question.
            QCOMPARE(day.trainingMode().rawValue(), mode);
            const QSet<QString> names = distinct(day);
            // No day springs more than two new items on the learner.
            QVERIFY2((names - seen).size() <= 2, qPrintable(QString("day %1").arg(day.number)));
            seen |= names;
        }
    }

    void badFilesStopTheProgramNamingFileLineAndToken()
    {
        const QByteArray content = "C E\nC  G\n";
        const ProbeResult result = probe("solvane_days", &content);
        QVERIFY(result.exitCode > 0);
        QVERIFY2(result.errors.contains("solvane_days.txt:2"), qPrintable(result.errors));
        QVERIFY(result.output.isEmpty());
    }

    void unknownTokenStopsTheProgram()
    {
        const QByteArray content = "maj min\nmaj sus4\n";
        const ProbeResult result = probe("chord_days", &content);
        QVERIFY(result.exitCode > 0);
        // The unknown token must appear quoted in the message as well as the file and line.
        QVERIFY2(result.errors.contains("chord_days.txt:2") && result.errors.contains("\"sus4\""), qPrintable(result.errors));
    }

    void missingFileStopsTheProgram()
    {
        // No file is written, so the child must fail and name the file it looked for.
        const ProbeResult result = probe("interval_days", nullptr);
        QVERIFY(result.exitCode > 0);
        QVERIFY2(result.errors.contains("interval_days.txt"), qPrintable(result.errors));
    }

    void textThatIsNotUtf8StopsTheProgram()
    {
        const QByteArray content = "maj \xff\xfe\x80 min\n";
        const ProbeResult result = probe("chord_days", &content);
        QVERIFY(result.exitCode > 0);
        QVERIFY(result.output.isEmpty());
    }

    void goodFileLoadsInTheChild()
    {
        // Bytes before "maj" and CRLF breaks must still load, giving 2 days.
        const QByteArray content = "\xEF\xBB\xBFmaj min\r\naug\r\n";
        const ProbeResult result = probe("chord_days", &content);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.output.trimmed(), QString("2"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Only the exact form "program --load name" runs the loader; any other arguments run the
    // tests.
    if (arguments.size() == 3 && arguments.at(1) == "--load") {
        // Any name other than the two checked falls to chords.
        const auto mode = arguments.at(2) == "solvane_days" ? TrainingMode::solvane
            : arguments.at(2) == "interval_days"           ? TrainingMode::intervals
                                                           : TrainingMode::chords;
        // Reaching this print means loading succeeded; the failure tests expect days() itself to
        // end the child with a nonzero code.
        std::printf("%d\n", int(LearningDataProvider::days(mode).size()));
        return 0;
    }
    LearningDataProviderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LearningDataProviderTest.moc"
