#pragma once

#include "ui_kit/ViewControllerTransitioning.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class Button;
class Storyboard;
class StoryboardSegue;
class TabBarController;
class Window;

// The item that stands for a screen in a tab bar.
struct TabBarItem {
    QString title;
    QString imageName;
    QMargins imageInsets;
};

// A screen: it owns a view, built on first use by loadView() and then viewDidLoad(), and hears when
// that view is about to appear, has appeared, is about to disappear and has disappeared. Screens
// present other screens modally (over the whole window or over their own context), dismiss them,
// one level or several at once, contain child screens, and reach other screens through the segues
// of their storyboard.
class ViewController : public QObject {
    Q_OBJECT

public:
    enum class ModalPresentationStyle { fullScreen, overCurrentContext };

    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The view, loaded on first use.
    QWidget* view();
    [[nodiscard]] QWidget* viewIfLoaded() const { return view_; }
    [[nodiscard]] bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { view(); }

    // Presentation.
    void present(ViewController* viewController, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presented (and all it presented in turn), or, when it presented
    // none, this screen itself.
    void dismiss(bool animated, std::function<void()> completion = {});
    [[nodiscard]] ViewController* presentingViewController() const { return presenting_; }
    [[nodiscard]] ViewController* presentedViewController() const { return presented_; }
    [[nodiscard]] ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    [[nodiscard]] ViewControllerTransitioningDelegate* transitioningDelegate() const { return transitioningDelegate_; }
    // Not owned; the delegate must outlive the screen's transitions (usually it is the presenting screen).
    void setTransitioningDelegate(ViewControllerTransitioningDelegate* delegate) { transitioningDelegate_ = delegate; }

    // Containment.
    void addChild(ViewController* child);
    void removeFromParent();
    [[nodiscard]] ViewController* parentViewController() const { return parent_; }
    [[nodiscard]] const std::vector<ViewController*>& children() const { return children_; }
    [[nodiscard]] TabBarController* tabBarController() const;

    // Segues.
    [[nodiscard]] Storyboard* storyboard() const { return storyboard_; }
    void setStoryboard(Storyboard* storyboard, const QString& identifier = {});
    [[nodiscard]] const QString& storyboardIdentifier() const { return identifier_; }
    // Creates the segue's destination, lets prepare() hand it what it needs, and presents it.
    void performSegue(const QString& identifier, const std::any& sender = {});
    // Creates the destination of an embed segue as a child screen whose view fills `container`.
    ViewController* embed(const QString& identifier, QWidget* container, const std::any& sender = {});
    virtual void prepare(StoryboardSegue& segue, const std::any& sender);

    [[nodiscard]] const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    TabBarItem& tabBarItem() { return tabBarItem_; }

    // The window whose screens this screen belongs to (none before it is installed).
    [[nodiscard]] Window* window() const;

    // Status bar: kept so that screens can state it; the desktop window has no status bar.
    [[nodiscard]] virtual bool prefersStatusBarHidden() const { return false; }
    enum class StatusBarStyle { defaultStyle, lightContent };
    [[nodiscard]] virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::defaultStyle; }

    // Appearance bookkeeping, driven by presentation, containment and the tab bar.
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    [[nodiscard]] Appearance appearance() const { return appearance_; }
    // Appeared, and still counted as on screen while a transition that began after that runs.
    [[nodiscard]] bool isVisible() const
    {
        return appearance_ == Appearance::appeared
            || (appearance_ != Appearance::disappeared && visibleBeforeTransition_);
    }

    // The screen's back or close action, run by the window for the Esc key; false when the screen has
    // none (the default), so that the key goes on to the screen below in the window's order.
    virtual bool backAction() { return false; }
    // The button that Return and Enter press while the keyboard focus is on no control of its own:
    // the screen's main action, when it has one that takes clicks right now.
    [[nodiscard]] virtual Button* defaultButton() const { return nullptr; }

protected:
    // Builds the view; the default makes a plain View. Subclasses lay out their content here or in
    // viewDidLoad().
    virtual void loadView();
    void setView(QWidget* view);
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool /*animated*/) { }
    virtual void viewDidAppear(bool /*animated*/) { }
    virtual void viewWillDisappear(bool /*animated*/) { }
    virtual void viewDidDisappear(bool /*animated*/) { }
    // Runs after every resize of the view and every layoutIfNeeded; layout functions hook in here.
    virtual void viewDidLayoutSubviews() { }
    // The child screens that appear and disappear with this one (a tab bar: only the selected tab).
    [[nodiscard]] virtual std::vector<ViewController*> childrenForAppearance() const;

private:
    friend class Presentation;
    friend class TabBarController;
    friend class Window;

    QPointer<QWidget> view_;
    QPointer<ViewController> presenting_;
    QPointer<ViewController> presented_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::fullScreen;
    ViewControllerTransitioningDelegate* transitioningDelegate_ = nullptr;
    bool beingDismissed_ = false;
    QPointer<ViewController> parent_;
    std::vector<ViewController*> children_;
    Storyboard* storyboard_ = nullptr;
    QString identifier_;
    QString title_;
    TabBarItem tabBarItem_;
    Appearance appearance_ = Appearance::disappeared;
    // Whether the screen counted as on screen when its current transition began.
    bool visibleBeforeTransition_ = false;
    bool appearanceAnimated_ = false;
    QPointer<Window> window_;
    // Where the keyboard focus was when this screen was presented.
    QPointer<QWidget> returnFocus_;
};
