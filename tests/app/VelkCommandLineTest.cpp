/*
 * Runs the built executable as a child process with no display at all and checks each command
 * line's exit code, standard output and standard error, and whether the settings and data folders
 * stay untouched. Each run goes through velk(), which removes the window-system variables, points
 * the config and data folders at temporary ones and collects what the program printed. Help,
 * version and root-screen requests must succeed without a display; mistakes must end with status
 * 2; runs that show the window must end with status 1 and one line. Given an offscreen platform,
 * Qt must take it and draw a screenshot.
 */
#include "HangGuard.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real program with the command lines a user types in a terminal, on a machine without
// a display: no X server, no Wayland compositor, and no window system asked for, so that Qt would
// take its default one and find nothing to connect to.
class VelkCommandLineTest final : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the program did not finish in time or crashed; the texts then stay empty.
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Live for the whole test object, so they are shared by every row of the tests using the
    // one-argument velk(); as each run must leave them empty, a file written by one row would also
    // fail every later row.
    QTemporaryDir config_;
    QTemporaryDir data_;

    static Run velk(const QStringList& arguments, const QTemporaryDir& config, const QTemporaryDir& data)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With the platform variable gone Qt takes its default one, and with no display or Wayland
        // socket named and no session type given, it finds nothing to connect to.
        for (const char* variable : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE" })
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), config.path());
        environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELK_EXECUTABLE), arguments);
        // A run that hangs returns exit code -1 and no output, so the checks fail rather than
        // wait.
        if (!process.waitForFinished(hangGuardMilliseconds))
            return {};
        // An abort (Qt's answer to a missing display) is a crash, not an exit code.
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError()) };
    }
    Run velk(const QStringList& arguments) const { return velk(arguments, config_, data_); }

    static bool isEmpty(const QTemporaryDir& folder)
    {
        // Hidden entries count too, so a dot-file written by the program is caught.
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    }
    bool touchedNoFiles() const { return isEmpty(config_) && isEmpty(data_); }

private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("printed");
        const QString usage = QStringLiteral("Usage: velk [options]");
        const QString option = QStringLiteral("--print-root-screen");
        // Every string of a row must be in standard output; the help rows check for the usage line
        // and the program's own option.
        QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << QStringList { usage, option };
        QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << QStringList { usage, option };
        // Only --help-all must also list Qt's --platform option.
        QTest::newRow("--help-all lists the window system's options too")
            << QStringList { QStringLiteral("--help-all") }
            << QStringList { usage, option, QStringLiteral("--platform") };
        // Help placed after another option still wins, and the run ends before --theme is applied.
        QTest::newRow("--help wins over other options") << QStringList { QStringLiteral("--theme"), QStringLiteral("2"),
            QStringLiteral("--help") } << QStringList { usage };
        // The version is printed as "velk ", the build's version and a newline.
        QTest::newRow("--version") << QStringList { QStringLiteral("--version") }
                                   << QStringList { QStringLiteral("velk " VELK_VERSION "\n") };
        QTest::newRow("-v") << QStringList { QStringLiteral("-v") }
                            << QStringList { QStringLiteral("velk " VELK_VERSION "\n") };
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, printed);
        const Run run = velk(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        for (const QString& text : printed)
            QVERIFY2(run.out.contains(text), qPrintable(run.out));
        // --sync stands for Qt's window-system options: it may appear only in the --help-all
        // output.
        QVERIFY2(!run.out.contains(QStringLiteral("--sync")) || arguments.contains(QStringLiteral("--help-all")),
            "the window system's options are only listed by --help-all");
        QCOMPARE(run.err, QString());
        // Nothing on standard error and no file written in either folder.
        QVERIFY(touchedNoFiles());
    }

    void refusesAMistakeWithExitCode2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("complaint");
        // Each complaint is a piece of text that must be found in standard error.
        QTest::newRow("unknown long option")
            << QStringList { QStringLiteral("--no-such-option") } << QStringLiteral("Unknown option 'no-such-option'");
        QTest::newRow("unknown short option")
            << QStringList { QStringLiteral("-x") } << QStringLiteral("Unknown option 'x'");
        QTest::newRow("unknown option beside a good one") << QStringList { QStringLiteral("--print-root-screen"),
            QStringLiteral("--frobnicate") } << QStringLiteral("'frobnicate'");
        QTest::newRow("option without its value")
            << QStringList { QStringLiteral("--screenshot") } << QStringLiteral("Missing value after '--screenshot'");
        QTest::newRow("theme that is not a number")
            << QStringList { QStringLiteral("--theme"), QStringLiteral("blue") } << QStringLiteral("'blue'");
        QTest::newRow("negative theme") << QStringList { QStringLiteral("--theme=-1") } << QStringLiteral("'-1'");
        // Themes go from 0 to 11, so 12 is the first value past the end.
        QTest::newRow("theme past the last") << QStringList { QStringLiteral("--theme"), QStringLiteral("12") }
                                             << QStringLiteral("from 0 to 11, not '12'");
        QTest::newRow("stray argument") << QStringList { QStringLiteral("song.mid") }
                                        << QStringLiteral("unexpected argument 'song.mid'");
    }
    void refusesAMistakeWithExitCode2()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, complaint);
        const Run run = velk(arguments);
        // Each refusal ends with status 2, starts its message with "velk: ", names the problem and
        // points to --help, prints nothing on standard output and writes no file.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("velk: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Try 'velk --help'")), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QVERIFY(touchedNoFiles());
    }

    // The first screen follows from the settings: naming it opens no window, and so needs no display.
    // Nor does it open the data folder: no database, no lock of a running instance.
    void printsTheRootScreenWithoutADisplay_data()
    {
        // An invalid QVariant means the settings file is not written at all, as on a first start.
        QTest::addColumn<QVariant>("hasSeenTutorial");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("root");
        QTest::newRow("first start: the onboarding") << QVariant() << QStringList() << QStringLiteral("confetti");
        QTest::newRow("tutorial seen") << QVariant(true) << QStringList() << QStringLiteral("main");
        // Only a tutorial marked seen leads to main; both unset and false lead to confetti.
        QTest::newRow("tutorial not finished") << QVariant(false) << QStringList() << QStringLiteral("confetti");
        QTest::newRow("with a theme, which is stored")
            << QVariant(true) << QStringList { QStringLiteral("--theme"), QStringLiteral("7") }
            << QStringLiteral("main");
    }
    void printsTheRootScreenWithoutADisplay()
    {
        QFETCH(QVariant, hasSeenTutorial);
        QFETCH(QStringList, options);
        QFETCH(QString, root);
        QTemporaryDir config;
        QTemporaryDir data;
        const QString settingsFile = config.filePath(QStringLiteral("settings.json"));
        // Written before the run, so the program reads it as the user's settings.
        if (hasSeenTutorial.isValid())
            UserDefaults(settingsFile).set(QStringLiteral("hasSeenTutorial"), hasSeenTutorial);
        const Run run = velk(options + QStringList { QStringLiteral("--print-root-screen") }, config, data);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("root screen: %1\n").arg(root));
        QCOMPARE(run.err, QString());
        // Only the data folder must stay empty; the config folder may receive the theme.
        QVERIFY(isEmpty(data));
        if (!options.isEmpty())
            QCOMPARE(UserDefaults(settingsFile).integer(QStringLiteral("themeIndex")), 7);
    }

    // A run that shows a window cannot go on without a display: it says so in one line and ends with
    // status 1 rather than aborting with the window system's own report.
    void aRunThatShowsTheWindowSaysInOneLineThatItNeedsADisplay_data()
    {
        // Three runs that would open the window: a plain start, a screenshot and a theme.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain start") << QStringList();
        QTest::newRow("--screenshot") << QStringList { QStringLiteral("--screenshot"), QStringLiteral("window.png") };
        QTest::newRow("--theme") << QStringList { QStringLiteral("--theme"), QStringLiteral("3") };
    }
    void aRunThatShowsTheWindowSaysInOneLineThatItNeedsADisplay()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir config;
        QTemporaryDir data;
        const Run run = velk(arguments, config, data);
        QCOMPARE(run.exitCode, 1);
        // A single newline in standard error means a single line of text.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("velk: no display")), qPrintable(run.err));
        // The line names the missing DISPLAY variable, as the program is started with none.
        QVERIFY2(run.err.contains(QStringLiteral("DISPLAY is not set")), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // The window system's own options are not mistakes: Qt receives them and acts on them (here it
    // is told to draw offscreen, where the machine has no display to draw on).
    void passesTheWindowSystemOptionsToQt_data()
    {
        QTest::addColumn<QStringList>("platform");
        // Both spellings: a single dash with the value as the next argument, and a double dash
        // with the value after "=".
        QTest::newRow("-platform offscreen")
            << QStringList { QStringLiteral("-platform"), QStringLiteral("offscreen") };
        QTest::newRow("--platform=offscreen") << QStringList { QStringLiteral("--platform=offscreen") };
    }
    void passesTheWindowSystemOptionsToQt()
    {
        QFETCH(QStringList, platform);
        QTemporaryDir config;
        QTemporaryDir data;
        const QString picture = data.filePath(QStringLiteral("window.png"));
        // The picture goes into the data folder of this row; "saved " on standard output and an
        // image that loads show that Qt took the offscreen platform.
        const Run run = velk(platform + QStringList { QStringLiteral("--screenshot"), picture }, config, data);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("saved ")), qPrintable(run.out));
        QVERIFY(!QImage(picture).isNull());
    }
};

// The test process itself needs no window system, so it can run without a display like the program
// it starts.
QTEST_GUILESS_MAIN(VelkCommandLineTest)
#include "VelkCommandLineTest.moc"
