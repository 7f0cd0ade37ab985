/*
 * Checks how ViewController screens in a Window present and dismiss one another, and the order of
 * appearance events each sees, by having Recorder screens log into a shared list. The scheduler's
 * virtual clock makes animated transitions finish only when a test advances it. Storyboard segues
 * are checked too: a registered factory builds the destination, and the source's prepare passes
 * the sender on. A segue fired during a transition builds nothing, and an embed segue puts a child
 * screen's view into a container.
 */
#include "platform/Scheduler.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/View.h"
#include "ui_kit/ViewController.h"
#include "ui_kit/Window.h"

#include <QTest>

namespace {

// A screen that writes down its appearance events.
class Recorder final : public ViewController {
public:
    // Log entries are the name followed by the event, such as "root:willAppear".
    explicit Recorder(QString name, QStringList* log)
        : name_(std::move(name))
        , log_(log)
    {
    }

    // Set by the source's prepare when a segue carries a sender.
    QString received;

protected:
    void viewDidLoad() override { log_->append(name_ + ":load"); }
    void viewWillAppear(bool) override { log_->append(name_ + ":willAppear"); }
    void viewDidAppear(bool) override { log_->append(name_ + ":didAppear"); }
    void viewWillDisappear(bool) override { log_->append(name_ + ":willDisappear"); }
    void viewDidDisappear(bool) override { log_->append(name_ + ":didDisappear"); }
    // Copies the sender into a Recorder destination only when the sender holds a value.
    // std::any_cast throws if that value is not a QString.
    void prepare(StoryboardSegue& segue, const std::any& sender) override
    {
        if (auto* destination = dynamic_cast<Recorder*>(segue.destination()); destination && sender.has_value())
            destination->received = std::any_cast<QString>(sender);
    }

private:
    QString name_;
    QStringList* log_;
};

}

class PresentationTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Scheduler::main().useVirtualClock();
        // log_ is a member that survives from one test function to the next, so it is emptied
        // before each.
        log_.clear();
    }

    void fullScreenPresentationHidesThePresenterAndDismissalBringsItBack()
    {
        Window window;
        auto* root = new Recorder("root", &log_);
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        auto* top = new Recorder("top", &log_);
        bool presented = false;
        // The completion runs only when the animation ends, so presented stays false until the
        // clock moves.
        root->present(top, true, [&] { presented = true; });
        QCOMPARE(top->presentingViewController(), root);
        QVERIFY(!presented);
        Scheduler::main().advance(1);
        QVERIFY(presented);
        QVERIFY(!root->view()->isVisible());
        // The new screen starts appearing before the presenter starts disappearing, and the
        // presenter's didDisappear comes last, after top:didAppear.
        QCOMPARE(log_,
            QStringList({ "root:load", "root:willAppear", "root:didAppear", "top:load", "top:willAppear",
                "root:willDisappear", "top:didAppear", "root:didDisappear" }));
        log_.clear();
        top->dismiss(true);
        Scheduler::main().advance(1);
        QVERIFY(root->view()->isVisible());
        QVERIFY(!root->presentedViewController());
        // Dismissal interleaves the same way: the leaving screen's willDisappear comes first and
        // the returning screen's didAppear comes last.
        QCOMPARE(log_, QStringList({ "top:willDisappear", "root:willAppear", "top:didDisappear", "root:didAppear" }));
    }

    void overCurrentContextKeepsThePresenterWithoutAppearanceEvents()
    {
        Window window;
        auto* game = new Recorder("game", &log_);
        window.setRootViewController(game);
        window.makeKeyAndVisible();
        auto* pause = new Recorder("pause", &log_);
        // overCurrentContext keeps the presenter's view on screen, so game gets no disappear event
        // and no second willAppear.
        pause->setModalPresentationStyle(ViewController::ModalPresentationStyle::overCurrentContext);
        game->present(pause, false);
        pause->dismiss(false);
        QVERIFY(game->view()->isVisible());
        QVERIFY(!log_.contains("game:willDisappear"));
        QCOMPARE(log_.count("game:willAppear"), 1); // only the first appearance
    }

    // From the third presenting screen: list -> preview -> game -> summary (over the game).
    void dismissingSeveralLevelsAtOnce()
    {
        Window window;
        auto* list = new Recorder("list", &log_);
        window.setRootViewController(list);
        window.makeKeyAndVisible();
        auto* preview = new Recorder("preview", &log_);
        auto* game = new Recorder("game", &log_);
        auto* summary = new Recorder("summary", &log_);
        summary->setModalPresentationStyle(ViewController::ModalPresentationStyle::overCurrentContext);
        list->present(preview, false);
        preview->present(game, false);
        game->present(summary, false);
        QCOMPARE(summary->presentingViewController()->presentingViewController()->presentingViewController(), list);
        log_.clear();

        bool done = false;
        // Dismissing from list, three presenters above summary, takes down preview, game and
        // summary together; preview is never shown again on the way.
        summary->presentingViewController()->presentingViewController()->presentingViewController()->dismiss(
            true, [&] { done = true; });
        Scheduler::main().advance(1);
        QVERIFY(done);
        QVERIFY(!list->presentedViewController());
        QVERIFY(list->view()->isVisible());
        QVERIFY(log_.contains("game:didDisappear"));
        QVERIFY(log_.contains("summary:didDisappear"));
        QVERIFY(!log_.contains("preview:willAppear"));
        QCOMPARE(log_.last(), QStringLiteral("list:didAppear"));
        // Once deferred deletions run, list has no ViewController children left from the dismissed
        // chain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(list->findChildren<ViewController*>().size(), 0);
    }

    void segueCreatesItsDestinationAndLetsTheSourcePrepareIt()
    {
        // The factory is stored under the segue's name on the "Main" storyboard and runs when the
        // segue is performed.
        Storyboard::named("Main").registerSegue(
            "sourceToDestination", [this] { return new Recorder("destination", &log_); });
        Window window;
        auto* source = new Recorder("source", &log_);
        window.setRootViewController(source);
        window.makeKeyAndVisible();
        // Presented without animation, so the destination is in place with no clock advance.
        source->performSegue("sourceToDestination", QStringLiteral("handed over"));
        auto* destination = dynamic_cast<Recorder*>(source->presentedViewController());
        QVERIFY(destination);
        QCOMPARE(destination->received, QStringLiteral("handed over"));
    }

    // A second click while the first segue's screen slides in builds and prepares nothing: the
    // presenter would refuse that screen and nothing would free it.
    void aSegueDuringATransitionBuildsNothing()
    {
        int built = 0;
        Storyboard::named("Main").registerSegue("sourceToCounted", [this, &built] {
            ++built;
            return new Recorder("counted", &log_);
        });
        Window window;
        auto* source = new Recorder("source", &log_);
        window.setRootViewController(source);
        window.makeKeyAndVisible();
        source->performSegue("sourceToCounted");
        // 0.1 s into the slide-in, a second segue builds nothing. After the transition, with the
        // screen already presented, a third builds nothing either.
        Scheduler::main().advance(0.1);
        source->performSegue("sourceToCounted");
        QCOMPARE(built, 1);
        Scheduler::main().advance(1);
        source->performSegue("sourceToCounted");
        QCOMPARE(built, 1);
        // Dismiss on the presenter takes down the screen it presented. A segue 0.1 s into that
        // transition still builds nothing, and only after it does a second screen get built.
        source->dismiss(true);
        Scheduler::main().advance(0.1);
        source->performSegue("sourceToCounted");
        QCOMPARE(built, 1);
        Scheduler::main().advance(1);
        source->performSegue("sourceToCounted");
        QCOMPARE(built, 2);
    }

    void embedPutsTheChildIntoTheContainer()
    {
        // The embed kind makes the factory's screen a child of the one that embeds it, not a
        // presented screen.
        Storyboard::named("Main").registerSegue(
            "tableEmbed", [this] { return new Recorder("child", &log_); }, Storyboard::SegueKind::embed);
        Window window;
        auto* parent = new Recorder("parent", &log_);
        window.setRootViewController(parent);
        window.makeKeyAndVisible();
        auto* container = new View;
        View::addSubview(parent->view(), container);
        container->setGeometry(10, 10, 100, 50);
        // The child's view is fitted to the container's 100 by 50 and gets its appearance events
        // at once, with no clock advance.
        ViewController* child = parent->embed("tableEmbed", container);
        QCOMPARE(child->parentViewController(), parent);
        QCOMPARE(child->view()->parentWidget(), container);
        QCOMPARE(child->view()->size(), QSize(100, 50));
        QVERIFY(log_.contains("child:didAppear"));
    }

private:
    QStringList log_;
};

QTEST_MAIN(PresentationTest)
#include "PresentationTest.moc"
