#include "ui_kit/ViewLayer.h"

#include "platform/Scheduler.h"
#include "ui_kit/Animator.h"
#include "ui_kit/Button.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/View.h"

#include <QBackingStore>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

Animator::Values valuesOf(const QTransform& t) { return { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() }; }
QTransform transformOf(const Animator::Values& v) { return QTransform(v[0], v[1], v[2], v[3], v[4], v[5]); }
Animator::Values valuesOf(const QRectF& r) { return { r.x(), r.y(), r.width(), r.height() }; }
QRectF rectOf(const Animator::Values& v) { return QRectF(v[0], v[1], v[2], v[3]); }
Animator::Values valuesOf(const QColor& c) { return { c.redF(), c.greenF(), c.blueF(), c.alphaF() }; }
QColor colorOf(const Animator::Values& v)
{
    const auto unit = [](double x) { return std::clamp(x, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(v[0])), float(unit(v[1])), float(unit(v[2])), float(unit(v[3])));
}

// The soft shadow a picture casts: its coverage in the colour, blurred by `radius` pixels, with a
// margin of twice the radius all round.
QImage shadowOf(const QImage& picture, const QColor& colour, int radius)
{
    const QSize size = picture.size() + QSize(radius * 4, radius * 4);
    QImage coverage(size, QImage::Format_Alpha8);
    coverage.fill(0);
    const int strength = colour.alpha();
    // Scaled as the raster engine scales a coverage by a colour's alpha, rounding to the nearest.
    const auto scaled = [strength](int alpha) {
        const int product = alpha * strength;
        return uchar((product + (product >> 8) + 0x80) >> 8);
    };
    const uchar* pixels = picture.constBits();
    uchar* covered = coverage.bits();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(pixels + y * picture.bytesPerLine());
        uchar* out = covered + (y + radius * 2) * coverage.bytesPerLine() + radius * 2;
        for (int x = 0; x < picture.width(); ++x)
            out[x] = scaled(qAlpha(in[x]));
    }
    blurChannel(covered, coverage.width(), coverage.height(), coverage.bytesPerLine(), radius);
    // The colour at each of the 256 coverages.
    std::array<QRgb, 256> shades {};
    const QRgb opaque = colour.rgb();
    for (int alpha = 0; alpha < 256; ++alpha)
        shades[alpha] = qPremultiply(qRgba(qRed(opaque), qGreen(opaque), qBlue(opaque), alpha));
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    uchar* shaded = shadow.bits();
    for (int y = 0; y < size.height(); ++y) {
        const uchar* in = covered + y * coverage.bytesPerLine();
        auto* out = reinterpret_cast<QRgb*>(shaded + y * shadow.bytesPerLine());
        for (int x = 0; x < size.width(); ++x)
            out[x] = shades[in[x]];
    }
    return shadow;
}

}

ViewLayer& ViewLayer::of(QWidget* widget)
{
    if (auto* existing = find(widget))
        return *existing;
    return *new ViewLayer(widget);
}

// The layer of each widget that has one. Looked up at every animation step for each view above an
// animated one and at every paint, where searching a widget's children would cost more than the
// rest of the step.
QHash<const QWidget*, ViewLayer*>& ViewLayer::layers()
{
    static QHash<const QWidget*, ViewLayer*> layers;
    return layers;
}

ViewLayer* ViewLayer::find(const QWidget* widget) { return widget ? layers().value(widget) : nullptr; }

ViewLayer::ViewLayer(QWidget* view)
    : QObject(view)
    , view_(view)
    , paintsItself_(qobject_cast<View*>(view) || qobject_cast<Button*>(view))
{
    layers().insert(view, this);
}

bool ViewLayer::effectDrawsBackground() const
{
    return !paintsItself_
        && ((backgroundColor_ && backgroundColor_->alpha() > 0) || (borderWidth_ > 0 && borderColor_));
}

bool ViewLayer::needsEffect() const
{
    return shownOpacity_ < 1 || !shownTransform_.isIdentity() || effectDrawsBackground()
        || (masksToBounds_ && cornerRadius_ > 0) || (shadowColor_ && shadowOpacity_ > 0)
        || !transitionSnapshot_.isNull();
}

bool ViewLayer::onlyFades() const
{
    return shownTransform_.isIdentity() && !effectDrawsBackground() && !(masksToBounds_ && cornerRadius_ > 0)
        && !(shadowColor_ && shadowOpacity_ > 0) && transitionSnapshot_.isNull();
}

// Widgets draw through an effect only while they need one: Qt paints nested effects poorly, and a
// plain widget should cost nothing.
void ViewLayer::syncEffect()
{
    const bool needed = needsEffect();
    if (needed && !effect_) {
        effect_ = new LayerEffect(this);
        view_->setGraphicsEffect(effect_);
    } else if (!needed && effect_) {
        view_->setGraphicsEffect(nullptr);
    }
}

ViewLayer::~ViewLayer()
{
    layers().remove(view_);
    Animator::shared().forget(this);
}

double ViewLayer::presentationOpacity() const { return shownOpacity_; }
QTransform ViewLayer::presentationTransform() const { return shownTransform_; }

void ViewLayer::setOpacity(double opacity)
{
    const Animator::Values before { opacity_ };
    opacity_ = opacity;
    Animator::Binding binding;
    binding.owner = this;
    binding.property = opacityProperty;
    binding.view = view_;
    binding.model = [this] { return Animator::Values { opacity_ }; };
    binding.setModel = [this](const Animator::Values& v) { opacity_ = v[0]; };
    binding.present = [this](const Animator::Values& v) {
        shownOpacity_ = v[0];
        update();
    };
    Animator::shared().propertyChanged(binding, before);
}

void ViewLayer::setTransform(const QTransform& transform)
{
    const Animator::Values before = valuesOf(transform_);
    transform_ = transform;
    Animator::Binding binding;
    binding.owner = this;
    binding.property = transformProperty;
    binding.view = view_;
    binding.model = [this] { return valuesOf(transform_); };
    binding.setModel = [this](const Animator::Values& v) { transform_ = transformOf(v); };
    binding.present = [this](const Animator::Values& v) {
        shownTransform_ = transformOf(v);
        update();
        if (effect_)
            effect_->boundsChanged();
    };
    Animator::shared().propertyChanged(binding, before);
}

QRectF ViewLayer::frame() const
{
    if (modelFrame_ && Animator::shared().isAnimating(const_cast<ViewLayer*>(this), frameProperty))
        return *modelFrame_;
    return QRectF(view_->geometry());
}

void ViewLayer::setFrame(const QRectF& frame)
{
    // A view stands on whole pixels. Where it still stands where the last frame asked of it put it,
    // that frame is what it shows: the same frame asked again (a layout run inside a long
    // animation, the time bar's) moves nothing and must not become a track that steps at every
    // frame for the whole animation.
    const bool standsAsAsked = modelFrame_ && modelFrame_->toRect() == view_->geometry();
    const Animator::Values before = valuesOf(standsAsAsked ? *modelFrame_ : this->frame());
    modelFrame_ = frame;
    Animator::Binding binding;
    binding.owner = this;
    binding.property = frameProperty;
    binding.view = view_;
    binding.model = [this] { return valuesOf(modelFrame_.value_or(QRectF(view_->geometry()))); };
    binding.setModel = [this](const Animator::Values& v) { modelFrame_ = rectOf(v); };
    binding.present = [this](const Animator::Values& v) { view_->setGeometry(rectOf(v).toRect()); };
    Animator& animator = Animator::shared();
    const bool moving = !animator.isRecording() && animator.isAnimating(this, frameProperty);
    animator.propertyChanged(binding, before);
    // A layout for a new size while the view moves: the move ends where the layout puts it now.
    if (moving)
        animator.retarget(this, frameProperty, valuesOf(frame));
}

void ViewLayer::setFrameSize(const QSizeF& size)
{
    Animator& animator = Animator::shared();
    if (!animator.isAnimating(this, frameProperty)) {
        Animator::shared().performWithoutAnimation([&] { setFrame(QRectF(frame().topLeft(), size)); });
        return;
    }
    const auto sized = [size](const Animator::Values& v) {
        return Animator::Values { v.at(0), v.at(1), size.width(), size.height() };
    };
    animator.reshape(this, frameProperty, sized);
    if (modelFrame_)
        modelFrame_->setSize(size);
    view_->resize(size.toSize());
}

void ViewLayer::setBackgroundColor(const std::optional<QColor>& color)
{
    const QColor clear(0, 0, 0, 0);
    const Animator::Values before = valuesOf(backgroundColor_.value_or(clear));
    backgroundColor_ = color;
    Animator::Binding binding;
    binding.owner = this;
    binding.property = backgroundColorProperty;
    binding.view = view_;
    binding.model = [this, clear] { return valuesOf(backgroundColor_.value_or(clear)); };
    binding.setModel = [this](const Animator::Values& v) { backgroundColor_ = colorOf(v); };
    binding.present = [this](const Animator::Values&) { update(); };
    Animator::shared().propertyChanged(binding, before);
}

void ViewLayer::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    update();
}

void ViewLayer::setMasksToBounds(bool masks)
{
    masksToBounds_ = masks;
    update();
}

void ViewLayer::setBorderWidth(double width)
{
    borderWidth_ = width;
    update();
}

void ViewLayer::setBorderColor(const std::optional<QColor>& color)
{
    borderColor_ = color;
    update();
}

void ViewLayer::setShadowColor(const std::optional<QColor>& color)
{
    shadowColor_ = color;
    update();
    if (effect_)
        effect_->boundsChanged();
}

void ViewLayer::setShadowOpacity(double opacity)
{
    shadowOpacity_ = opacity;
    update();
    if (effect_)
        effect_->boundsChanged();
}

void ViewLayer::setShadowOffset(QPointF offset)
{
    shadowOffset_ = offset;
    update();
    if (effect_)
        effect_->boundsChanged();
}

void ViewLayer::setShadowRadius(double radius)
{
    shadowRadius_ = radius;
    update();
    if (effect_)
        effect_->boundsChanged();
}

void ViewLayer::setSpeed(double speed)
{
    speed_ = speed;
    Animator::shared().timingChanged();
}

void ViewLayer::setTimeOffset(double offset)
{
    timeOffset_ = offset;
    Animator::shared().timingChanged();
}

void ViewLayer::setBeginTime(double time)
{
    beginTime_ = time;
    Animator::shared().timingChanged();
}

double ViewLayer::localTime(const QWidget* widget)
{
    std::vector<const ViewLayer*> chain;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* layer = find(w); layer && !layer->hasDefaultTiming())
            chain.push_back(layer);
    }
    double time = Scheduler::main().now();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        time = (time - (*it)->beginTime_) * (*it)->speed_ + (*it)->timeOffset_;
    return time;
}

double ViewLayer::parentTime() const
{
    return view_->parentWidget() ? localTime(view_->parentWidget()) : Scheduler::main().now();
}

void ViewLayer::beginContentTransition(TransitionStyle style)
{
    transitionStyle_ = style;
    // Only a view on screen has a picture to move from. Grabbing one outside a shown window would
    // make Qt create its hidden tree natively and deliver its pending resizes with updates off,
    // leaving what those resizes add (the cells of a list) never drawn.
    transitionSnapshot_ = view_->isVisible() ? view_->grab() : QPixmap();
    transitionProgress_ = 0;
    const Animator::Values before { 0 };
    Animator::Binding binding;
    binding.owner = this;
    binding.property = transitionProperty;
    binding.view = view_;
    binding.model = [] { return Animator::Values { 1 }; };
    binding.setModel = [](const Animator::Values&) {};
    binding.present = [this](const Animator::Values& v) { setTransitionProgress(v[0]); };
    Animator::shared().propertyChanged(binding, before);
}

void ViewLayer::setTransitionProgress(double progress)
{
    transitionProgress_ = progress;
    if (progress >= 1)
        transitionSnapshot_ = QPixmap();
    update();
}

void ViewLayer::update()
{
    syncEffect();
    if (effect_)
        effect_->update();
    view_->update();
}

LayerEffect::LayerEffect(ViewLayer* layer)
    : QGraphicsEffect(layer->view())
    , layer_(layer)
{
}

bool LayerEffect::isPlain() const { return !layer_->needsEffect(); }

// A view that only fades is painted again only where the paint asks for it (the few rows a moving
// edge behind it crossed), not whole: it is drawn apart and laid on with its opacity, as a whole
// picture would be.
void LayerEffect::drawFaded(QPainter* painter)
{
    QWidget* view = layer_->view_;
    const QRect whole = view->rect();
    QRegion region(whole);
    // Only a paint to the window says, by its clip, which part it repaints; drawn into a picture (a
    // grab, an ancestor's effect), the view is drawn whole.
    const QTransform toDevice = painter->deviceTransform();
    const QPaintEngine* engine = painter->paintEngine();
    QBackingStore* store = view->backingStore();
    if (store && engine && painter->device() == store->paintDevice() && !engine->systemClip().isEmpty()
        && toDevice.type() <= QTransform::TxScale)
        region &= toDevice.inverted().map(engine->systemClip());
    if (region.isEmpty())
        return;
    const QRect area = region.boundingRect();
    const double ratio = view->devicePixelRatioF();
    QImage part(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    part.setDevicePixelRatio(ratio);
    part.fill(Qt::transparent);
    // The region's top left corner lands at the image's.
    view->render(&part, QPoint(), region, QWidget::DrawChildren);
    painter->save();
    painter->setOpacity(painter->opacity() * std::min(1.0, layer_->shownOpacity_));
    painter->drawImage(area.topLeft(), part);
    painter->restore();
}

QRectF LayerEffect::boundingRectFor(const QRectF& rect) const
{
    if (!layer_)
        return rect;
    const ViewLayer& l = *layer_;
    QRectF bounds = rect;
    if (!l.shownTransform_.isIdentity()) {
        const QPointF centre = rect.center();
        const QTransform about = QTransform::fromTranslate(-centre.x(), -centre.y()) * l.shownTransform_
            * QTransform::fromTranslate(centre.x(), centre.y());
        bounds = about.mapRect(rect);
    }
    if (l.shadowColor_ && l.shadowOpacity_ > 0) {
        const double r = l.shadowRadius_ * 2;
        bounds = bounds.united(bounds.translated(l.shadowOffset_).adjusted(-r, -r, r, r));
    }
    return bounds;
}

void LayerEffect::draw(QPainter* painter)
{
    if (!layer_ || isPlain()) {
        drawSource(painter);
        return;
    }
    const ViewLayer& l = *layer_;
    if (l.shownOpacity_ <= 0)
        return;
    if (l.onlyFades()) {
        drawFaded(painter);
        return;
    }
    const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(l.view_->size()));
    // A view of no size (a row closed to nothing) shows nothing, its shadow included; Qt still asks
    // for it while its shadow's margin reaches into what it repaints.
    if (bounds.isEmpty())
        return;
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const double dpr = content.devicePixelRatio();

    // Compose the view's picture: background, content (or its transition), clipped and bordered.
    QImage picture(
        QSize(std::ceil(bounds.width() * dpr), std::ceil(bounds.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath outline;
        outline.addRoundedRect(bounds, l.cornerRadius_, l.cornerRadius_);
        if (l.backgroundColor_ && !l.paintsItself_)
            p.fillPath(outline, *l.backgroundColor_);
        if (l.masksToBounds_ && l.cornerRadius_ > 0)
            p.setClipPath(outline);
        const QPointF at = QPointF(offset);
        if (l.transitionSnapshot_.isNull()) {
            p.drawPixmap(at, content);
        } else if (l.transitionStyle_ == ViewLayer::TransitionStyle::crossDissolve) {
            p.setOpacity(1 - l.transitionProgress_);
            p.drawPixmap(QPointF(0, 0), l.transitionSnapshot_);
            p.setOpacity(l.transitionProgress_);
            p.drawPixmap(at, content);
            p.setOpacity(1);
        } else {
            // A flip about the vertical axis: the old picture folds away, the new one unfolds.
            const double half
                = l.transitionProgress_ < 0.5 ? 1 - 2 * l.transitionProgress_ : 2 * l.transitionProgress_ - 1;
            p.translate(bounds.center());
            p.scale(std::max(half, 0.001), 1);
            p.translate(-bounds.center());
            if (l.transitionProgress_ < 0.5)
                p.drawPixmap(QPointF(0, 0), l.transitionSnapshot_);
            else
                p.drawPixmap(at, content);
            p.resetTransform();
        }
        p.setClipping(false);
        if (l.borderWidth_ > 0 && l.borderColor_ && !l.paintsItself_) {
            const double inset = l.borderWidth_ / 2;
            QPainterPath border;
            border.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), std::max(0.0, l.cornerRadius_ - inset),
                std::max(0.0, l.cornerRadius_ - inset));
            p.strokePath(border, QPen(*l.borderColor_, l.borderWidth_));
        }
    }

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!l.shownTransform_.isIdentity()) {
        const QPointF centre = bounds.center();
        painter->setTransform(QTransform::fromTranslate(-centre.x(), -centre.y()) * l.shownTransform_
            * QTransform::fromTranslate(centre.x(), centre.y()) * painter->transform());
    }
    painter->setOpacity(painter->opacity() * std::min(1.0, l.shownOpacity_));
    if (l.shadowColor_ && l.shadowOpacity_ > 0) {
        const int radius = int(std::ceil(l.shadowRadius_ * dpr));
        QColor colour = *l.shadowColor_;
        colour.setAlphaF(float(colour.alphaF() * std::clamp(l.shadowOpacity_, 0.0, 1.0)));
        // Most repaints of a view leave its picture as it was: its shadow is blurred once for it.
        const std::size_t key = qHashMulti(0, qHashBits(picture.constBits(), std::size_t(picture.sizeInBytes())),
            picture.width(), picture.height(), colour.rgba(), radius);
        if (shadow_.isNull() || key != shadowKey_) {
            shadow_ = shadowOf(picture, colour, radius);
            shadowKey_ = key;
        }
        shadow_.setDevicePixelRatio(dpr);
        painter->drawImage(l.shadowOffset_ - QPointF(radius * 2 / dpr, radius * 2 / dpr), shadow_);
    }
    painter->drawImage(QPointF(0, 0), picture);
    painter->restore();
}
