#include "onboarding_settings/OnboardingNameLabelViewController.h"

#include "onboarding_settings/OnboardingPageLayout.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/View.h"

#include <QLabel>

namespace {

const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(QStringLiteral("onboarding5"), [] { return new OnboardingNameLabelViewController; });
});

}

OnboardingNameLabelViewController::OnboardingNameLabelViewController(QObject* parent)
    : ViewController(parent)
{
}

void OnboardingNameLabelViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget* root = view();
    nameLabel_ = OnboardingPageLayout::makeLabel("", true, 34, QStringLiteral("nameLabel"));
    View::addSubview(root, nameLabel_);
    messageLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk",
            "Velk leads you day by day from single notes to intervals and chords. A few minutes of practice each day "
            "go a long way."),
        false, 19, QStringLiteral("messageLabel"));
    View::addSubview(root, messageLabel_);
}

void OnboardingNameLabelViewController::viewDidLayoutSubviews()
{
    if (!nameLabel_)
        return;
    const QRect column = OnboardingPageLayout::contentColumn(view()->size());
    // Room for a long name over two lines, so that the message below does not move with the name.
    const int nameHeight = std::max(OnboardingPageLayout::heightFor(nameLabel_, column.width()), 90);
    const int messageHeight = OnboardingPageLayout::heightFor(messageLabel_, column.width());
    const int total = nameHeight + 20 + messageHeight;
    int y = column.top() + std::max(24, (column.height() - total) / 2);
    nameLabel_->setGeometry(column.left(), y, column.width(), nameHeight);
    y += nameHeight + 20;
    messageLabel_->setGeometry(column.left(), y, column.width(), messageHeight);
}
