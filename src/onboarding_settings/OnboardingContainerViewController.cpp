/*
 * Runs the onboarding as a row of storyboard pages inside a paged scroll view that only code
 * moves. The container owns the next and "No thanks" buttons. Taps go through busy(), then
 * advancePage() raises page_, prepares that page and calls scrollToPage(), whose animation ends in
 * arrivedAtPage(). The flags scrolling_, permissionPending_ and flowEnded_ block taps while a
 * slide, a permission request or the ending is under way. On the reminder page, next asks for
 * notification permission first. Advancing past that page presents the main screen and records
 * that the tutorial has been seen.
 */
#include "onboarding_settings/OnboardingContainerViewController.h"

#include "controls/AccidentalButton.h"
#include "model/VelkUserDefaults.h"
#include "onboarding_settings/EmailAddress.h"
#include "onboarding_settings/OnboardingDeveloperViewController.h"
#include "onboarding_settings/OnboardingNameLabelViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/OnboardingPageLayout.h"
#include "onboarding_settings/OnboardingReminderViewController.h"
#include "onboarding_settings/OnboardingStartViewController.h"
#include "onboarding_settings/OnboardingTableViewController.h"
#include "persistence/NotificationScheduler.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/Button.h"
#include "ui_kit/DatePicker.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/ScrollView.h"
#include "ui_kit/Storyboard.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// Registers a factory under storyboardIdentifier when static initialisation runs, so the
// storyboard can create the onboarding by name.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(
        OnboardingContainerViewController::storyboardIdentifier, [] { return new OnboardingContainerViewController; });
});

// The next button is a pill 54 high and at most 320 wide; the "No thanks" button below it uses the
// same width.
constexpr int nextButtonHeight = 54;
constexpr int maximumButtonWidth = 320;

// A white pill of the button's size, drawn sharp for the screen.
QImage pillImage(const QSize& size, double scale)
{
    // The image has device pixels: a 320 x 54 button at scale 2 gives 640 x 108 pixels. The pixel
    // ratio set below makes it draw at 320 x 54, and a radius of half the height rounds both ends
    // fully.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), size.height() / 2.0, size.height() / 2.0);
    painter.fillPath(pill, Qt::white);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

// The pages that wait for the user's input before the next button comes back.
bool waitsForInput(int page) { return page == 1 || page == 2 || page == 3 || page == 6; }

}

OnboardingContainerViewController::OnboardingContainerViewController(QObject* parent)
    : OnboardingViewController(parent)
{
}

OnboardingContainerViewController::~OnboardingContainerViewController() = default;

void OnboardingContainerViewController::viewDidLoad()
{
    OnboardingViewController::viewDidLoad();
    setupLayout();
}

void OnboardingContainerViewController::setupLayout()
{
    QWidget* root = view();
    scrollView_ = new ScrollView;
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    // Only the buttons and the pages move the onboarding on: no wheel, drag or key scrolls it.
    scrollView_->setScrollEnabled(false);
    // Paging applies to the offsets that the code sets.
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    View::addSubview(root, scrollView_);

    nextButton_ = new Button;
    nextButton_->setObjectName(QStringLiteral("nextButton"));
    nextButton_->setFont(OnboardingPageLayout::font(true, 20));
    nextButton_->setTitle(localized("Next"));
    nextButton_->setTitleColor(QColor(40, 40, 40));
    nextButton_->setCursor(Qt::PointingHandCursor);
    View::addSubview(root, nextButton_);
    connect(nextButton_, &QAbstractButton::clicked, this, &OnboardingContainerViewController::nextTapped);

    // Thin small white letters over the lightest part of the picture: a darker shadow than most.
    auto* noThanks = new AccidentalButton;
    noThanks->setTitleShadowStrength(4);
    noThanksButton_ = noThanks;
    noThanksButton_->setObjectName(QStringLiteral("noThanksButton"));
    noThanksButton_->setFont(OnboardingPageLayout::font(false, 17));
    noThanksButton_->setTitleColor(QColor(Qt::white));
    noThanksButton_->setTitle(localized("No thanks"));
    noThanksButton_->setCursor(Qt::PointingHandCursor);
    // Starts invisible; advancePage fades it in on the reminder page, and only when it is still at
    // alpha 0.
    View::setAlpha(noThanksButton_, 0);
    View::addSubview(root, noThanksButton_);
    connect(noThanksButton_, &QAbstractButton::clicked, this, &OnboardingContainerViewController::noThanksTapped);
}

void OnboardingContainerViewController::viewWillAppear(bool animated)
{
    OnboardingViewController::viewWillAppear(animated);
    // The pages are made only on the first appearance; later appearances reuse them.
    if (viewControllers_.empty())
        setupPages();
    // The start page's animation runs only while the onboarding is on screen and the start page is
    // in sight.
    updateStartPageAnimation();
}

void OnboardingContainerViewController::viewDidDisappear(bool animated)
{
    OnboardingViewController::viewDidDisappear(animated);
    updateStartPageAnimation();
}

void OnboardingContainerViewController::setupPages()
{
    // When this screen did not come from a storyboard, the pages are made from the one named
    // "Main".
    Storyboard& board = storyboard() ? *storyboard() : Storyboard::named(QStringLiteral("Main"));
    // The order of pageIdentifiers fixes the page numbers that the code relies on: 1, 2, 3, 4, 6
    // and reminderPage.
    for (const QString& identifier : pageIdentifiers) {
        ViewController* page = board.instantiateViewController(identifier);
        // Owned by the onboarding, but not one of its child screens: the pages get no appearance
        // events of their own.
        page->setParent(this);
        QWidget* pageView = page->view();
        View::addSubview(scrollView_->contentView(), pageView);
        View::setBackgroundColor(pageView, QColor(Qt::transparent));
        pageView->show();
        viewControllers_.push_back(page);

        // Direct child labels with text are translated in the "velk" context, using their current
        // text as the source.
        for (QLabel* label : pageView->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (!label->text().isEmpty())
                label->setText(QCoreApplication::translate("velk", label->text().toUtf8().constData()));
        }

        // Only the name, table and developer pages get delegates, and the name page gets two, both
        // pointing back here.
        if (auto* name = qobject_cast<OnboardingNameViewController*>(page)) {
            name->delegate = this;
            name->nameDelegate = this;
        } else if (auto* table = qobject_cast<OnboardingTableViewController*>(page)) {
            table->delegate = this;
        } else if (auto* developer = qobject_cast<OnboardingDeveloperViewController*>(page)) {
            developer->delegate = this;
        }
    }
    // Checks that the pages at fixed places are of the types that the static_casts below assume.
    if (!qobject_cast<OnboardingStartViewController*>(viewControllers_.at(0))
        || !qobject_cast<OnboardingTableViewController*>(viewControllers_.at(3))
        || !qobject_cast<OnboardingNameLabelViewController*>(viewControllers_.at(4))
        || !qobject_cast<OnboardingReminderViewController*>(viewControllers_.at(reminderPage)))
        installationError(QStringLiteral("an onboarding page is not the screen its place needs"));
    // Only the current page takes input.
    enablePages(page_, page_);
    View::layoutIfNeeded(view());
}

void OnboardingContainerViewController::viewDidLayoutSubviews()
{
    if (!scrollView_)
        return;
    // Pages lie side by side, page i at x = i * w: with w 400, page 3 starts at 1200.
    const int w = view()->width();
    const int h = view()->height();
    scrollView_->setGeometry(0, 0, w, h);
    for (std::size_t i = 0; i < viewControllers_.size(); ++i)
        viewControllers_[i]->view()->setGeometry(int(i) * w, 0, w, h);
    scrollView_->setContentSize(QSizeF(double(viewControllers_.size()) * w, h));
    // The page in sight stays in sight at any window size; a slide under way lands on it by itself.
    if (!scrolling_)
        scrollView_->setContentOffset(QPointF(page_ * w, 0));

    // Example: a 300-wide view gives buttons 236 wide; an 800-wide view caps them at 320.
    const int buttonWidth = std::min(w - 64, maximumButtonWidth);
    const QRect next((w - buttonWidth) / 2, h - 56 - nextButtonHeight, buttonWidth, nextButtonHeight);
    // The pill image is redrawn only when the button's size or place changed.
    if (nextButton_->geometry() != next) {
        nextButton_->setGeometry(next);
        nextButton_->setBackgroundImage(pillImage(next.size(), std::max(1.0, nextButton_->devicePixelRatioF())));
    }
    // "No thanks" sits in the 48 pixels below the next button, 36 high.
    noThanksButton_->setGeometry((w - buttonWidth) / 2, h - 48, buttonWidth, 36);
}

void OnboardingContainerViewController::enablePages(int from, int to)
{
    // The range is inclusive; pages outside it are disabled and take no input.
    for (int i = 0; i < int(viewControllers_.size()); ++i)
        viewControllers_[i]->view()->setEnabled(i >= from && i <= to);
}

void OnboardingContainerViewController::updateStartPageAnimation()
{
    if (viewControllers_.empty())
        return;
    // Safe to cast because setupPages has checked that page 0 is the start page.
    auto* start = static_cast<OnboardingStartViewController*>(viewControllers_.front());
    const bool onScreen = appearance() == Appearance::appearing || appearance() == Appearance::appeared;
    // Still in sight while the pages slide away from it.
    const bool inSight = page_ == 0 || (page_ == 1 && scrolling_);
    if (onScreen && inSight)
        start->startAnimating();
    else
        start->stopAnimating();
}

// Every tap and page request first passes this test.
bool OnboardingContainerViewController::busy() const { return flowEnded_ || scrolling_ || permissionPending_; }

void OnboardingContainerViewController::nextTapped()
{
    // A tap while the pages move, or while the permission is asked, would skip a page unseen.
    if (busy())
        return;
    // On the reminder page, next asks for permission until it has been granted, whereas "No
    // thanks" moves on at once.
    if (page_ == reminderPage && !notificationPermissionGranted_) {
        requestNotificationPermission();
        return;
    }
    advancePage();
}

void OnboardingContainerViewController::noThanksTapped()
{
    if (busy())
        return;
    advancePage();
}

// Gets the same busy() guard as the two buttons.
void OnboardingContainerViewController::goToNextPage()
{
    if (busy())
        return;
    advancePage();
}

void OnboardingContainerViewController::advancePage()
{
    // Callers such as the permission callback skip busy(), so the ended flow is checked again
    // here.
    if (flowEnded_)
        return;
    ++page_;
    // The reminder page is the last one, so moving on from it ends the onboarding.
    if (page_ > reminderPage) {
        endFlow();
        return;
    }
    // Pages that wait for input hide the next button, and the slide to them starts after
    // waitingScrollDelay instead of at once.
    const bool waits = waitsForInput(page_);
    if (waits)
        hideNextButton();
    // The table is reloaded as it comes into view, so it shows the current data.
    if (page_ == 3)
        static_cast<OnboardingTableViewController*>(viewControllers_.at(3))->tableView()->reloadData();
    // The greeting uses the name stored by nameEntered() on an earlier page.
    if (page_ == 4)
        static_cast<OnboardingNameLabelViewController*>(viewControllers_.at(4))
            ->greet(UserDefaults::standard().string(QStringLiteral("name")));
    if (page_ == reminderPage) {
        // Fades in only from 0, so coming back to the page does not run the fade again.
        if (View::alpha(noThanksButton_) == 0) {
            View::animate(0.7, 0, 0.5, 1.0, AnimationOption::curveEaseIn, [this] {
                View::setAlpha(noThanksButton_, 1);
                View::setTransform(noThanksButton_, QTransform());
            });
        }
        DesktopServices::requestReview();
    }
    scrollToPage(waits ? waitingScrollDelay : 0);
}

void OnboardingContainerViewController::scrollToPage(double delay)
{
    // Marked as scrolling before the animation, so busy() blocks taps right away.
    scrolling_ = true;
    // Each slide gets a new generation; only the completion of the latest slide calls
    // arrivedAtPage(), so a slide that was overtaken cannot finish early.
    const int generation = ++scrollGeneration_;
    // During the slide the page being left and the page arriving both stay enabled.
    enablePages(page_ - 1, page_);
    const QPointF target(page_ * scrollView_->width(), scrollView_->contentOffset().y());
    // The QPointer lets the completion do nothing if the onboarding is gone before the animation
    // ends.
    QPointer<OnboardingContainerViewController> self(this);
    View::animate(
        scrollDuration, delay, 0.75, 0.8,
        AnimationOption::allowUserInteraction | AnimationOption::beginFromCurrentState | AnimationOption::curveEaseIn,
        [this, target] { scrollView_->setContentOffset(target); },
        [self, generation](bool) {
            if (self && generation == self->scrollGeneration_)
                self->arrivedAtPage();
        });
}

void OnboardingContainerViewController::arrivedAtPage()
{
    // Clearing this first lets updateStartPageAnimation() see that the slide has ended.
    scrolling_ = false;
    // The window may have changed size while the pages moved.
    scrollView_->setContentOffset(QPointF(page_ * scrollView_->width(), scrollView_->contentOffset().y()));
    enablePages(page_, page_);
    updateStartPageAnimation();
    // The next button comes back on page 4; on pages 1 to 3 the pages themselves move the flow on.
    if (page_ == 4)
        showNextButton();
    // Page 1 is the name page, so the keyboard goes straight to its field.
    if (page_ == 1)
        static_cast<OnboardingNameViewController*>(viewControllers_.at(1))->nameField()->setFocus(Qt::OtherFocusReason);
}

void OnboardingContainerViewController::showNextButton()
{
    // Shows only from alpha 0 and hides only from alpha 1, so a call while the button is already
    // in that state starts no second animation.
    if (View::alpha(nextButton_) != 0)
        return;
    View::animate(0.7, 0, 0.5, 1.0, AnimationOption::curveEaseIn, [this] {
        View::setAlpha(nextButton_, 1);
        View::setTransform(nextButton_, QTransform());
    });
}

void OnboardingContainerViewController::hideNextButton()
{
    if (View::alpha(nextButton_) != 1)
        return;
    View::animate(0.2, [this] {
        View::setAlpha(nextButton_, 0);
        // Shrinks while it fades; showNextButton resets the transform.
        View::setTransform(nextButton_, QTransform::fromScale(0.8, 0.8));
    });
}

void OnboardingContainerViewController::nameEntered(const QString& name)
{
    // Stored under "name", which advancePage reads for the greeting on page 4.
    UserDefaults::standard().set(QStringLiteral("name"), name);
}

void OnboardingContainerViewController::emailEntered(const QString& email)
{
    // Text that fails the check is not stored, and no message is shown.
    if (EmailAddress::isWellFormed(email))
        UserDefaults::standard().set(QStringLiteral("email"), email);
}

void OnboardingContainerViewController::requestNotificationPermission()
{
    // The flag keeps busy() true for the whole request, and both buttons are also disabled.
    permissionPending_ = true;
    nextButton_->setEnabled(false);
    noThanksButton_->setEnabled(false);
    ReminderPermission::request(this, [this](ReminderPermission::Answer answer) { permissionAnswered(answer); });
}

void OnboardingContainerViewController::permissionAnswered(ReminderPermission::Answer answer)
{
    // On any answer but granted, the buttons are enabled again and the user stays on the reminder
    // page.
    if (answer != ReminderPermission::Answer::granted) {
        // On a desktop the answer is usually the machine's, not the user's: say why, and offer the way
        // on that "No thanks" gives. Staying leaves the page as it was, and a later next asks again.
        permissionPending_ = false;
        nextButton_->setEnabled(true);
        noThanksButton_->setEnabled(true);
        showReminderUnavailableAlert(answer);
        return;
    }
    // permissionPending_ stays true through this delay, so taps are still ignored until the
    // callback runs.
    delay(permissionGrantedDelay, this, [this] {
        permissionPending_ = false;
        notificationPermissionGranted_ = true;
        // A user who never turned the picker would otherwise end with reminders on and none scheduled.
        VelkUserDefaults settings;
        // A date already stored is kept; only a missing one is taken from the picker.
        if (!settings.notificationDate()) {
            auto* reminder = static_cast<OnboardingReminderViewController*>(viewControllers_.at(reminderPage));
            settings.setNotificationDate(reminder->picker()->date());
        }
        UserDefaults::standard().set(QStringLiteral("notificationsOn"), true);
        NotificationScheduler::scheduleReminder();
        // The reminder page is last, so this advance ends the onboarding.
        advancePage();
    });
}

void OnboardingContainerViewController::showReminderUnavailableAlert(ReminderPermission::Answer cause)
{
    // The alert can outlive the onboarding, so its action reaches it through a QPointer.
    QPointer<OnboardingContainerViewController> self(this);
    ReminderPermission::showUnavailable(*this, cause,
        localized("You can go on without a reminder and turn it on later in the settings."),
        { { localized("Go On Without a Reminder"), AlertController::Action::Style::defaultStyle,
              [self] {
                  // Same path as "No thanks": it advances past the reminder page and ends the
                  // flow.
                  if (self)
                      self->noThanksTapped();
              } },
            { localized("Stay"), AlertController::Action::Style::cancel, {} } });
}

void OnboardingContainerViewController::endFlow()
{
    // Set first, so busy() and advancePage() refuse anything further while the main screen is
    // presented.
    flowEnded_ = true;
    Storyboard& board = storyboard() ? *storyboard() : Storyboard::named(QStringLiteral("Main"));
    ViewController* main = board.instantiateViewController(QStringLiteral("main"));
    main->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    // This controller supplies the presentation transition for the main screen.
    main->setTransitioningDelegate(this);
    present(main, true);
    // Recorded after the main screen has been presented.
    UserDefaults::standard().set(QStringLiteral("hasSeenTutorial"), true);
}
