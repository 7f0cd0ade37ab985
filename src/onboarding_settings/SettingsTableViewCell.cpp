/*
 * A settings row built from layouts inside the content view. On the left is a column with the
 * title and a detail label, which stays hidden until it has text; on the right is a row of
 * accessories. Callers add controls, or the disclosure arrow, through addAccessory, which appends
 * to that right-hand row. The cell paints a faint hairline along its bottom and uses a 10% black
 * view as its selected background.
 */
#include "onboarding_settings/SettingsTableViewCell.h"

#include "controls/BundleFonts.h"
#include "controls/TextShadow.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/ImageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SettingsTableViewCell::SettingsTableViewCell(const QString& title, QWidget* parent)
    : TableViewCell(parent)
    , titleLabel_(new QLabel(title))
    , detailLabel_(new QLabel)
    , accessories_(new QHBoxLayout)
{
    titleLabel_->setObjectName(QStringLiteral("rowTitle"));
    titleLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 18));
    titleLabel_->setStyleSheet(QStringLiteral("color: white;"));
    detailLabel_->setObjectName(QStringLiteral("rowDetail"));
    detailLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 14));
    detailLabel_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 190);"));
    detailLabel_->setWordWrap(true);
    detailLabel_->hide();
    // The themed picture behind may be light: a rim keeps light letters readable on it.
    addTextShadow(titleLabel_);
    addTextShadow(detailLabel_);

    // Stretches above and below keep the title vertically centred in the row, with or without
    // detail.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(titleLabel_);
    texts->addWidget(detailLabel_);
    texts->addStretch();
    accessories_->setSpacing(10);
    auto* row = new QHBoxLayout(contentView());
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(12);
    // Stretch factor 1 gives all spare width to the texts, so the accessories stay packed at the
    // right edge.
    row->addLayout(texts, 1);
    row->addLayout(accessories_);
    awakeFromNib();
}

void SettingsTableViewCell::awakeFromNib()
{
    auto* background = new View;
    background->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.1));
    setSelectedBackgroundView(background);
}

void SettingsTableViewCell::setDetail(const QString& detail)
{
    detailLabel_->setText(detail);
    // An empty detail hides the label, so the title alone is centred.
    detailLabel_->setVisible(!detail.isEmpty());
}

void SettingsTableViewCell::addAccessory(QWidget* widget) { accessories_->addWidget(widget, 0, Qt::AlignVCenter); }

void SettingsTableViewCell::addDisclosureIndicator()
{
    auto* arrow = new ImageView(sharedImageNamed(QStringLiteral("forward_arrow")));
    arrow->setObjectName(QStringLiteral("disclosureIndicator"));
    arrow->setRenderingMode(ImageView::RenderingMode::alwaysTemplate);
    arrow->setTintColor(QColor(255, 255, 255, 200));
    arrow->setContentMode(ImageView::ContentMode::center);
    // A fixed size makes the arrow take the same 16 by 24 in every row.
    arrow->setFixedSize(16, 24);
    addAccessory(arrow);
}

void SettingsTableViewCell::paintEvent(QPaintEvent* event)
{
    TableViewCell::paintEvent(event);
    // A hairline between rows.
    QPainter painter(this);
    // Starts at x 20 to line up with the text margin, runs to the right edge and sits on the last
    // pixel row.
    painter.fillRect(QRectF(20, height() - 1, width() - 20, 1), QColor(255, 255, 255, 46));
}
