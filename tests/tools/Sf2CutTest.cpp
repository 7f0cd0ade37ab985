/*
 * Runs the built sf2cut tool as a child process and judges its exit code, output streams and the
 * files left behind. Bad inputs are made by damaging a good fixture file in one place at a time.
 * Each must end with a nonzero exit, exactly one "sf2cut: " error line naming the input, and no
 * new file. A failed run must leave an earlier output untouched, and a renumbered extraction must
 * list as that one preset.
 */
#include "SoundFont.h"
#include "SoundFontFixture.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray bytesOf(const sf2::SoundFont& font)
{
    auto bytes = sf2::serializeRaw(sf2::toRaw(font));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Writes the low `width` bytes of `value` little-endian from `at`: 900 with width 2 becomes 0x84,
// 0x03.
void putLe(QByteArray& bytes, qsizetype at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Offset of the first record of a hydra chunk.
qsizetype recordsOf(const QByteArray& bytes, const char* id) { return bytes.indexOf(id) + 8; }

// recordsOf skips the four-letter id and four-byte size at the id's first occurrence. Offset -4
// therefore lands on the chunk's size field, and 0 on its first record.
QByteArray patched(QByteArray bytes, const char* chunk, qsizetype offset, uint32_t value, int width)
{
    putLe(bytes, recordsOf(bytes, chunk) + offset, value, width);
    return bytes;
}

struct Run {
    int exitCode = -1;
    // These defaults are returned when waiting fails, so a test comparing the status with
    // NormalExit fails.
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString err;
    QString out;
};

Run sf2cut(const QStringList& arguments)
{
    QProcess process;
    process.start(SF2CUT_PATH, arguments);
    Run run;
    if (!process.waitForFinished(-1))
        return run;
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

}

class Sf2CutTest final : public QObject {
    Q_OBJECT

private slots:
    void badInputLeavesNoOutput_data();
    void badInputLeavesNoOutput();
    void failureKeepsAnExistingOutput();
    void extractsAndRenumbers();
};

void Sf2CutTest::badInputLeavesNoOutput_data()
{
    QTest::addColumn<bool>("inputExists");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("preset");
    QTest::addColumn<QString>("error");

    const auto fixture = fixtureFont();
    const auto good = bytesOf(fixture);
    const auto presets = static_cast<qsizetype>(fixture.presets.size());
    const auto lastPreset = QString::fromStdString(fixture.presets.back().name);
    const auto instruments = QString::number(fixture.instruments.size());
    const QStringList first { "0", "5" };
    // Each "IN" in an expected message is replaced by the input's path before matching.
    QTest::newRow("missing file") << false << QByteArray() << first << "IN: cannot open: No such file or directory";
    QTest::newRow("empty file") << true << QByteArray() << first << "IN: truncated file";
    QTest::newRow("not RIFF") << true << QByteArray(good).replace(0, 4, "RIFX") << first << "IN: not a RIFF file";
    QTest::newRow("RIFF but not a SoundFont")
        << true << QByteArray(good).replace(8, 4, "WAVE") << first << "IN: not a SoundFont 2 file: RIFF form is 'WAVE'";
    QTest::newRow("cut inside the header") << true << good.left(10) << first << "IN: truncated file";
    QTest::newRow("cut inside the sample data")
        << true << good.left(good.indexOf("smpl") + 20) << first << "IN: truncated file";
    QTest::newRow("cut inside the hydra") << true << good.left(good.size() - 30) << first << "IN: truncated file";
    // 0x7fffffff written over the pbag size makes the chunk claim more bytes than its enclosing
    // list holds.
    QTest::newRow("chunk larger than its list")
        << true << patched(good, "pbag", -4, 0x7fffffff, 4) << first << "IN: truncated file: chunk 'pbag'";
    // Preset header records are 38 bytes each, the terminal one included. One byte short of
    // presets + 1 of them, 189 for the fixture's 4, is not a whole number of records.
    QTest::newRow("preset chunk of a wrong size")
        << true << patched(good, "phdr", -4, static_cast<uint32_t>((presets + 1) * 38 - 1), 4) << first
        << "IN: corrupt 'phdr' chunk: size";
    // The record at index `presets` is the terminal one. Its bag index sits 24 bytes in, after the
    // 20-byte name and two 2-byte fields, and is set here to 900.
    QTest::newRow("terminal preset past the bags") << true << patched(good, "phdr", presets * 38 + 24, 900, 2) << first
                                                   << "IN: corrupt preset '" + lastPreset + "': bag indices";
    // Generator records are 4 bytes with the amount in the second half, so this sets the third
    // record's amount to 40, far past the fixture's 5 instruments.
    QTest::newRow("preset refers to a missing instrument")
        << true << patched(good, "pgen", 2 * 4 + 2, 40, 2) << first
        << "IN: corrupt file: preset 'Layered' refers to instrument 40 of " + instruments;
    // Sample headers start with a 20-byte name followed by the 4-byte start and end, so this sets
    // the first sample's end to 2^30.
    QTest::newRow("sample past the sample data")
        << true << patched(good, "shdr", 20 + 4, 1u << 30, 4) << first << "IN: corrupt sample 'mono A': points";
    QTest::newRow("preset not found") << true << good << QStringList { "0", "6" }
                                      << "IN: no preset at bank 0, program 6";
    // The last two rows fail on the arguments alone, so their messages carry no input path.
    QTest::newRow("program out of range")
        << true << good << QStringList { "0", "128" } << "program 128 is out of range";
    QTest::newRow("bank not a number") << true << good << QStringList { "x", "0" } << "bank 'x' is not a number";
}

void Sf2CutTest::badInputLeavesNoOutput()
{
    QFETCH(bool, inputExists);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, preset);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto in = dir.filePath("in.sf2");
    auto out = dir.filePath("out.sf2");
    if (inputExists) {
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(input);
    }

    auto run = sf2cut(QStringList { "extract", in } + preset + QStringList { out });
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY(run.exitCode != 0);
    // Only the first line is matched against the message, and the newline count then requires
    // stderr to hold that one line and nothing more.
    auto firstLine = run.err.section('\n', 0, 0);
    QVERIFY2(
        firstLine.startsWith("sf2cut: ") && firstLine.contains(QString(error).replace("IN", in)), qPrintable(run.err));
    QCOMPARE(run.err.count('\n'), 1);
    // Hidden files are listed too, so a temporary file left behind fails this comparison as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        inputExists ? QStringList { "in.sf2" } : QStringList {});
}

void Sf2CutTest::failureKeepsAnExistingOutput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto in = dir.filePath("in.sf2");
    auto out = dir.filePath("out.sf2");
    QFile inFile(in);
    QVERIFY(inFile.open(QIODevice::WriteOnly));
    inFile.write(bytesOf(fixtureFont()).chopped(100));
    inFile.close();
    QFile outFile(out);
    QVERIFY(outFile.open(QIODevice::WriteOnly));
    outFile.write("earlier font");
    outFile.close();

    auto run = sf2cut({ "extract", in, "0", "5", out });
    QVERIFY(run.exitCode != 0);
    QVERIFY(outFile.open(QIODevice::ReadOnly));
    QCOMPARE(outFile.readAll(), QByteArray("earlier font"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList { "in.sf2", "out.sf2" }));

    // An output inside a folder that does not exist must fail at creating the temporary file.
    auto intoMissingFolder = sf2cut({ "sine", dir.filePath("no/such/folder/sine.sf2") });
    QVERIFY(intoMissingFolder.exitCode != 0);
    QVERIFY2(
        intoMissingFolder.err.contains("sine.sf2: cannot create a temporary file"), qPrintable(intoMissingFolder.err));
}

void Sf2CutTest::extractsAndRenumbers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto in = dir.filePath("in.sf2");
    QFile inFile(in);
    QVERIFY(inFile.open(QIODevice::WriteOnly));
    inFile.write(bytesOf(fixtureFont()));
    inFile.close();

    auto out = dir.filePath("out.sf2");
    // The extracted preset moves from bank 0, program 5 to bank 0, program 3.
    auto cut = sf2cut({ "extract", in, "0", "5", out, "--as-bank", "0", "--as-program", "3" });
    QCOMPARE(cut.exitCode, 0);
    QCOMPARE(cut.err, QString());
    auto listed = sf2cut({ "list", out });
    QCOMPARE(listed.exitCode, 0);
    // list prints one line per preset: bank, program and name, separated by tabs.
    QCOMPARE(listed.out, QString("0\t3\tLayered\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList { "in.sf2", "out.sf2" }));
}

QTEST_GUILESS_MAIN(Sf2CutTest)
#include "Sf2CutTest.moc"
