/*
 * Builds the seventh onboarding page, registered as "onboarding7": a scrolling note with a title
 * and a long text, laid out in the shared content column above the button room. viewDidLoad puts
 * the labels into the scroll view's content view, viewDidLayoutSubviews sizes them and the
 * content, and each scroll tells the delegate whether the text's end is in sight, which shows or
 * hides the next button.
 */
#include "onboarding_settings/OnboardingDeveloperViewController.h"

#include "onboarding_settings/OnboardingContainerViewController.h"
#include "onboarding_settings/OnboardingDeveloperDelegate.h"
#include "onboarding_settings/OnboardingPageLayout.h"
#include "platform/Localization.h"
#include "ui_kit/ScrollView.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>

namespace {

const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(QStringLiteral("onboarding7"), [] { return new OnboardingDeveloperViewController; });
});

}

OnboardingDeveloperViewController::OnboardingDeveloperViewController(QObject* parent)
    : ViewController(parent)
{
}

void OnboardingDeveloperViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    scrollView_ = new ScrollView;
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    scrollView_->setShowsHorizontalScrollIndicator(false);
    View::addSubview(view(), scrollView_);
    // The title label is made with the English text and then given its localized text at once; the
    // text label starts empty and is filled the same way.
    titleLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk", "A note from the developer"), true, 28, QStringLiteral("titleLabel"));
    titleLabel_->setText(localized("A note from the developer"));
    View::addSubview(scrollView_->contentView(), titleLabel_);
    textLabel_ = OnboardingPageLayout::makeLabel("", false, 18, QStringLiteral("textLabel"));
    textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textLabel_->setText(localized(
        "Velk began as a small tool for my own practice: I wanted to hear an interval and simply know it. It grew "
        "into a course of short daily lessons, each a little harder than the one before.\n\nThere are no ads and "
        "nothing to buy. If Velk helps you, tell a friend who plays, and write to us with anything that could be "
        "better.\n\nThank you for training with Velk."));
    View::addSubview(scrollView_->contentView(), textLabel_);
    connect(scrollView_, &ScrollView::didScroll, this, [this] { scrollViewDidScroll(); });
}

void OnboardingDeveloperViewController::viewDidLayoutSubviews()
{
    if (!scrollView_)
        return;
    const QSize size = view()->size();
    scrollView_->setGeometry(0, 0, size.width(), std::max(0, size.height() - OnboardingPageLayout::buttonRoom));
    const QRect column = OnboardingPageLayout::contentColumn(size);
    const int titleHeight = OnboardingPageLayout::heightFor(titleLabel_, column.width());
    const int textHeight = OnboardingPageLayout::heightFor(textLabel_, column.width());
    titleLabel_->setGeometry(column.left(), 36, column.width(), titleHeight);
    textLabel_->setGeometry(column.left(), 36 + titleHeight + 20, column.width(), textHeight);
    // The content is 36 above the title, 20 between the labels and 36 below: a title 34 high and a
    // text 400 high give content 526 high, in a scroll view as high as the page less the 120 of
    // button room.
    scrollView_->setContentSize(QSizeF(size.width(), 36 + titleHeight + 20 + textHeight + 36));
}

void OnboardingDeveloperViewController::scrollViewDidScroll()
{
    // Only once the onboarding has arrived on this page; the flow ends before it does.
    if (auto* container = dynamic_cast<OnboardingContainerViewController*>(delegate);
        container && container->page() != 6)
        return;
    // A delegate that is not the onboarding skips the page check above, but there must still be
    // one to tell.
    if (!delegate)
        return;
    const double contentHeight = scrollView_->contentSize().height();
    // The end is in sight once the visible bottom reaches the content's height: content 1000 high
    // in a view 780 high brings the next button from an offset of 220, and scrolling back up hides
    // it again.
    if (contentHeight <= scrollView_->contentOffset().y() + scrollView_->height())
        delegate->showNextButton();
    else
        delegate->hideNextButton();
}
