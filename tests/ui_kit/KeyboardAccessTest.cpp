/*
 * Drives a Window by keyboard. Tab and Backtab move focus among the buttons of the screen on top,
 * Space, Return and Enter fire the focused button, Esc runs the top screen's back action, and
 * Ctrl+Q hides the window. Each test gets a fresh Window in init, active and with a two-button
 * Screen as its root, and destroys it in cleanup. Presenting and dismissing take time on the
 * virtual clock, so tests call advance before checking what is on top or where focus went.
 */
#include "platform/Scheduler.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/Button.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/Window.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A screen with two buttons, and a back button when it has a back action.
class Screen final : public ViewController {
public:
    // Without a back action, backAction declines, so Esc has nothing to do on this screen.
    explicit Screen(bool hasBack = false)
        : hasBack_(hasBack)
    {
    }

    // Both stay null until viewDidLoad runs.
    Button* first = nullptr;
    Button* second = nullptr;
    // Counts the back actions this screen accepted.
    int backs = 0;

    bool backAction() override
    {
        if (!hasBack_)
            return false;
        ++backs;
        // Dismisses with animation, so a second Esc while the screen leaves is not counted again.
        dismiss(true);
        return true;
    }

protected:
    void viewDidLoad() override
    {
        first = new Button;
        first->setTitle(QStringLiteral("first"));
        second = new Button;
        second->setTitle(QStringLiteral("second"));
        View::addSubview(view(), first);
        View::addSubview(view(), second);
        first->setGeometry(10, 10, 100, 40);
        second->setGeometry(10, 60, 100, 40);
    }

private:
    bool hasBack_;
};

}

class KeyboardAccessTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Scheduler::main().useVirtualClock();
        // A new window for every test, so focus and presented screens never carry over.
        window_ = std::make_unique<Window>();
        root_ = new Screen;
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        window_->activateWindow();
        // Waits for activation so key events reach the window.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() { window_.reset(); }

    void tabReachesButtonsThatFireWithSpaceAndReturn()
    {
        // Nothing shows focus until the user reaches for Tab.
        QCOMPARE(QApplication::focusWidget(), window_.get());
        QSignalSpy firstClicks(root_->first, &Button::clicked);
        QSignalSpy secondClicks(root_->second, &Button::clicked);
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QVERIFY(root_->first->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(root_->second->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(firstClicks.count(), 1);
        // Space fired the first button once; Return and Enter each fired the second.
        QCOMPARE(secondClicks.count(), 2);
        // Round again, and backwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(root_->first->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(root_->second->hasFocus());
        // A click does not move the keyboard focus onto a button.
        QTest::mouseClick(root_->first, Qt::LeftButton);
        QVERIFY(root_->second->hasFocus());
    }

    void aButtonThatTakesNoTouchesIsSkippedAndTakesNoKeys()
    {
        QSignalSpy firstClicks(root_->first, &Button::clicked);
        // At alpha 0 the button is skipped by Tab.
        View::setAlpha(root_->first, 0);
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QVERIFY(root_->second->hasFocus());
        View::setAlpha(root_->first, 1);
        // With interaction off, the button takes no keys even when focus is forced onto it.
        View::setUserInteractionEnabled(root_->first, false);
        root_->first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(root_->first, Qt::Key_Return);
        QTest::keyClick(root_->first, Qt::Key_Space);
        QCOMPARE(firstClicks.count(), 0);
    }

    void escRunsTheBackActionOfTheScreenOnTop()
    {
        auto* modal = new Screen(true);
        // Presented without animation, so it is on top at once.
        root_->present(modal, false);
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QCOMPARE(modal->backs, 1);
        // Not again while it leaves.
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QCOMPARE(modal->backs, 1);
        // After one virtual second the dismissal has finished.
        Scheduler::main().advance(1);
        QVERIFY(!root_->presentedViewController());
        // The root has no back action: Esc does nothing there.
        QVERIFY(!window_->performBackAction());
    }

    void ctrlQClosesTheWindow()
    {
        QVERIFY(window_->isVisible());
        QTest::keyClick(window_->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!window_->isVisible());
    }

    void escReachesTheBackActionOfATabsScreen()
    {
        auto* tabs = new TabBarController;
        auto* training = new Screen;
        auto* withBack = new Screen(true);
        tabs->setViewControllers({ training, withBack });
        window_->setRootViewController(tabs);
        // The first tab's screen has no back action; after switching tabs, Esc reaches the
        // selected tab's screen.
        QVERIFY(!window_->performBackAction());
        tabs->setSelectedIndex(1);
        QVERIFY(window_->performBackAction());
        QCOMPARE(withBack->backs, 1);
    }

    void theKeyboardStaysOnTheScreenOnTopAndComesBack()
    {
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(root_->second->hasFocus());
        auto* modal = new Screen(true);
        // Over the current context, so the root stays in sight beneath while focus leaves it.
        modal->setModalPresentationStyle(ViewController::ModalPresentationStyle::overCurrentContext);
        root_->present(modal, true);
        Scheduler::main().advance(1);
        // The screen below stays in sight but out of reach.
        QVERIFY(!root_->second->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(modal->first->hasFocus());
        // Three more Tabs keep focus inside the modal: focus never wraps to the screen below.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(modal->view()->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Once the modal has gone, focus returns to the button that held it before.
        Scheduler::main().advance(1);
        QVERIFY(root_->second->hasFocus());
    }

    void anAlertAnswersReturnWithItsPreferredActionAndEscWithCancel_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("tabFirst");
        QTest::addColumn<QString>("answer");
        QTest::newRow("Return: the preferred action") << int(Qt::Key_Return) << false << "Unlock";
        QTest::newRow("Enter: the preferred action") << int(Qt::Key_Enter) << false << "Unlock";
        QTest::newRow("Esc: the cancel action") << int(Qt::Key_Escape) << false << "Cancel";
        // Tab first moves focus from the preferred Unlock button to Cancel, so Return or Space
        // then answers Cancel.
        QTest::newRow("Return on the focused other button") << int(Qt::Key_Return) << true << "Cancel";
        QTest::newRow("Space on the focused other button") << int(Qt::Key_Space) << true << "Cancel";
    }
    void anAlertAnswersReturnWithItsPreferredActionAndEscWithCancel()
    {
        QFETCH(int, key);
        QFETCH(bool, tabFirst);
        QFETCH(QString, answer);
        QStringList answers;
        auto* alert = new AlertController(QStringLiteral("Unlock?"), QStringLiteral("All days"));
        alert->addAction({ QStringLiteral("Cancel"), AlertController::Action::Style::cancel,
            [&] { answers << QStringLiteral("Cancel"); } });
        alert->addAction({ QStringLiteral("Unlock"), AlertController::Action::Style::defaultStyle,
            [&] { answers << QStringLiteral("Unlock"); } });
        // Index 1 is the second action added: Unlock.
        alert->setPreferredAction(1);
        root_->present(alert, true);
        Scheduler::main().advance(1);
        QVERIFY(alert->view()->isAncestorOf(QApplication::focusWidget()));
        if (tabFirst)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // The key is pressed twice and must still give one answer; focus may be gone by then, so
        // the window takes the second press.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(), Qt::Key(key));
        Scheduler::main().advance(1);
        QCOMPARE(answers, QStringList { answer });
        QVERIFY(!root_->presentedViewController());
    }

    void theTabBarsArrowsChooseTheTab()
    {
        auto* tabs = new TabBarController;
        tabs->setViewControllers({ new Screen, new Screen });
        window_->setRootViewController(tabs);
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        QCOMPARE(tabs->selectedIndex(), 1);
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        // Right on the last tab stays there: no wrap.
        QCOMPARE(tabs->selectedIndex(), 1);
        QTest::keyClick(tabs->tabBar(), Qt::Key_Left);
        QCOMPARE(tabs->selectedIndex(), 0);
    }

    void theWindowOpensPhoneSizedAndMayGrow()
    {
        QCOMPARE(window_->size(), Window::defaultSize);
        window_->resize(900, 1000);
        // The root screen's view follows the window's size.
        QCOMPARE(root_->view()->size(), QSize(900, 1000));
        window_->resize(100, 100);
        // A size below the minimum is raised to Window::minimumSize.
        QCOMPARE(window_->size(), Window::minimumSize);
    }

private:
    std::unique_ptr<Window> window_;
    Screen* root_ = nullptr;
};

QTEST_MAIN(KeyboardAccessTest)
#include "KeyboardAccessTest.moc"
