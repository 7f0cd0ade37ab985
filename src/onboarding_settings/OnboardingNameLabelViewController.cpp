/*
 * Builds the greeting page, registered as "onboarding5": a large name label over a wrapped
 * message, both centred as one block in the content column. greet fills the name line from a
 * localized pattern, and the name's height then decides where the message sits.
 */
#include "onboarding_settings/OnboardingNameLabelViewController.h"

#include "onboarding_settings/OnboardingPageLayout.h"
#include "platform/Localization.h"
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
    nameLabel_ = new FittedLabel;
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    OnboardingPageLayout::style(nameLabel_, true, 34);
    View::addSubview(root, nameLabel_);
    messageLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk",
            "Velk leads you day by day from single notes to intervals and chords. A few minutes of practice each day "
            "go a long way."),
        false, 19, QStringLiteral("messageLabel"));
    View::addSubview(root, messageLabel_);
}

void OnboardingNameLabelViewController::greet(const QString& name)
{
    nameLabel_->setText(localized("Nice to meet you, %@!").replace(QStringLiteral("%@"), name));
    View::layoutIfNeeded(view());
}

void OnboardingNameLabelViewController::viewDidLayoutSubviews()
{
    if (!nameLabel_)
        return;
    constexpr int margin = 24;
    constexpr int gap = 20;
    const QRect column = OnboardingPageLayout::contentColumn(view()->size());
    const int messageHeight = OnboardingPageLayout::heightFor(messageLabel_, column.width());
    // Room for a name over two lines, so that the message below does not move with a short name; a
    // longer one takes what the column has left and is set smaller where even that is too little.
    const int room = std::max(0, column.height() - 2 * margin - gap - messageHeight);
    // With a column 780 high and a message 60 high, room is 780 - 48 - 20 - 60 = 652; a one-line
    // name 41 high is raised to 90, and a name 700 high is cut to 652.
    const int nameHeight = std::min(std::max(OnboardingPageLayout::heightFor(nameLabel_, column.width()), 90), room);
    const int total = nameHeight + gap + messageHeight;
    // The block is centred vertically but kept at least the margin below the column's top: a block
    // 170 high in a column 780 high starts at y = 305.
    int y = column.top() + std::max(margin, (column.height() - total) / 2);
    nameLabel_->setGeometry(column.left(), y, column.width(), nameHeight);
    y += nameHeight + gap;
    messageLabel_->setGeometry(column.left(), y, column.width(), messageHeight);
}
