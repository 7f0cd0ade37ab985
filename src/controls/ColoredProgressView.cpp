/*
 * Draws a rounded track in a translucent tint and, over it, a child fill widget whose width is the
 * progress share of the view's width. The fill shows the training mode's progress picture, or a
 * white pill when there is none. setProgress clamps the value and queues a layout of the fill, and
 * the layout function registered with View lays it out too, so an animated layout can move it
 * first. The fill reads the picture from its owner at each paint, so setProgressImage only needs
 * to repaint the fill.
 */
#include "controls/ColoredProgressView.h"

#include "ui_kit/ImageHelpers.h"
#include "ui_kit/StretchableImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The filled part: the progress picture stretched over its frame.
class ProgressBarFill final : public QWidget {
public:
    explicit ProgressBarFill(ColoredProgressView* owner)
        : QWidget(owner)
        , owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QImage image = owner_->progressImage();
        if (!image.isNull()) {
            drawStretchableImage(painter, rect(), image);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Without a picture, the fill is a pill whose corner radius is half its height.
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    }

private:
    ColoredProgressView* owner_;
};

}

ColoredProgressView::ColoredProgressView(QWidget* parent)
    : View(parent)
    , bar_(new ProgressBarFill(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    View::setLayoutFunction(this, [this] { layoutBar(); });
    layoutBar();
}

QString ColoredProgressView::progressImageName(TrainingMode mode)
{
    return QStringLiteral("progressbar_") + mode.assetKey();
}

void ColoredProgressView::updateProgressImage() { setProgressImage(sharedImageNamed(progressImageName(trainingMode_))); }

void ColoredProgressView::setProgress(float progress)
{
    // Values outside the range are held at the ends: 1.4 fills the whole width and -0.2 fills
    // none.
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    // Laid out at the next turn of the main queue unless a caller lays the bar out (animated) first.
    QMetaObject::invokeMethod(
        this, [this] { layoutBar(); }, Qt::QueuedConnection);
}

void ColoredProgressView::setProgressImage(const QImage& image)
{
    progressImage_ = image;
    bar_->update();
}

void ColoredProgressView::setTrackTintColor(const QColor& color)
{
    trackTintColor_ = color;
    update();
}

void ColoredProgressView::layoutBar()
{
    // Example: a 200 px wide view at progress 0.25 gives the fill a 50 px wide frame at the left
    // edge, at full height.
    const QRectF target(0, 0, width() * double(progress_), height());
    // The frame is set only when it differs, so a queued layout that follows an animated one
    // leaves the bar where the animation put it.
    if (View::frame(bar_) != target)
        View::setFrame(bar_, target);
}

void ColoredProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackTintColor_);
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}
