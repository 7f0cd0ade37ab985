#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real program with the command lines a user types in a terminal. Every run but the last
// has no display at all: the X platform is asked for with no X server to reach, so a run that got as
// far as the application object would abort instead of answering.
class VelkCommandLineTest final : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    QTemporaryDir config_;
    QTemporaryDir data_;

    Run velk(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), config_.path());
        environment.insert(QStringLiteral("VELK_DATA_DIR"), data_.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELK_EXECUTABLE), arguments);
        if (!process.waitForFinished(30000))
            return {};
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError()) };
    }

    bool touchedNoFiles() const
    {
        const auto entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        return QDir(config_.path()).entryList(entries).isEmpty() && QDir(data_.path()).entryList(entries).isEmpty();
    }

private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("printed");
        const QString usage = QStringLiteral("Usage: velk [options]");
        const QString option = QStringLiteral("--print-root-screen");
        QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << QStringList { usage, option };
        QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << QStringList { usage, option };
        QTest::newRow("--help-all lists the window system's options too")
            << QStringList { QStringLiteral("--help-all") }
            << QStringList { usage, option, QStringLiteral("--platform") };
        QTest::newRow("--help wins over other options") << QStringList { QStringLiteral("--theme"), QStringLiteral("2"),
            QStringLiteral("--help") } << QStringList { usage };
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
        QVERIFY2(!run.out.contains(QStringLiteral("--sync")) || arguments.contains(QStringLiteral("--help-all")),
            "the window system's options are only listed by --help-all");
        QCOMPARE(run.err, QString());
        QVERIFY(touchedNoFiles());
    }

    void refusesAMistakeWithExitCode2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("complaint");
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
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("velk: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Try 'velk --help'")), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QVERIFY(touchedNoFiles());
    }

    // The window system's own options are not mistakes: Qt receives them and acts on them (here it
    // is told to draw offscreen, which the environment's X platform could not).
    void passesTheWindowSystemOptionsToQt_data()
    {
        QTest::addColumn<QStringList>("platform");
        QTest::newRow("-platform offscreen")
            << QStringList { QStringLiteral("-platform"), QStringLiteral("offscreen") };
        QTest::newRow("--platform=offscreen") << QStringList { QStringLiteral("--platform=offscreen") };
    }
    void passesTheWindowSystemOptionsToQt()
    {
        QFETCH(QStringList, platform);
        const Run run = velk(platform + QStringList { QStringLiteral("--print-root-screen") });
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("root screen: ")), qPrintable(run.out));
    }
};

QTEST_GUILESS_MAIN(VelkCommandLineTest)
#include "VelkCommandLineTest.moc"
