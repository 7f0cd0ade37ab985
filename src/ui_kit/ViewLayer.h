#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <optional>

class LayerEffect;

// What a view shows beyond its own painting, attached to any widget: opacity, an affine transform
// about its centre, background colour, rounded corners with clipping, a border, a drop shadow, and
// the timing of its animations (speed, time offset, begin time). Opacity and transform are model
// values; while they animate, the drawn (presentation) values follow the animation.
class ViewLayer final : public QObject {
    Q_OBJECT

public:
    enum Property {
        opacityProperty = 1,
        transformProperty,
        frameProperty,
        backgroundColorProperty,
        transitionProperty
    };

    // The layer of a widget, created on first use and owned by the widget.
    static ViewLayer& of(QWidget* widget);
    [[nodiscard]] static ViewLayer* find(const QWidget* widget);

    ~ViewLayer() override;

    [[nodiscard]] QWidget* view() const { return view_; }

    [[nodiscard]] double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    [[nodiscard]] double presentationOpacity() const;

    [[nodiscard]] QTransform transform() const { return transform_; }
    void setTransform(const QTransform& transform);
    [[nodiscard]] QTransform presentationTransform() const;

    // The frame in the parent's coordinates; animatable.
    [[nodiscard]] QRectF frame() const;
    void setFrame(const QRectF& frame);

    // Gives the view a new size at once, also while its frame moves: a moving view keeps its course
    // (a screen sliding in while the window changes size).
    void setFrameSize(const QSizeF& size);

    [[nodiscard]] std::optional<QColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const std::optional<QColor>& color);

    [[nodiscard]] double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    [[nodiscard]] bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    [[nodiscard]] double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    [[nodiscard]] std::optional<QColor> borderColor() const { return borderColor_; }
    void setBorderColor(const std::optional<QColor>& color);

    [[nodiscard]] std::optional<QColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(const std::optional<QColor>& color);
    [[nodiscard]] double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    [[nodiscard]] QPointF shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(QPointF offset);
    [[nodiscard]] double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);

    // Timing: local time = (parent time - beginTime) * speed + timeOffset, parent time being the
    // local time of the nearest ancestor with a layer, or the scheduler's clock at the top.
    [[nodiscard]] double speed() const { return speed_; }
    void setSpeed(double speed);
    [[nodiscard]] double timeOffset() const { return timeOffset_; }
    void setTimeOffset(double offset);
    [[nodiscard]] double beginTime() const { return beginTime_; }
    void setBeginTime(double time);
    [[nodiscard]] bool hasDefaultTiming() const { return speed_ == 1 && timeOffset_ == 0 && beginTime_ == 0; }
    // The current time in the local time of `widget` (the scheduler's clock through every layer above).
    [[nodiscard]] static double localTime(const QWidget* widget);
    // The local time of this layer's parent chain, without this layer's own timing.
    [[nodiscard]] double parentTime() const;

    // A running content transition: the picture before the change, drawn over the new content.
    enum class TransitionStyle { crossDissolve, flipFromLeft };
    void beginContentTransition(TransitionStyle style);
    [[nodiscard]] bool hasContentTransition() const { return !transitionSnapshot_.isNull(); }

    // Repaints what the layer draws.
    void update();

private:
    friend class LayerEffect;
    explicit ViewLayer(QWidget* view);
    static QHash<const QWidget*, ViewLayer*>& layers();
    // Whether the effect draws the background and border (the view does not draw them itself).
    [[nodiscard]] bool effectDrawsBackground() const;
    [[nodiscard]] bool needsEffect() const;
    // Whether the effect has nothing to draw but the view's opacity.
    [[nodiscard]] bool onlyFades() const;
    void syncEffect();
    void setTransitionProgress(double progress);

    QWidget* view_;
    // Views and buttons draw their own background and border; other widgets get them drawn by the
    // effect.
    bool paintsItself_;
    QPointer<LayerEffect> effect_;
    double opacity_ = 1;
    double shownOpacity_ = 1;
    QTransform transform_;
    QTransform shownTransform_;
    std::optional<QRectF> modelFrame_;
    std::optional<QColor> backgroundColor_;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    std::optional<QColor> borderColor_;
    std::optional<QColor> shadowColor_;
    double shadowOpacity_ = 0;
    QPointF shadowOffset_ { 0, -3 };
    double shadowRadius_ = 3;
    double speed_ = 1;
    double timeOffset_ = 0;
    double beginTime_ = 0;
    QPixmap transitionSnapshot_;
    TransitionStyle transitionStyle_ = TransitionStyle::crossDissolve;
    double transitionProgress_ = 1;
};

// Draws a widget through its layer: background, shadow, opacity, transform, clipping and border.
class LayerEffect final : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit LayerEffect(ViewLayer* layer);
    void boundsChanged() { updateBoundingRect(); }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    [[nodiscard]] bool isPlain() const;
    void drawFaded(QPainter* painter);
    QPointer<ViewLayer> layer_;
    // The shadow last drawn, and what it was cast by (the picture, its colour and blur).
    QImage shadow_;
    std::size_t shadowKey_ = 0;
};
