/*
 * Builds the settings screen's header and a container, then embeds the settings table through the
 * storyboard segue. prepare catches that segue, keeps a guarded pointer to the table and makes
 * this screen its delegate. Layout centres the header and the table in a column at most 600 wide.
 * As delegate, it presents the themes and apps screens from the Main storyboard with a vertical
 * slide it supplies itself, and it opens the review and store links through LinkOpener. A support
 * mail is written only to a configured address that passes the check; otherwise, or when mail
 * cannot be handed over, the screen explains instead.
 */
#include "onboarding_settings/SettingsViewController.h"

#include "controls/IconButton.h"
#include "controls/VerticalSlideAnimationController.h"
#include "onboarding_settings/ExternalLinks.h"
#include "onboarding_settings/LinkOpener.h"
#include "onboarding_settings/SettingsHeaderBar.h"
#include "onboarding_settings/SettingsTableViewController.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/Button.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>

namespace {

const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(
        SettingsViewController::storyboardIdentifier, [] { return new SettingsViewController; });
});

constexpr int maximumContentWidth = 600;

}

SettingsViewController::SettingsViewController(QObject* parent)
    : ColoredViewController(parent)
    , quintelURL_(ExternalLinks(UserDefaults::standard()).quintelStorePage())
{
}

void SettingsViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    setupLayout();
    // Runs after setupLayout because it needs tableContainer_; prepare below handles this segue.
    embed(embedSegueIdentifier, tableContainer_);
}

void SettingsViewController::setupLayout()
{
    QWidget* root = view();
    header_ = new SettingsHeaderBar(localized("Settings"));
    topLeftIcon_ = new IconButton(QStringLiteral("app_quintel"));
    topLeftIcon_->setObjectName(QStringLiteral("topLeftIcon"));
    topLeftIcon_->setImageSize(QSizeF(36, 36));
    topLeftIcon_->setImageCornerRadius(9);
    topLeftIcon_->setAccessibleName(QStringLiteral("Quintel"));
    topLeftIcon_->setToolTip(localized("Quintel in the store"));
    header_->setLeftButton(topLeftIcon_);
    connect(topLeftIcon_, &QAbstractButton::clicked, this, &SettingsViewController::onTopLeftIcon);

    backButton_ = new Button;
    backButton_->setObjectName(QStringLiteral("backButton"));
    QFont font(QStringLiteral("SFCompactText-Semibold"));
    font.setPixelSize(18);
    backButton_->setFont(font);
    backButton_->setTitle(localized("Done"));
    backButton_->setTitleColor(QColor(Qt::white));
    backButton_->setCursor(Qt::PointingHandCursor);
    header_->setRightButton(backButton_);
    connect(backButton_, &QAbstractButton::clicked, this, &SettingsViewController::onBack);
    View::addSubview(root, header_);

    tableContainer_ = new View;
    tableContainer_->setObjectName(QStringLiteral("tableContainer"));
    View::addSubview(root, tableContainer_);
}

void SettingsViewController::viewDidLayoutSubviews()
{
    // Layout can run before viewDidLoad has built the header, and then there is nothing to place
    // yet.
    if (!header_)
        return;
    const int w = view()->width();
    const int h = view()->height();
    const int contentWidth = std::min(w, maximumContentWidth);
    // Centres the column: with w = 1000 the content is 600 wide at left 200; with w = 375 it is
    // 375 wide at left 0.
    const int left = (w - contentWidth) / 2;
    header_->setGeometry(left, 8, contentWidth, SettingsHeaderBar::barHeight);
    const int top = 8 + SettingsHeaderBar::barHeight + 8;
    // The table fills the rest below the header, with 8-pixel gaps above and below the bar; its
    // height is floored at 0 on very short views.
    tableContainer_->setGeometry(left, top, contentWidth, std::max(0, h - top));
}

void SettingsViewController::prepare(StoryboardSegue& segue, const std::any& sender)
{
    ColoredViewController::prepare(segue, sender);
    // Other segues pass through untouched after the base class has seen them.
    if (segue.identifier() != embedSegueIdentifier)
        return;
    auto* table = qobject_cast<SettingsTableViewController*>(segue.destination());
    // Only a SettingsTableViewController can serve as the embedded table; any other destination is
    // reported through installationError.
    if (!table)
        installationError(QStringLiteral("the settings table is not a SettingsTableViewController"));
    settingsTableViewController_ = table;
    table->setDelegate(this);
}

void SettingsViewController::onTopLeftIcon()
{
    // The key of the store-page setting goes along with the URL fixed at construction.
    LinkOpener::open(*this, quintelURL_, ExternalLinks::quintelStorePageKey);
}

void SettingsViewController::onBack() { dismiss(true); }

bool SettingsViewController::backAction()
{
    // Closing by the back action does the same as Done, and returning true reports the action as
    // handled.
    onBack();
    return true;
}

void SettingsViewController::showApps() { presentFromMain(QStringLiteral("appsViewController")); }

void SettingsViewController::showThemes() { presentFromMain(QStringLiteral("themeViewController")); }

void SettingsViewController::presentFromMain(const QString& identifier)
{
    // A second tap while a screen slides in would present nothing and leave its screen behind.
    if (presentedViewController())
        return;
    ViewController* screen = Storyboard::named(QStringLiteral("Main")).instantiateViewController(identifier);
    // This screen becomes the transitioning delegate, so the two animationController methods below
    // choose the slide.
    screen->setTransitioningDelegate(this);
    screen->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    present(screen, true);
}

QString SettingsViewController::supportMailBody()
{
    return localized("Having trouble? We're here to help! Type your message below, tap \"Send\", and we'll get back "
                     "to you as soon as possible.")
        + QStringLiteral("\n\n\n\n\n\n ");
}

void SettingsViewController::contactSupport()
{
    // The address is a setting: a mail is only ever written to one that passes the e-mail check.
    const ExternalLinks links(UserDefaults::standard());
    const std::optional<QString> address = links.supportMailAddress();
    if (!address) {
        // An empty address gets LinkOpener's general not-set reason; a non-empty address that
        // fails the check gets the invalid-address message.
        LinkOpener::showNotSet(*this,
            links.supportAddress().isEmpty() ? LinkOpener::notSetReason()
                                             : localized("The support address is not a valid e-mail address."),
            ExternalLinks::supportAddressKey);
        return;
    }
    if (!DesktopServices::canSendMail()) {
        showMailUnavailableAlert();
        return;
    }
    const MailDraft draft { { *address }, supportSubject, supportMailBody() };
    // Handing the mail over can still fail (the mail program does not start): that is no success.
    if (!DesktopServices::composeMail(draft))
        showMailUnavailableAlert();
}

void SettingsViewController::showMailUnavailableAlert()
{
    // Shows at most one alert: nothing happens while another screen or alert is presented.
    if (presentedViewController())
        return;
    const QString address = ExternalLinks(UserDefaults::standard()).supportAddress();
    // The key keeps the phone's wording; the English translation names the desktop's mail program.
    auto* alert = new AlertController(localized("Oops"),
        localized("It looks like you haven't setup Apple Mail. Setup mail in settings, or use your favorite email app "
                  "and email us at ")
            + address + QStringLiteral("."));
    alert->addAction({ QStringLiteral("Ok"), AlertController::Action::Style::defaultStyle, {} });
    present(alert, true);
}

void SettingsViewController::openWriteReview()
{
    LinkOpener::open(
        *this, ExternalLinks(UserDefaults::standard()).writeReviewPage(), ExternalLinks::writeReviewPageKey);
}

std::shared_ptr<ViewControllerAnimatedTransitioning> SettingsViewController::animationControllerForPresented(
    ViewController*, ViewController*, ViewController*)
{
    // The presented screen slides with Direction::above, and the dismissed one with
    // Direction::below.
    return std::make_shared<VerticalSlideAnimationController>(Direction::above);
}

std::shared_ptr<ViewControllerAnimatedTransitioning> SettingsViewController::animationControllerForDismissed(
    ViewController*)
{
    return std::make_shared<VerticalSlideAnimationController>(Direction::below);
}
