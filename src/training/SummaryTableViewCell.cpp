/*
 * Builds a summary row from a note label, a progress bar and a percentage label inside
 * contentView, and lays them out by hand. The label width is read from the width constraint at
 * layout time. Whoever fills the cell changes that constraint, and the bar narrows or widens to
 * match.
 */
#include "training/SummaryTableViewCell.h"

#include "controls/AccidentalLabel.h"
#include "controls/ColoredProgressView.h"
#include "controls/TextShadow.h"
#include "ui_kit/LayoutConstraint.h"

#include <QLabel>

namespace {

QFont semibold(int pixels)
{
    QFont font(QStringLiteral("SFCompactText-Semibold"));
    font.setPixelSize(pixels);
    return font;
}

constexpr double sideInset = 8;
constexpr double gap = 12;
constexpr double percentWidth = 52;
constexpr double barHeight = 8;

}

SummaryTableViewCell::SummaryTableViewCell(QWidget* parent)
    : TableViewCell(parent)
    , noteLabel_(new AccidentalLabel(contentView()))
    , leftLabelWidthConstraint_(new LayoutConstraint(contentView(), defaultLabelWidth))
    , progressView_(new ColoredProgressView(contentView()))
    , percentLabel_(new QLabel(contentView()))
{
    View::setBackgroundColor(this, QColor(Qt::transparent));
    noteLabel_->setObjectName(QStringLiteral("noteLabel"));
    noteLabel_->setFont(semibold(18));
    noteLabel_->setTextColor(Qt::white);
    noteLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progressView_->setObjectName(QStringLiteral("progressView"));
    progressView_->setTrackTintColor(QColor(255, 255, 255, 60));
    percentLabel_->setObjectName(QStringLiteral("percentLabel"));
    percentLabel_->setFont(semibold(17));
    percentLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentLabel_->setStyleSheet(QStringLiteral("color: white;"));
    addTextShadow(noteLabel_);
    addTextShadow(percentLabel_);
    // Lets the contentView's own layout pass rerun layoutContent, besides the cell's resizeEvent.
    View::setLayoutFunction(contentView(), [this] { layoutContent(); });
}

void SummaryTableViewCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    layoutContent();
}

void SummaryTableViewCell::layoutContent()
{
    const QRectF bounds = contentView()->rect();
    // At width 320 with the default 40, the bar runs from 60 to 248 (188 wide) and the percentage
    // from 260 to 312; on narrow cells the bar width clamps to 0 rather than going negative.
    const double labelWidth = leftLabelWidthConstraint_->presentationConstant();
    View::setFrame(noteLabel_, QRectF(sideInset, 0, labelWidth, bounds.height()));
    const double barLeft = sideInset + labelWidth + gap;
    const double percentLeft = bounds.width() - sideInset - percentWidth;
    View::setFrame(progressView_,
        QRectF(barLeft, (bounds.height() - barHeight) / 2, std::max(0.0, percentLeft - gap - barLeft), barHeight));
    View::setFrame(percentLabel_, QRectF(percentLeft, 0, percentWidth, bounds.height()));
}
