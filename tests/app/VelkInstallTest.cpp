/*
 * Installs the build once into the temporary prefix with cmake --install and checks what it puts
 * there: the program, a copy of the bundle under share/velk, a desktop entry and an icon in each
 * size of the hicolor theme. It then starts the installed program with VELK_BUNDLE_DIR removed and
 * the offscreen platform, asking for a screenshot, which needs the bundle's resources. That start
 * is tried from the prefix, through a symbolic link and after moving a whole second install, and
 * once more with the bundle deleted, where the program must say so. Every child process goes
 * through execute, which turns a timeout or a crash into exit code -1.
 */
#include "HangGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Installs the build into a scratch prefix as `cmake --install` does for a user, then looks at what
// a Linux desktop finds there and starts the installed program, which must find its bundle on its
// own (no VELK_BUNDLE_DIR).
class VelkInstallTest final : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // A timeout gives -1 and a note in err naming the program; a crash gives -1 but keeps what was
    // printed.
    static Run execute(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(hangGuardMilliseconds))
            return { -1, {}, QStringLiteral("%1 did not finish").arg(program) };
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError()) };
    }

    // On failure cmake's output goes to the test log as a warning, so the reason is seen.
    static bool install(const QString& prefix)
    {
        const Run run = execute(QStringLiteral(CMAKE_COMMAND),
            { QStringLiteral("--install"), QStringLiteral(VELK_BUILD_DIR), QStringLiteral("--prefix"), prefix },
            QProcessEnvironment::systemEnvironment());
        if (run.exitCode != 0)
            qWarning("%s", qPrintable(run.out + run.err));
        return run.exitCode == 0;
    }

    // Without VELK_BUNDLE_DIR the program must find its bundle from where it is installed; the
    // config and data folders are removed when this returns, after the child has finished.
    static Run startInstalled(const QString& program)
    {
        QTemporaryDir config;
        QTemporaryDir data;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("VELK_BUNDLE_DIR"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), config.path());
        environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
        // A picture of the window needs the resources: the fonts, the images and the curriculum.
        return execute(program, { QStringLiteral("--screenshot"), data.filePath(QStringLiteral("window.png")) },
            environment);
    }

    // Paths relative to folder, sorted, so two trees compare as lists whatever order the iterator
    // gives; only files are listed, so empty subfolders do not count.
    static QStringList filesBelow(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // The entries of the [Desktop Entry] group.
    static QHash<QString, QString> desktopEntry(const QString& file)
    {
        // A file that cannot be opened gives an empty hash, so every value compared then reads as
        // an empty string.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QHash<QString, QString> entries;
        bool inGroup = false;
        for (const QByteArray& raw : in.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Each group header switches the state, so only lines under [Desktop Entry] are kept,
            // and lines starting with # are skipped.
            if (line.startsWith(QLatin1Char('[')))
                inGroup = line == QLatin1String("[Desktop Entry]");
            else if (inGroup && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
                entries.insert(
                    line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
        }
        return entries;
    }

    QTemporaryDir prefix_;

private slots:
    // Every other test reads from this install; QtTest skips the rest if it fails.
    void initTestCase() { QVERIFY(install(prefix_.path())); }

    void putsTheProgramAndItsBundleInThePrefix()
    {
        const QFileInfo program(prefix_.filePath(QStringLiteral("bin/velk")));
        QVERIFY(program.isFile());
        QVERIFY(program.isExecutable());
        const QStringList bundle = filesBelow(QStringLiteral(VELK_BUNDLE_DIR));
        QVERIFY(bundle.contains(QStringLiteral("piano.sf2")));
        // The bundle must hold piano.sf2, and share/velk must hold the same relative file list as
        // the build's bundle; file contents are not compared.
        QCOMPARE(filesBelow(prefix_.filePath(QStringLiteral("share/velk"))), bundle);
    }

    void putsADesktopEntryThatLaunchesTheProgram()
    {
        const QString file = prefix_.filePath(QStringLiteral("share/applications/velk.desktop"));
        const QHash<QString, QString> entry = desktopEntry(file);
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("velk"));
        // Only the first word of Exec is compared, so arguments after it are allowed.
        QCOMPARE(entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0), QStringLiteral("velk"));
        QVERIFY(QFileInfo(prefix_.filePath(QStringLiteral("bin/velk"))).isExecutable());
        QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("velk"));
        QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        // A main category, so that the entry lands in a menu section rather than "Other".
        QVERIFY(
            entry.value(QStringLiteral("Categories")).split(QLatin1Char(';')).contains(QStringLiteral("Education")));
        // When desktop-file-validate is not on the PATH this check is skipped; when present it
        // must accept the file and print nothing.
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty()) {
            const Run run = execute(validator, { file }, QProcessEnvironment::systemEnvironment());
            QVERIFY2(run.exitCode == 0 && run.out.trimmed().isEmpty(), qPrintable(run.out + run.err));
        }
    }

    void putsTheIconInEverySizeOfTheIconTheme_data()
    {
        QTest::addColumn<int>("pixels");
        // Row names read like "16x16".
        for (int pixels : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
            QTest::addRow("%dx%d", pixels, pixels) << pixels;
    }
    void putsTheIconInEverySizeOfTheIconTheme()
    {
        QFETCH(int, pixels);
        const QString file = prefix_.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/velk.png").arg(pixels));
        QImageReader reader(file);
        const QImage icon = reader.read();
        QVERIFY2(!icon.isNull(), qPrintable(file + QLatin1String(": ") + reader.errorString()));
        QCOMPARE(icon.size(), QSize(pixels, pixels));
        // A drawn icon on a clear ground: transparent corners, an opaque middle.
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(icon.pixelColor(pixels / 2, pixels / 2).alpha(), 255);
    }

    void installedProgramRunsFromThere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("from the prefix") << QStringLiteral("prefix");
        QTest::newRow("through a link in another folder on the PATH") << QStringLiteral("link");
        QTest::newRow("after the whole prefix moved") << QStringLiteral("moved");
    }
    void installedProgramRunsFromThere()
    {
        QFETCH(QString, how);
        QTemporaryDir scratch;
        // Three ways in: the program in the prefix, a symbolic link to it in another bin folder,
        // and a second install whose prefix is renamed after installing.
        QString program = prefix_.filePath(QStringLiteral("bin/velk"));
        if (how == QLatin1String("link")) {
            QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("bin")));
            QVERIFY(QFile::link(program, scratch.filePath(QStringLiteral("bin/velk"))));
            program = scratch.filePath(QStringLiteral("bin/velk"));
        } else if (how == QLatin1String("moved")) {
            QVERIFY(install(scratch.filePath(QStringLiteral("first"))));
            QVERIFY(QDir(scratch.path()).rename(QStringLiteral("first"), QStringLiteral("second")));
            program = scratch.filePath(QStringLiteral("second/bin/velk"));
        }
        const Run run = startInstalled(program);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("saved ")), qPrintable(run.out));
    }

    void installedProgramWithoutItsBundleSaysSo()
    {
        QTemporaryDir scratch;
        QVERIFY(install(scratch.path()));
        QVERIFY(QDir(scratch.filePath(QStringLiteral("share/velk"))).removeRecursively());
        const Run run = startInstalled(scratch.filePath(QStringLiteral("bin/velk")));
        // A separate install, so deleting its bundle leaves prefix_ whole for the other tests; the
        // run must fail and name the missing resource.
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(QStringLiteral("velk: installation error: missing resource")), qPrintable(run.err));
    }
};

// The program runs only in child processes, so the test itself needs no window system.
QTEST_GUILESS_MAIN(VelkInstallTest)
#include "VelkInstallTest.moc"
