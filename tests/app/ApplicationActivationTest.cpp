/*
 * Tests ApplicationActivation's posting of the didBecomeActive and willResignActive notifications.
 * Before each test both names are observed on the default NotificationCenter, and every posted
 * name is appended to events_ in order; the observers are removed after each test. Apart from the
 * first test, which shows a real window, state changes are fed by emitting applicationStateChanged
 * directly.
 */
#include "app/ApplicationActivation.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

Qt::ApplicationState stateNamed(QChar letter)
{
    switch (letter.unicode()) {
    case 'A':
        return Qt::ApplicationActive;
    case 'I':
        return Qt::ApplicationInactive;
    case 'H':
        return Qt::ApplicationHidden;
    default:
        return Qt::ApplicationSuspended;
    }
}

}

class ApplicationActivationTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        events_.clear();
        // The tokens are kept so that cleanup can remove these observers; otherwise a finished
        // test's observer would keep appending to events_.
        for (const QString& name :
            { ApplicationNotification::didBecomeActive, ApplicationNotification::willResignActive })
            tokens_ << NotificationCenter::defaultCenter().addObserver(
                name, [this](const Notification& n) { events_ << n.name; });
    }
    void cleanup()
    {
        for (auto token : tokens_)
            NotificationCenter::defaultCenter().removeObserver(token);
        tokens_.clear();
    }

    // The first window that shows activates the application for real (the offscreen platform
    // activates every window it shows); the start-up call then adds nothing.
    void showingTheWindowActivatesOnce()
    {
        // The test needs the change from inactive to active, which an application that is already
        // active cannot show.
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            QSKIP("the application is already active");
        ApplicationActivation activation(nullptr);
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
        // After the real activation, this start-up call must not post a second didBecomeActive.
        activation.activateIfNeeded();
        QCOMPARE(events_, QStringList { ApplicationNotification::didBecomeActive });
    }

    // The platform reports state changes as letters: Active, Inactive, Hidden, Suspended. On the
    // desktop the state follows the activation of the program's windows.
    void eachDeactivationIsPostedOnce_data()
    {
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("resignations");
        QTest::addColumn<int>("activations");
        QTest::newRow("another program takes the focus") << "I" << 1 << 0;
        QTest::newRow("inactive, then hidden") << "IH" << 1 << 0;
        QTest::newRow("inactive reported twice") << "II" << 1 << 0;
        QTest::newRow("active again without a deactivation") << "A" << 0 << 0;
        QTest::newRow("back and forth twice") << "IAHSA" << 2 << 2;
        QTest::newRow("suspended") << "S" << 1 << 0;
    }
    void eachDeactivationIsPostedOnce()
    {
        QFETCH(QString, states);
        QFETCH(int, resignations);
        QFETCH(int, activations);
        ApplicationActivation activation(nullptr);
        // Activated first and its notification cleared, so only the row's state changes are
        // counted.
        activation.activateIfNeeded();
        events_.clear();
        for (QChar letter : states)
            emit qGuiApp->applicationStateChanged(stateNamed(letter));
        QCOMPARE(events_.count(ApplicationNotification::willResignActive), resignations);
        QCOMPARE(events_.count(ApplicationNotification::didBecomeActive), activations);
        // The final state follows the row's last letter: active only when it is A.
        QCOMPARE(activation.isActive(), stateNamed(states.back()) == Qt::ApplicationActive);
    }

private:
    QStringList events_;
    QList<NotificationCenter::Token> tokens_;
};

QTEST_MAIN(ApplicationActivationTest)
#include "ApplicationActivationTest.moc"
