/*
 * Builds a rounded chip whose styled label fills the content view and is laid out again whenever
 * the content view's layout runs.
 */
#include "stats/StatsCollectionViewCell.h"

#include "controls/AccidentalLabel.h"
#include "controls/Accidentals.h"

StatsCollectionViewCell::StatsCollectionViewCell(QWidget* parent)
    : CollectionViewCell(parent)
    , label_(new AccidentalLabel)
{
    label_->setObjectName(QStringLiteral("label"));
    label_->setFont(labelFont());
    label_->setAlignment(Qt::AlignCenter);
    View::addSubview(contentView(), label_);
    View::layer(this).setCornerRadius(16);
    // Clips the chip's contents to its 16-pixel rounded corners.
    View::layer(this).setMasksToBounds(true);
    View::setLayoutFunction(contentView(), [this] { layoutSubviews(); });
}

QFont StatsCollectionViewCell::labelFont()
{
    QFont font(Accidentals::textFontFamily);
    font.setPixelSize(15);
    return font;
}

void StatsCollectionViewCell::layoutSubviews() { label_->setGeometry(contentView()->rect()); }
