/*
 * Checks that Bundle resolves a resource by name and type inside its own folder, gives no path for
 * a missing resource or for a name that climbs out of the folder, and ends the process, naming the
 * file, when a required resource is absent. The last check starts this same executable again as a
 * child process. There, main sees the "--require name type" arguments and calls
 * Bundle::main().requiredPath instead of running the tests, with VELK_BUNDLE_DIR set to an empty
 * folder.
 */
#include "platform/Bundle.h"
#include "HangGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class BundleTest final : public QObject {
    Q_OBJECT

private slots:
    void findsResourcesByNameAndType()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("chord_days.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Bundle bundle(dir.path());
        QCOMPARE(bundle.path("chord_days", "txt"), std::optional<QString>(dir.filePath("chord_days.txt")));
        // The name alone does not match: a file named chord_days with another type gives no path.
        QCOMPARE(bundle.path("chord_days", "sf2"), std::nullopt);
        QCOMPARE(bundle.path("missing", "txt"), std::nullopt);
    }

    void namesCannotReachOutsideTheBundle()
    {
        QTemporaryDir outer;
        QVERIFY(QDir(outer.path()).mkdir("bundle"));
        QFile secret(outer.filePath("secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();
        const Bundle bundle(outer.filePath("bundle"));
        // "../secret" with "txt" would lead to outer/secret.txt, which exists, so no path here
        // shows the name is not let out of the bundle folder.
        QCOMPARE(bundle.path("../secret", "txt"), std::nullopt);
    }

    void missingRequiredResourceStopsWithItsName()
    {
        QTemporaryDir empty;
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELK_BUNDLE_DIR", empty.path());
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationFilePath(), { "--require", "piano", "sf2" });
        // A bounded wait, so a child that hangs fails the test instead of blocking it.
        QVERIFY(probe.waitForFinished(hangGuardMilliseconds));
        // A normal exit with a nonzero code means the child stopped on purpose rather than
        // crashing.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY(probe.exitCode() != 0);
        QVERIFY2(probe.readAllStandardError().contains("piano.sf2"), "the message names the file");
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Four arguments: the program, "--require", the resource name and its type.
    if (arguments.size() == 4 && arguments.at(1) == "--require") {
        (void)Bundle::main().requiredPath(arguments.at(2), arguments.at(3));
        // Reaching here means the resource was found, so the child reports success.
        return 0;
    }
    BundleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BundleTest.moc"
