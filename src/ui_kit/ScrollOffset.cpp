#include "ui_kit/ScrollOffset.h"

#include "platform/Scheduler.h"
#include "ui_kit/Animator.h"
#include "ui_kit/View.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a released drag carries the content: its speed times this many seconds.
constexpr double coastingTime = 0.4;
// Slower releases than this (points per second) stop where they are.
constexpr double minimumFlingSpeed = 60;
// The ease-out curve starts at this multiple of its average speed.
constexpr double easeOutStartSlope = 1 / 0.58;

double length(QPointF p) { return std::hypot(p.x(), p.y()); }

}

ScrollOffset::ScrollOffset(QWidget* view, Show show)
    : QObject(view)
    , carrier_(new QWidget(view))
    , show_(std::move(show))
{
    carrier_->setObjectName(QStringLiteral("velkScrollOffset"));
    carrier_->setAttribute(Qt::WA_TransparentForMouseEvents);
    carrier_->setGeometry(0, 0, 0, 0);
    carrier_->hide();
}

ScrollOffset::~ScrollOffset() { Animator::shared().forget(this); }

bool ScrollOffset::isAnimating() const { return Animator::shared().isAnimating(const_cast<ScrollOffset*>(this), 1); }

void ScrollOffset::setValue(QPointF offset)
{
    if (Animator::shared().isRecording())
        store(offset);
    else
        jump(offset);
}

void ScrollOffset::store(QPointF offset)
{
    const Animator::Values before { value_.x(), value_.y() };
    value_ = offset;
    Animator::Binding binding;
    binding.owner = this;
    binding.property = 1;
    binding.view = carrier_;
    binding.model = [this] { return Animator::Values { value_.x(), value_.y() }; };
    binding.setModel = [this](const Animator::Values& v) { value_ = QPointF(v[0], v[1]); };
    binding.present = [this](const Animator::Values& v) {
        shown_ = QPointF(v[0], v[1]);
        if (!showing_ || !show_)
            return;
        if (direct_) {
            show_(shown_);
            return;
        }
        // Shown by a step of the animation engine: the content follows right after the step, so that
        // what showing it sets off (new rows, a screen's callbacks, animations of their own) never
        // runs inside the engine's loop over its animations.
        if (!showPending_) {
            showPending_ = true;
            delay(0, this, [this] {
                showPending_ = false;
                if (show_)
                    show_(shown_);
            });
        }
    };
    // Outside an animation block the new value is shown at once, by this call.
    const bool wasDirect = direct_;
    direct_ = !Animator::shared().isRecording();
    Animator::shared().propertyChanged(binding, before);
    direct_ = wasDirect;
}

void ScrollOffset::stop()
{
    if (isAnimating())
        jump(shown_);
}

void ScrollOffset::jump(QPointF offset)
{
    if (isAnimating() && carrier_) {
        // Removing the animations shows their end for a moment; nobody needs to see that.
        showing_ = false;
        Animator::shared().removeAllAnimations(carrier_);
        showing_ = true;
    }
    View::performWithoutAnimation([&] { store(offset); });
}

void ScrollOffset::springTo(QPointF target, QPointF velocity, double duration)
{
    stop();
    const QPointF distance = target - shown_;
    const double span = length(distance);
    if (span < 0.5) {
        jump(target);
        emit settled(true);
        return;
    }
    // The spring's starting speed is given in whole distances per second.
    const double along = (velocity.x() * distance.x() + velocity.y() * distance.y()) / (span * span);
    QPointer<ScrollOffset> self(this);
    View::animate(
        duration, 0, 0.9, std::clamp(along, -20.0, 20.0), AnimationOption::allowUserInteraction,
        [&] { setValue(target); },
        [self](bool finished) {
            if (self)
                emit self->settled(finished);
        });
}

QPointF ScrollOffset::restingPoint(QPointF from, QPointF velocity)
{
    if (length(velocity) < minimumFlingSpeed)
        return from;
    return from + velocity * coastingTime;
}

void ScrollOffset::fling(QPointF velocity, const QRectF& bounds)
{
    stop();
    const QPointF from = shown_;
    const QPointF rest = restingPoint(from, velocity);
    const QPointF target(std::clamp(rest.x(), bounds.left(), std::max(bounds.left(), bounds.right())),
        std::clamp(rest.y(), bounds.top(), std::max(bounds.top(), bounds.bottom())));
    const double span = length(target - from);
    if (span < 0.5) {
        emit settled(true);
        return;
    }
    // Leave at the speed of the release and slow down evenly to rest.
    const double duration = std::clamp(easeOutStartSlope * span / std::max(length(velocity), 1.0), 0.1, 1.5);
    QPointer<ScrollOffset> self(this);
    View::animate(
        duration, 0, AnimationOption::curveEaseOut | AnimationOption::allowUserInteraction, [&] { setValue(target); },
        [self](bool finished) {
            if (self)
                emit self->settled(finished);
        });
}
