/*
 * Lays out a title label and up to two caller-supplied buttons in a bar. The layout is redone on
 * every resize and whenever a button is set.
 */
#include "onboarding_settings/SettingsHeaderBar.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

constexpr int sideInset = 12;

}

SettingsHeaderBar::SettingsHeaderBar(const QString& title, QWidget* parent)
    : View(parent)
    , titleLabel_(new QLabel(title, this))
{
    titleLabel_->setObjectName(QStringLiteral("headerTitle"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("SFCompactText-Semibold"));
    font.setPixelSize(22);
    titleLabel_->setFont(font);
    titleLabel_->setStyleSheet(QStringLiteral("color: white;"));
    titleLabel_->show();
}

void SettingsHeaderBar::setLeftButton(QAbstractButton* button)
{
    // The QPointer clears itself if the button is destroyed, so the layout simply skips it.
    left_ = button;
    button->setParent(this);
    button->show();
    layoutSubviews();
}

void SettingsHeaderBar::setRightButton(QAbstractButton* button)
{
    right_ = button;
    button->setParent(this);
    button->show();
    layoutSubviews();
}

void SettingsHeaderBar::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    layoutSubviews();
}

void SettingsHeaderBar::layoutSubviews()
{
    const int h = QWidget::height();
    int sides = 0;
    for (QAbstractButton* button : { left_.data(), right_.data() }) {
        if (!button)
            continue;
        // Each button is at least 44 by 44, centred vertically and set 12 pixels in from its side.
        const QSize hint = button->sizeHint().expandedTo(QSize(44, 44));
        sides = std::max(sides, hint.width());
        const int x = button == left_ ? sideInset : QWidget::width() - sideInset - hint.width();
        button->setGeometry(x, (h - hint.height()) / 2, hint.width(), hint.height());
    }
    // The title stays centred on the bar whatever the buttons' widths are.
    const int margin = sideInset + std::max(sides, 44) + 8;
    // Both margins use the wider button, so the title is inset equally at both ends: two 44-wide
    // buttons in a 400-wide bar give a margin of 64 and a title 272 wide.
    titleLabel_->setGeometry(margin, 0, std::max(0, QWidget::width() - 2 * margin), h);
}
