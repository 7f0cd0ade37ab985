/*
 * Builds and runs a modal alert: a dimmed full-window root holding a fixed-width rounded card with
 * a title, a message and one flat button per action. The controller is its own transitioning
 * delegate, so presenting and dismissing both fade the root over 0.2 s. Button clicks, Esc
 * (backAction) and Return (the event filter) all go through tapAction, which lets only the first
 * answer through, dismisses and runs the handler once the dismissal completes. loadView makes the
 * buttons from the actions it finds, and viewDidLayoutSubviews stacks the parts and centres the
 * card.
 */
#include "ui_kit/AlertController.h"

#include "ui_kit/View.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Pixels; the labels keep 16 px on each side, leaving 238 px for text.
constexpr double cardWidth = 270;
constexpr double buttonHeight = 44;

// Fades the alert's view in or out over the screen below.
class AlertFadeAnimationController final : public ViewControllerAnimatedTransitioning {
public:
    explicit AlertFadeAnimationController(bool presenting)
        : presenting_(presenting)
    {
    }

    // Seconds, used as the fade's length in View::animate.
    double transitionDuration(const TransitionContext*) const override { return 0.2; }

    void animateTransition(TransitionContext& context) override
    {
        // Presenting fades in the incoming controller's view; dismissing fades out the outgoing
        // one.
        QWidget* view = presenting_ ? context.toViewController()->view() : context.fromViewController()->view();
        if (presenting_) {
            View::addSubview(context.containerView(), view);
            View::setFrame(view, QRectF(context.containerView()->rect()));
            // Covers the whole container and starts transparent, so the fade runs from 0 to 1.
            View::setAlpha(view, 0);
        }
        // The completion holds the context until it runs, and reports the transition as not
        // completed when it was cancelled.
        auto keep = context.shared_from_this();
        View::animate(
            transitionDuration(&context), 0, AnimationOption::curveEaseOut,
            [&] { View::setAlpha(view, presenting_ ? 1 : 0); },
            [keep](bool) { keep->completeTransition(!keep->transitionWasCancelled()); });
    }

private:
    bool presenting_;
};

}

AlertController::AlertController(QString title, QString message, Style style)
    : message_(std::move(message))
    , style_(style)
{
    setTitle(title);
    // The screen below stays in place and shows through the translucent root.
    setModalPresentationStyle(ModalPresentationStyle::overCurrentContext);
    // Makes the two animationControllerFor methods below the ones used for this alert.
    setTransitioningDelegate(this);
}

void AlertController::addAction(Action action) { actions_.push_back(std::move(action)); }

int AlertController::preferredAction() const
{
    // An index set out of range counts as unset: 5 with two actions falls through.
    if (preferred_ >= 0 && preferred_ < int(actions_.size()))
        return preferred_;
    // One action is preferred even unset; two or more with none set give -1, so Return does
    // nothing.
    return actions_.size() == 1 ? 0 : -1;
}

bool AlertController::backAction()
{
    // The first cancel action in the list wins; with no cancel action and several others, false
    // leaves Esc unhandled.
    for (int i = 0; i < int(actions_.size()); ++i) {
        if (actions_[std::size_t(i)].style == Action::Style::cancel) {
            tapAction(i);
            return true;
        }
    }
    if (actions_.size() == 1) {
        tapAction(0);
        return true;
    }
    return false;
}

void AlertController::tapAction(int index)
{
    // One answer per alert, however quickly the keys and clicks come.
    if (index < 0 || index >= int(actions_.size()) || answered_)
        return;
    // Set before dismissing, so a second click or key during the fade-out is ignored.
    answered_ = true;
    auto handler = actions_[std::size_t(index)].handler;
    // The handler runs only after the alert has been dismissed.
    dismiss(true, [handler] {
        if (handler)
            handler();
    });
}

std::shared_ptr<ViewControllerAnimatedTransitioning> AlertController::animationControllerForPresented(
    ViewController*, ViewController*, ViewController*)
{
    return std::make_shared<AlertFadeAnimationController>(true);
}

std::shared_ptr<ViewControllerAnimatedTransitioning> AlertController::animationControllerForDismissed(ViewController*)
{
    return std::make_shared<AlertFadeAnimationController>(false);
}

bool AlertController::emphasised(int index) const
{
    // The preferred action stands out; without one, the cancel action does.
    if (preferred_ >= 0 && preferred_ < int(actions_.size()))
        return index == preferred_;
    // With no valid preferred action, every cancel action is bold.
    return actions_[std::size_t(index)].style == Action::Style::cancel;
}

void AlertController::loadView()
{
    auto* root = new View;
    View::setBackgroundColor(root, QColor(0, 0, 0, 90));
    card_ = new View;
    View::setBackgroundColor(card_, QColor(248, 248, 248, 245));
    View::layer(card_).setCornerRadius(14);
    View::addSubview(root, card_);

    titleLabel_ = new QLabel(title());
    messageLabel_ = new QLabel(message_);
    for (QLabel* label : { titleLabel_, messageLabel_ }) {
        // Alerts name addresses, links and the user's own values: shown as written, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        View::addSubview(card_, label);
    }
    QFont bold = titleLabel_->font();
    bold.setPixelSize(17);
    bold.setWeight(QFont::DemiBold);
    titleLabel_->setFont(bold);
    QFont plain = messageLabel_->font();
    plain.setPixelSize(13);
    messageLabel_->setFont(plain);
    // So that an address or a link in it can be copied instead of typed again.
    messageLabel_->setObjectName(QStringLiteral("alertMessage"));
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    messageLabel_->setCursor(Qt::IBeamCursor);
    messageLabel_->setFocusPolicy(Qt::ClickFocus);

    // buttons_ keeps the same order as actions_, so a button's position is its action index for
    // tapAction and Return.
    for (int i = 0; i < int(actions_.size()); ++i) {
        const Action& action = actions_[std::size_t(i)];
        auto* button = new QPushButton(action.title);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; border-top: 1px solid #d0d0d0; "
                           "font-size: 17px; %2 background: transparent; }"
                           "QPushButton:focus { background: rgba(10, 132, 255, 38); }")
                .arg(action.style == Action::Style::destructive ? QStringLiteral("#ff3b30") : QStringLiteral("#007aff"),
                    emphasised(i) ? QStringLiteral("font-weight: 600;") : QString()));
        connect(button, &QPushButton::clicked, this, [this, i] { tapAction(i); });
        View::addSubview(card_, button);
        buttons_.push_back(button);
    }
    // The root sees key presses that reach it, and the message label sees Ctrl+C while it has the
    // focus.
    root->installEventFilter(this);
    messageLabel_->installEventFilter(this);
    setView(root);
}

void AlertController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The keyboard starts on the preferred button, so that Return and Space agree.
    const int preferred = preferredAction();
    if (preferred >= 0)
        buttons_[std::size_t(preferred)]->setFocus(Qt::TabFocusReason);
}

bool AlertController::eventFilter(QObject* watched, QEvent* event)
{
    // messageLabel_ is null until loadView has run.
    const bool inAlert = watched == viewIfLoaded() || (messageLabel_ && watched == messageLabel_);
    if (inAlert && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // The selected part of the message, or all of it when nothing is selected.
        QGuiApplication::clipboard()->setText(
            messageLabel_->hasSelectedText() ? messageLabel_->selectedText() : message_);
        // Consumed, so the copy key goes no further.
        return true;
    }
    if (watched == viewIfLoaded() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A focused button answers for itself; elsewhere Return means the preferred action.
            const auto focused = std::find(buttons_.begin(), buttons_.end(), QApplication::focusWidget());
            // A focused second button gives 1 even when action 0 is preferred.
            const int index = focused != buttons_.end() ? int(focused - buttons_.begin()) : preferredAction();
            if (index >= 0) {
                tapAction(index);
                return true;
            }
        }
    }
    return ViewController::eventFilter(watched, event);
}

void AlertController::viewDidLayoutSubviews()
{
    // Nothing to place before loadView has made the card.
    if (!card_)
        return;
    const double inner = cardWidth - 32;
    const int titleHeight = titleLabel_->heightForWidth(int(inner));
    // An empty message takes no height, but its gaps stay: a 22 px title, no message and two
    // buttons give 20+22+4+0+20+44+44 = 154 px of card.
    const int messageHeight = message_.isEmpty() ? 0 : messageLabel_->heightForWidth(int(inner));
    double y = 20;
    titleLabel_->setGeometry(16, int(y), int(inner), titleHeight);
    y += titleHeight + 4;
    messageLabel_->setGeometry(16, int(y), int(inner), messageHeight);
    y += messageHeight + 20;
    for (QWidget* button : buttons_) {
        button->setGeometry(0, int(y), int(cardWidth), int(buttonHeight));
        y += buttonHeight;
    }
    const QWidget* root = view();
    // Centres the card in the root both ways; y is by now the card's full height.
    card_->setGeometry(int((root->width() - cardWidth) / 2), int((root->height() - y) / 2), int(cardWidth), int(y));
}
