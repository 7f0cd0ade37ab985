/*
 * Presents an alert over a plain view controller and checks three things. The presenter's view
 * stays visible while the alert shows. There is one button for the single action. A tapped
 * action's handler runs only after the dismissal animation ends, when the presenter no longer has
 * a presented controller.
 */
#include "ui_kit/AlertController.h"
#include "platform/Scheduler.h"
#include "ui_kit/Window.h"

#include <QPushButton>
#include <QTest>

class AlertControllerTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test slot, so advance() alone steps the presentation and dismissal
    // animations.
    void init() { Scheduler::main().useVirtualClock(); }

    void tappedActionRunsAfterTheAlertHasClosed()
    {
        Window window;
        auto* list = new ViewController;
        window.setRootViewController(list);
        window.makeKeyAndVisible();
        auto* alert = new AlertController(QStringLiteral("Not so fast!"),
            QStringLiteral("Earn at least 2 stars on days one to one to unlock day two."));
        bool handled = false;
        bool closedFirst = false;
        alert->addAction({ QStringLiteral("Ok"), AlertController::Action::Style::defaultStyle, [&] {
                              handled = true;
                              // Recorded inside the handler, so the check below sees the
                              // presenter's state at the moment the action runs.
                              closedFirst = list->presentedViewController() == nullptr;
                          } });
        list->present(alert, true);
        Scheduler::main().advance(0.5);
        QVERIFY(list->view()->isVisible()); // over the current context
        auto buttons = alert->view()->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Ok"));
        buttons.first()->click();
        // The click only starts the dismissal; the handler is held until the next half second lets
        // it finish.
        QVERIFY(!handled);
        Scheduler::main().advance(0.5);
        QVERIFY(handled);
        QVERIFY(closedFirst);
    }
};

QTEST_MAIN(AlertControllerTest)
#include "AlertControllerTest.moc"
