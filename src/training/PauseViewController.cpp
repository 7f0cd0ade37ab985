/*
 * Builds the pause overlay, a title and two buttons over a blur. loadView creates the widgets,
 * viewDidLoad checks them and hides them, viewDidLayoutSubviews centres them and viewDidAppear
 * fades them in. Resume, from its button or the back action, fades the overlay out, dismisses it
 * and only then asks the delegate to resume the game. Main menu climbs three presenters and
 * dismisses from there. The config must be set before the view loads, or viewDidLoad aborts.
 */
#include "training/PauseViewController.h"

#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "platform/Localization.h"
#include "training/PauseViewControllerDelegate.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/View.h"
#include "ui_kit/VisualEffectView.h"

#include <QLabel>

namespace {

// Registers a factory for the "gameToPause" segue when this file's statics are initialised, so
// each such segue gets a fresh controller.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerSegue(QStringLiteral("gameToPause"), [] { return new PauseViewController; });
});

ColoredButton* makeButton(QWidget* root, const QString& title, const QString& objectName)
{
    auto* button = new ColoredButton(root);
    button->setObjectName(objectName);
    button->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 20));
    button->setTitle(title);
    button->setAccessibleName(title);
    // awakeFromNib runs last, once the name, font and title are set, as it would for a button
    // loaded from a storyboard.
    button->awakeFromNib();
    return button;
}

}

PauseViewController::PauseViewController(QObject* parent)
    : StyledStatusBarViewController(parent)
{
}

PauseViewController::~PauseViewController() = default;

void PauseViewController::loadView()
{
    auto* root = new View;
    setView(root);
    titleLabel_ = new QLabel(localized("Paused"), root);
    titleLabel_->setObjectName(QStringLiteral("pauseTitleLabel"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 34));
    titleLabel_->setStyleSheet(QStringLiteral("color: rgba(20, 24, 40, 0.85);"));
    resumeButton_ = makeButton(root, localized("Resume"), QStringLiteral("resumeButton"));
    mainMenuButton_ = makeButton(root, localized("Main Menu"), QStringLiteral("mainMenuButton"));
    // Clicks reach onPlay and onMainMenu only while this controller lives, because it is the
    // connection's context object.
    QObject::connect(resumeButton_, &QAbstractButton::clicked, this, [this] { onPlay(); });
    QObject::connect(mainMenuButton_, &QAbstractButton::clicked, this, [this] { onMainMenu(); });
}

void PauseViewController::viewDidLoad()
{
    StyledStatusBarViewController::viewDidLoad();
    // setupButtons reads the config's training mode and styles both buttons, so a missing piece
    // stops the program here.
    if (!config_ || !resumeButton_ || !mainMenuButton_)
        qFatal("velk: the pause screen needs the paused game's configuration and both of its buttons");
    // Content is hidden before the blur is inserted. The blur gets its effect only in
    // viewDidAppear, so the overlay starts out invisible.
    setupButtons();
    hideContent();
    setupBlur();
}

void PauseViewController::setupButtons()
{
    for (ColoredButton* button : { resumeButton_, mainMenuButton_ }) {
        button->setTrainingMode(config_->trainingMode);
        button->applyTrainingModeStyle();
    }
}

void PauseViewController::setSubviewsAlpha(double alpha)
{
    // Fades every direct subview except the blur. The blur is brought in and out by setting and
    // clearing its effect instead of its alpha.
    for (QWidget* subview : View::subviews(view())) {
        if (!qobject_cast<VisualEffectView*>(subview))
            View::setAlpha(subview, alpha);
    }
}

void PauseViewController::hideContent() { setSubviewsAlpha(0); }

void PauseViewController::showContent() { setSubviewsAlpha(1); }

void PauseViewController::setupBlur()
{
    QWidget* root = view();
    visualEffectView_ = new VisualEffectView;
    visualEffectView_->setObjectName(QStringLiteral("pauseBlur"));
    View::setUserInteractionEnabled(visualEffectView_, false);
    View::setBackgroundColor(root, QColor(Qt::transparent));
    // Index 0 puts the blur behind the title and buttons. The transparent root lets the game
    // underneath show through to be blurred.
    View::insertSubview(root, visualEffectView_, 0);
    View::layoutIfNeeded(root);
}

void PauseViewController::viewDidLayoutSubviews()
{
    QWidget* root = view();
    const QRectF bounds(QPointF(0, 0), QSizeF(root->size()));
    // The blur covers the screen and moves with it. (Enlarged beyond the window, as a phone does for
    // its transitions, it would only blur the window's blank surroundings into a white rim.)
    if (visualEffectView_)
        View::setFrame(visualEffectView_, bounds);
    // Example for an 800×600 view: width = min(736, 320) = 320, total = 48 + 28 + 112 + 16 = 204,
    // y = max(24, 198) = 198 and x = 240. The title sits at y 198, resume at 274 and main menu at
    // 346. On a short view the title still starts at least 24 from the top.
    const double width = std::min(bounds.width() - 64, 320.0);
    const double buttonHeight = 56;
    const double gap = 16;
    const double titleHeight = 48;
    const double total = titleHeight + 28 + 2 * buttonHeight + gap;
    double y = std::max(24.0, (bounds.height() - total) / 2);
    const double x = (bounds.width() - width) / 2;
    titleLabel_->setGeometry(QRectF(x, y, width, titleHeight).toRect());
    y += titleHeight + 28;
    View::setFrame(resumeButton_, QRectF(x, y, width, buttonHeight));
    y += buttonHeight + gap;
    View::setFrame(mainMenuButton_, QRectF(x, y, width, buttonHeight));
}

void PauseViewController::viewDidAppear(bool animated)
{
    StyledStatusBarViewController::viewDidAppear(animated);
    View::animate(0.3, [this] {
        visualEffectView_->setEffect(VisualEffectView::BlurEffectStyle::light);
        showContent();
    });
}

bool PauseViewController::backAction()
{
    onPlay();
    return true;
}

void PauseViewController::onPlay()
{
    // A second tap or Esc during the fade does nothing, so only one dismissal ever starts.
    if (shouldResumeGameUponDismissal_)
        return;
    shouldResumeGameUponDismissal_ = true;
    fadeOutAndDismiss();
}

void PauseViewController::fadeOutAndDismiss()
{
    // The completion may fire after this controller is destroyed; the QPointer lets it return
    // instead of touching freed memory.
    QPointer<PauseViewController> self(this);
    View::animate(
        0.3,
        [this] {
            visualEffectView_->setEffect(std::nullopt);
            setSubviewsAlpha(0);
        },
        [self](bool) {
            if (!self)
                return;
            // Dismissal is unanimated because the fade has already hidden everything. The delegate
            // resumes the game only after the overlay is gone.
            self->dismiss(false, [self] {
                if (self && self->shouldResumeGameUponDismissal_ && self->delegate_)
                    self->delegate_->resumeGame();
            });
        });
}

void PauseViewController::onMainMenu()
{
    // The presenter chain runs game, then the screen that opened it, then the screen above that,
    // which dismisses everything it presented. If the chain is shorter than that, nothing happens.
    ViewController* game = presentingViewController();
    ViewController* opener = game ? game->presentingViewController() : nullptr;
    ViewController* list = opener ? opener->presentingViewController() : nullptr;
    if (list)
        list->dismiss(true);
}
