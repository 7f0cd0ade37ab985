#pragma once

#include "ui_kit/ViewLayer.h"

#include <QColor>
#include <QFlags>
#include <QMarginsF>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

// Options of View::animate; the curve options are exclusive (ease-in-out when none is given).
enum class AnimationOption {
    allowUserInteraction = 1 << 1,
    beginFromCurrentState = 1 << 2,
    curveEaseInOut = 0,
    curveEaseIn = 1 << 16,
    curveEaseOut = 2 << 16,
    curveLinear = 3 << 16,
    transitionCrossDissolve = 1 << 20,
    transitionFlipFromLeft = 2 << 20,
};
Q_DECLARE_FLAGS(AnimationOptions, AnimationOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(AnimationOptions)

// A plain view, and the view behaviour that every widget of the program shares: opacity (alpha),
// tags, touch handling, an animatable frame, transform and background colour, subview order, and
// the block animations that move them. The static functions work on any widget (buttons, labels,
// image views); the member forms are shorthands for a View.
class View : public QWidget {
    Q_OBJECT

public:
    explicit View(QWidget* parent = nullptr);

    using Completion = std::function<void(bool finished)>;

    static double alpha(const QWidget* view);
    static void setAlpha(QWidget* view, double alpha);
    // The alpha drawn right now (the animated value while an animation runs).
    static double presentationAlpha(const QWidget* view);

    static int tag(const QWidget* view);
    static void setTag(QWidget* view, int tag);
    // The view itself or the first descendant, depth first, whose tag is `tag`.
    static QWidget* viewWithTag(QWidget* view, int tag);

    // A view that does not take touches lets them through to what lies behind it, and so do its
    // subviews; so does a hidden view and one whose alpha is below 0.01.
    static bool isUserInteractionEnabled(const QWidget* view);
    static void setUserInteractionEnabled(QWidget* view, bool enabled);

    static QTransform transform(const QWidget* view);
    static void setTransform(QWidget* view, const QTransform& transform);
    static QTransform presentationTransform(const QWidget* view);

    static QRectF frame(const QWidget* view);
    static void setFrame(QWidget* view, const QRectF& frame);

    static std::optional<QColor> backgroundColor(const QWidget* view);
    static void setBackgroundColor(QWidget* view, const std::optional<QColor>& color);

    static ViewLayer& layer(QWidget* view) { return ViewLayer::of(view); }

    // Subviews: direct child widgets, back to front.
    static QList<QWidget*> subviews(const QWidget* view);
    static void addSubview(QWidget* superview, QWidget* subview);
    static void insertSubview(QWidget* superview, QWidget* subview, int index);
    static void sendSubviewToBack(QWidget* superview, QWidget* subview);
    static void bringSubviewToFront(QWidget* superview, QWidget* subview);
    static void removeFromSuperview(QWidget* view);
    // Keeps `view` covering `container` (inset by `insets`) whenever the container changes size.
    static void pinEdges(QWidget* view, QWidget* container, const QMarginsF& insets = {});
    // Runs the view's layout at once: the layout function of a screen, or the widget's own layout.
    static void layoutIfNeeded(QWidget* view);
    // Sets the function that lays the view's subviews out; it runs at every resize and layoutIfNeeded.
    static void setLayoutFunction(QWidget* view, std::function<void()> layout);

    // Block animations: every animatable change that `animations` makes moves from its current
    // value to the new one over `duration` seconds, after `delay`; `completion` runs on the main
    // queue when all have ended (finished = false when they were removed early). Once a view that
    // the animations touched has been destroyed the completion does nothing at all, so a completion
    // of a dismissed and deleted screen never runs on freed memory.
    static void animate(double duration, const std::function<void()>& animations, Completion completion = {});
    static void animate(double duration, double delay, AnimationOptions options,
        const std::function<void()>& animations, Completion completion = {});
    // The same with a damped spring: `dampingRatio` below 1 overshoots; `initialVelocity` is in whole
    // distances per second.
    static void animate(double duration, double delay, double dampingRatio, double initialVelocity,
        AnimationOptions options, const std::function<void()>& animations, Completion completion = {});
    // Changes the content of `view` inside a transition (cross dissolve or flip from the left).
    static void transition(QWidget* view, double duration, AnimationOptions options,
        const std::function<void()>& animations, Completion completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    // Ends every animation of the view at once; completions run with finished = false.
    static void removeAllAnimations(QWidget* view);

    // The current time of the animation clock (the scheduler's clock).
    static double currentMediaTime();

    double alpha() const { return alpha(this); }
    void setAlpha(double value) { setAlpha(this, value); }
    int tag() const { return tag(this); }
    void setTag(int value) { setTag(this, value); }
    bool isUserInteractionEnabled() const { return isUserInteractionEnabled(this); }
    void setUserInteractionEnabled(bool enabled) { setUserInteractionEnabled(this, enabled); }
    QTransform transform() const { return transform(this); }
    void setTransform(const QTransform& value) { setTransform(this, value); }
    QRectF frame() const { return frame(this); }
    void setFrame(const QRectF& value) { setFrame(this, value); }
    std::optional<QColor> backgroundColor() const { return backgroundColor(this); }
    void setBackgroundColor(const std::optional<QColor>& color) { setBackgroundColor(this, color); }
    ViewLayer& layer() { return ViewLayer::of(this); }

    // Refreshes which widgets of the tree under `view` take mouse and touch events.
    static void updateHitTesting(QWidget* view);

    // Draw the background colour of the view's layer beneath its own painting, and the layer's border
    // over it, from inside its paint event. A widget that calls them (a View, a Button) needs no
    // effect for them: a repaint of a few of its rows costs only those rows.
    static void paintLayerBackground(QWidget* view);
    static void paintLayerBorder(QWidget* view);

protected:
    // Draws the background colour and the border of the layer.
    void paintEvent(QPaintEvent* event) override;
};
