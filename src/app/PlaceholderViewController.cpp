/*
 * Builds a tab's placeholder screen: a tab item from the title and picture, and a white title
 * label centred in the view.
 */
#include "app/PlaceholderViewController.h"

#include <QLabel>

PlaceholderViewController::PlaceholderViewController(const QString& title, const QString& imageName)
{
    setTitle(title);
    tabBarItem().title = title;
    tabBarItem().imageName = imageName;
    // The icon moves 6 points down, since top +6 and bottom -6 keep its height.
    tabBarItem().imageInsets = QMargins(0, 6, 0, -6);
}

void PlaceholderViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    titleLabel_ = new QLabel(title());
    titleLabel_->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("SFCompactText-Semibold"));
    font.setPixelSize(28);
    titleLabel_->setFont(font);
    titleLabel_->setStyleSheet(QStringLiteral("color: white;"));
    View::addSubview(view(), titleLabel_);
}

void PlaceholderViewController::viewDidLayoutSubviews()
{
    // The label exists only after viewDidLoad. It fills a band 60 high centred vertically; for
    // example, a height of 600 gives y 270.
    if (titleLabel_)
        titleLabel_->setGeometry(0, view()->height() / 2 - 30, view()->width(), 60);
}
