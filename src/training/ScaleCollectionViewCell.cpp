#include "training/ScaleCollectionViewCell.h"

#include "controls/ColoredButton.h"
#include "controls/TextShadow.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/StretchableImage.h"

#include <QLabel>
#include <QPainter>

namespace {

// The cell's background: a control background that keeps its rounded corners at any width.
class StretchedImageView final : public ImageView {
public:
    using ImageView::ImageView;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image().isNull())
            return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        drawStretchableImage(painter, QRectF(rect()), image());
    }
};

}

ScaleCollectionViewCell::ScaleCollectionViewCell(QWidget* parent)
    : CollectionViewCell(parent)
{
    backgroundImageView_ = new StretchedImageView;
    backgroundImageView_->setObjectName(QStringLiteral("backgroundImageView"));
    View::addSubview(contentView(), backgroundImageView_);
    scaleLabel_ = new QLabel;
    scaleLabel_->setObjectName(QStringLiteral("scaleLabel"));
    QFont font(QStringLiteral("SFCompactText-Medium"));
    font.setPixelSize(18);
    scaleLabel_->setFont(font);
    scaleLabel_->setAlignment(Qt::AlignCenter);
    // The white name of a scale not chosen lies right on the themed picture.
    addTextShadow(scaleLabel_);
    View::addSubview(contentView(), scaleLabel_);
    updateAppearance();
}

void ScaleCollectionViewCell::updateAppearance()
{
    QColor colour(Qt::white);
    if (isChosenScale_) {
        backgroundImageView_->setImage(sharedImageNamed(selectedImageName));
        colour = qColor(TrainingMode(TrainingMode::solvane).color());
    } else {
        backgroundImageView_->setImage(QImage());
    }
    textColor_ = colour;
    scaleLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

void ScaleCollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    // The picture sits a little inside the cell, as the toggle buttons' backgrounds do.
    backgroundImageView_->setGeometry(rect().adjusted(0, 7, 0, -7));
    scaleLabel_->setGeometry(rect());
}
