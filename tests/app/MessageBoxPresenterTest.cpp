/*
 * Checks that messages given to MessageBoxPresenter reach the screen as real QMessageBoxes. It
 * covers four cases: a damaged database or settings file is set aside and the box names the kept
 * copy, markup in a path is shown as plain characters, and a stop runs a box that holds queued
 * work until it is answered. The helpers find the visible box, catch Show events through a filter
 * installed on the whole application, read a label's text as shown through its selection, and
 * compare pictures of the screen. The last test starts the real executable in its own process and
 * watches the screen for the box while that process keeps running.
 */
#include "app/MessageBoxPresenter.h"
#include "HangGuard.h"
#include "persistence/DataManager.h"
#include "platform/Bundle.h"
#include "platform/Database.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the first visible top-level message box, or null when none is up; a box that has been
// closed is hidden and so counts as gone.
QMessageBox* shownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// How many pixels of two pictures of the same size differ.
int changedPixels(const QImage& before, const QImage& after)
{
    // Walks the rows and columns of before and adds one for each position whose colour differs in
    // after; two 10x10 pictures that differ in 3 pixels give 3.
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    }
    return changed;
}

// Calls back when a message box is shown.
class ShowWatcher final : public QObject {
public:
    // The callback runs inside the filter, before the box has handled its own Show event, and the
    // filter returns false so the box still shows; it must be installed on the application to see
    // boxes created elsewhere.
    explicit ShowWatcher(std::function<void(QMessageBox*)> shown)
        : shown_(std::move(shown))
    {
    }
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(receiver); box && event->type() == QEvent::Show)
            shown_(box);
        return false;
    }

private:
    std::function<void(QMessageBox*)> shown_;
};

// The text a label shows, as its reader has it: markup read as such is gone from it.
QString shownText(QLabel* label)
{
    // Making the label selectable lets the selection be set and read back; selecting as many
    // characters as the source text holds covers all that is shown, since markup read as such only
    // makes the shown text shorter.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSelection(0, int(label->text().size()));
    return label->selectedText();
}

// Window id 0 grabs the whole primary screen, used as the before and after pictures for the box of
// another process.
QImage screenPicture() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

}

// What velk has to tell the user reaches the screen, in a box the X server really shows: a damaged
// database kept aside is said in a box over the window, naming the kept file; a stop is shown in a
// box that holds the program until it is read.
class MessageBoxPresenterTest final : public QObject {
    Q_OBJECT

private slots:
    void damagedDatabaseIsToldInABoxNamingTheKeptFile()
    {
        // The database file is 8192 bytes of 'x', so it is no database; opening it must set it
        // aside under a name starting default.sqlite.damaged- and report that.
        QTemporaryDir data;
        qputenv("VELK_DATA_DIR", data.path().toUtf8());
        QFile damaged(data.filePath(QStringLiteral("default.sqlite")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        damaged.close();
        // The window is shown before anything is reported, so the box can be checked to be a child
        // of this window.
        QWidget window;
        window.resize(414, 736);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        // Installed before the open that raises the report.
        MessageBoxPresenter::install();

        static_cast<void>(Database::openDefault(DataManager::schema()));
        // The returned database is thrown away; only the kept file and the message matter.
        // Delivering posted events lets a box shown through the queue be up before shownBox looks.
        QCoreApplication::sendPostedEvents();
        QMessageBox* box = shownBox();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box, hangGuardMilliseconds));
        const QStringList kept = QDir(data.path()).entryList({ QStringLiteral("default.sqlite.damaged-*") });
        QCOMPARE(kept.size(), 1);
        // Exactly one kept copy must exist, and its full path in native separators must be in the
        // box's text.
        QVERIFY2(box->text().contains(QDir::toNativeSeparators(data.filePath(kept.first()))), qPrintable(box->text()));
        QCOMPARE(box->parentWidget(), &window);

        // Painted, as the X server has it: the text stands out from the box's background.
        QCoreApplication::processEvents();
        // Grabs the box's own window as the X server shows it, not as Qt would render it in
        // memory.
        const QImage shown = box->screen()->grabWindow(box->winId()).toImage();
        QVERIFY(!shown.isNull());
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 96 ? 1 : 0;
        }
        // More than 200 pixels darker than gray level 96 means text was drawn; fewer than half
        // means the background itself is not dark. A 300x150 grab passes with 201 to 22499 dark
        // pixels.
        QVERIFY2(dark > 200 && dark < shown.width() * shown.height() / 2, qPrintable(QString::number(dark)));
        box->close();
        // Clears the presenter installed above before the next test.
        setMessagePresenter({});
    }

    void damagedSettingsAreToldInABoxNamingTheKeptFile()
    {
        QTemporaryDir config;
        const QString path = config.filePath(QStringLiteral("settings.json"));
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // Cut-off JSON, so loading the settings finds the file damaged.
        damaged.write("{\"themeIndex\": 3,");
        damaged.close();
        QWidget window;
        window.resize(414, 736);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        MessageBoxPresenter::install();

        UserDefaults settings(path);
        // Reading a value forces the file to be loaded; the value itself is not used.
        static_cast<void>(settings.integer(QStringLiteral("themeIndex")));
        QCoreApplication::sendPostedEvents();
        QMessageBox* box = shownBox();
        QVERIFY(box);
        const QStringList kept = QDir(config.path()).entryList({ QStringLiteral("settings.json.damaged-*") });
        QCOMPARE(kept.size(), 1);
        QVERIFY2(
            box->text().contains(QDir::toNativeSeparators(config.filePath(kept.first()))), qPrintable(box->text()));
        box->close();
        setMessagePresenter({});
    }

    // A folder's name may hold what would read as markup; the box shows it as it is.
    void markupInAPathIsShownAsItIs_data()
    {
        // Runs once as a notice and once as a stop, since the two may build their boxes
        // differently.
        QTest::addColumn<bool>("fatal");
        QTest::newRow("notice") << false;
        QTest::newRow("stop") << true;
    }
    void markupInAPathIsShownAsItIs()
    {
        QFETCH(bool, fatal);
        // If a label took this as rich text, x would be bold and the entity would read as "&", so
        // the shown text would no longer hold the path.
        const QString path = QStringLiteral("/home/<b>x</b>/a &amp; b/default.sqlite");
        QStringList shown;
        // Collects the shown text of each label whose source holds the path, then clicks OK
        // through a queued call, so the box closes once an event loop runs, whether its own modal
        // loop or the one QTRY spins.
        ShowWatcher watcher([&](QMessageBox* box) {
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text().contains(path))
                    shown.append(shownText(label));
            }
            QMetaObject::invokeMethod(
                box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
        });
        qApp->installEventFilter(&watcher);
        MessageBoxPresenter::present(QStringLiteral("the database %1 is read-only").arg(path), fatal);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && !shownBox(), hangGuardMilliseconds);
        qApp->removeEventFilter(&watcher);
        // The shown message starts with a capital letter although the given one does not.
        QCOMPARE(shown, QStringList { QStringLiteral("The database %1 is read-only").arg(path) });
    }

    void stopBoxHoldsTheProgramsOwnWorkUntilItIsAnswered()
    {
        // The program's own queued step, due while the box is up.
        QObject program;
        bool programRan = false;
        QMetaObject::invokeMethod(
            &program, [&] { programRan = true; }, Qt::QueuedConnection);
        QString shownText;
        // Starts true, so the check below fails if the box is never shown.
        bool programRanWhileShown = true;
        ShowWatcher watcher([&](QMessageBox* box) {
            // A stop's message is looked for in the box's informative text.
            shownText = box->informativeText();
            programRanWhileShown = programRan;
            // The user answers the box.
            QMetaObject::invokeMethod(
                box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
        });
        qApp->installEventFilter(&watcher);
        // A stop returns only after its box is answered, here by the queued click from the
        // watcher.
        MessageBoxPresenter::present(QStringLiteral("the database /x/default.sqlite is read-only"), true);
        qApp->removeEventFilter(&watcher);
        QCOMPARE(shownText, QStringLiteral("The database /x/default.sqlite is read-only"));
        QVERIFY(!programRanWhileShown);
        // Even after the box is answered, the program's queued step still has not run.
        QVERIFY(!programRan);
    }

    void stopIsShownInABoxThatHoldsTheProgram()
    {
        // An empty bundle folder makes the program miss a resource at start.
        QTemporaryDir emptyBundle;
        QTemporaryDir config;
        QTemporaryDir data;
        const QImage before = screenPicture();
        QProcess velk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELK_BUNDLE_DIR"), emptyBundle.path());
        environment.insert(QStringLiteral("VELK_CONFIG_DIR"), config.path());
        environment.insert(QStringLiteral("VELK_DATA_DIR"), data.path());
        velk.setProcessEnvironment(environment);
        velk.setReadChannel(QProcess::StandardError);
        velk.start(QStringLiteral(VELK_EXECUTABLE));
        QByteArray said;
        // Reads standard error until a line with "velk: " arrives or nothing more comes within the
        // hang guard's time.
        while (!said.contains("velk: ") && velk.waitForReadyRead(hangGuardMilliseconds))
            said += velk.readAllStandardError();
        QVERIFY2(said.contains("velk: installation error: missing resource"), said.constData());
        // The box comes up on the screen, and the program waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(
            changedPixels(before, screenPicture()) > 5000 || velk.state() != QProcess::Running, hangGuardMilliseconds);
        QCOMPARE(velk.state(), QProcess::Running);
        // Nobody answers the box, so the process is ended from here.
        velk.terminate();
        QVERIFY(velk.waitForFinished(hangGuardMilliseconds));
    }
};

QTEST_MAIN(MessageBoxPresenterTest)
#include "MessageBoxPresenterTest.moc"
