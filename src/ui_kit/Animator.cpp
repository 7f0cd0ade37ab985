#include "ui_kit/Animator.h"

#include "platform/Scheduler.h"
#include "ui_kit/ViewLayer.h"

#include <algorithm>

Animator& Animator::shared()
{
    static Animator animator;
    return animator;
}

void Animator::animate(Transaction transaction, const std::function<void()>& changes)
{
    auto group = std::make_shared<Group>();
    group->completion = std::move(transaction.completion);
    transaction.completion = nullptr;
    // Each group holds one token of its own until the block has run, so that it cannot complete while
    // its tracks are still being recorded.
    group->remaining = 1;
    open_.emplace_back(transaction, group);
    const bool wasSuspended = suspended_;
    suspended_ = false;
    if (changes)
        changes();
    suspended_ = wasSuspended;
    open_.pop_back();
    if (--group->remaining == 0 && group->completion) {
        // Nothing changed: the completion still runs when the animation would have ended.
        auto completion = group->completion;
        Scheduler::main().after(transaction.delay + transaction.duration, [completion] { completion(true); });
        group->completion = nullptr;
    }
    ensureFrameCallback();
    step();
}

void Animator::performWithoutAnimation(const std::function<void()>& changes)
{
    const bool wasSuspended = suspended_;
    suspended_ = true;
    changes();
    suspended_ = wasSuspended;
}

double Animator::localTime(QWidget* view) { return view ? ViewLayer::localTime(view) : Scheduler::main().now(); }

void Animator::propertyChanged(const Binding& binding, const Values& before)
{
    const Key key { binding.owner, binding.property };
    if (!isRecording()) {
        auto found = properties_.find(key);
        if (found == properties_.end() || found->second.tracks.empty())
            binding.present(binding.model());
        return;
    }
    const Values to = binding.model();
    if (to == before) {
        // A change to the value already shown moves nothing. Recording it would hold the property at
        // that value for the whole duration, so a layout run inside a long animation (the time bar's)
        // would pin every view it places and ignore every later change of size.
        auto found = properties_.find(key);
        if (found == properties_.end() || found->second.tracks.empty())
            return;
    }
    auto& [transaction, group] = open_.back();
    Property& property = properties_[key];
    property.binding = binding;
    Track track;
    track.serial = nextSerial_++;
    track.group = group;
    track.start = localTime(binding.view) + transaction.delay;
    track.duration = transaction.duration;
    track.curve = transaction.curve;
    track.before = before;
    track.to = to;
    property.tracks.push_back(std::move(track));
    ++group->remaining;
    if (binding.view && std::find(group->views.begin(), group->views.end(), binding.view) == group->views.end())
        group->views.push_back(binding.view);
}

Animator::Values Animator::lerp(const Values& from, const Values& to, double progress)
{
    Values result(to.size());
    for (std::size_t i = 0; i < to.size(); ++i) {
        const double a = i < from.size() ? from[i] : to[i];
        result[i] = a + (to[i] - a) * progress;
    }
    return result;
}

// The value shown by the tracks before `index` (or the model value before track `index` was made).
Animator::Values Animator::valueBefore(const Property& property, std::size_t index, double now)
{
    for (std::size_t i = index; i-- > 0;) {
        const Track& track = property.tracks[i];
        if (track.superseded)
            continue;
        if (track.from && now >= track.start) {
            const double fraction = track.duration > 0 ? (now - track.start) / track.duration : 1;
            return lerp(*track.from, track.to, track.curve.progress(fraction));
        }
        if (!track.from)
            return valueBefore(property, i, now);
    }
    return property.tracks[index].before;
}

void Animator::retarget(QObject* owner, int property, const Values& to)
{
    auto found = properties_.find({ owner, property });
    if (found == properties_.end())
        return;
    for (Track& track : found->second.tracks) {
        if (!track.superseded)
            track.to = to;
    }
}

void Animator::reshape(QObject* owner, int property, const std::function<Values(const Values&)>& change)
{
    auto found = properties_.find({ owner, property });
    if (found == properties_.end())
        return;
    for (Track& track : found->second.tracks) {
        track.before = change(track.before);
        track.to = change(track.to);
        if (track.from)
            track.from = change(*track.from);
    }
}

std::optional<Animator::Values> Animator::presentation(QObject* owner, int property) const
{
    auto found = properties_.find({ owner, property });
    if (found == properties_.end() || found->second.tracks.empty())
        return std::nullopt;
    const Property& p = found->second;
    const double now = localTime(p.binding.view);
    for (std::size_t i = p.tracks.size(); i-- > 0;) {
        const Track& track = p.tracks[i];
        if (track.superseded)
            continue;
        if (track.from) {
            const double fraction = track.duration > 0 ? (now - track.start) / track.duration : 1;
            return lerp(*track.from, track.to, track.curve.progress(std::clamp(fraction, 0.0, 1.0)));
        }
    }
    // Only tracks waiting for their delay: they show where they will start from.
    return valueBefore(p, p.tracks.size() - 1, now);
}

bool Animator::isAnimating(QObject* owner, int property) const
{
    auto found = properties_.find({ owner, property });
    return found != properties_.end() && !found->second.tracks.empty();
}

void Animator::step()
{
    // A present callback or a completion may start or end animations (a layout function animating a
    // child), which would change the tracks under the loop, and stepping again from inside it would
    // recurse without end when that layout runs again. So the loop only computes, everything that
    // calls out runs after it, and a step asked for meanwhile becomes one more pass, up to a bound.
    if (stepping_) {
        stepRequested_ = true;
        return;
    }
    stepping_ = true;
    timeMoved_ = false;
    stepClock_ = Scheduler::main().now();
    constexpr int maximumPasses = 8;
    for (int pass = 0; pass < maximumPasses; ++pass) {
        stepRequested_ = false;
        stepOnce();
        if (!stepRequested_)
            break;
    }
    stepping_ = false;
}

void Animator::stepOnce()
{
    std::vector<std::pair<std::shared_ptr<Group>, bool>> ended;
    std::vector<std::pair<Binding, Values>> presents;
    for (auto it = properties_.begin(); it != properties_.end();) {
        Property& property = it->second;
        if (!property.binding.view) {
            // The view went away: its animations end where they are.
            for (const Track& track : property.tracks)
                ended.emplace_back(track.group, false);
            it = properties_.erase(it);
            continue;
        }
        const double now = localTime(property.binding.view);
        if (now != property.steppedAt) {
            timeMoved_ = true;
            property.steppedAt = now;
        }
        // Start the tracks whose delay has passed, each from what was shown just before it.
        for (std::size_t i = 0; i < property.tracks.size(); ++i) {
            Track& track = property.tracks[i];
            if (!track.from && now >= track.start) {
                track.from = valueBefore(property, i, track.start);
                for (std::size_t j = 0; j < i; ++j) {
                    if (property.tracks[j].from)
                        property.tracks[j].superseded = true;
                }
            }
        }
        auto shown = presentation(it->first.first, it->first.second);
        std::vector<Track> remaining;
        for (Track& track : property.tracks) {
            if (track.from && now >= track.start + track.duration)
                ended.emplace_back(track.group, true);
            else
                remaining.push_back(std::move(track));
        }
        property.tracks = std::move(remaining);
        if (property.tracks.empty()) {
            Binding binding = property.binding;
            it = properties_.erase(it);
            Values model = binding.model();
            presents.emplace_back(std::move(binding), std::move(model));
        } else {
            if (shown)
                presents.emplace_back(property.binding, std::move(*shown));
            ++it;
        }
    }
    // What a step shows follows animations already made; a layout it runs (a constraint's) must not
    // become part of an animation block that happens to be open.
    performWithoutAnimation([&] {
        for (auto& [binding, values] : presents) {
            // An earlier present may have destroyed the view.
            if (binding.view)
                binding.present(values);
        }
    });
    for (auto& [group, finished] : ended)
        finishGroup(group, finished);
}

void Animator::finishGroup(const std::shared_ptr<Group>& group, bool finished)
{
    group->finished = group->finished && finished;
    if (--group->remaining == 0 && group->completion) {
        auto completion = std::move(group->completion);
        group->completion = nullptr;
        const bool viewGone = group->animatedObjectDestroyed
            || std::any_of(group->views.begin(), group->views.end(), [](const auto& view) { return view.isNull(); });
        if (!viewGone)
            completion(group->finished);
    }
}

void Animator::removeWhere(const std::function<bool(const Property&)>& predicate, bool revert)
{
    std::vector<std::shared_ptr<Group>> ended;
    std::vector<Binding> settled;
    for (auto it = properties_.begin(); it != properties_.end();) {
        if (!predicate(it->second)) {
            ++it;
            continue;
        }
        Property& property = it->second;
        if (revert && !property.tracks.empty())
            property.binding.setModel(property.tracks.front().from.value_or(property.tracks.front().before));
        for (const Track& track : property.tracks)
            ended.push_back(track.group);
        settled.push_back(property.binding);
        it = properties_.erase(it);
    }
    for (const Binding& binding : settled) {
        if (binding.view)
            binding.present(binding.model());
    }
    for (const auto& group : ended)
        finishGroup(group, false);
}

void Animator::removeAllAnimations(QWidget* view, bool includeDescendants)
{
    removeWhere(
        [view, includeDescendants](const Property& p) {
            QWidget* target = p.binding.view;
            if (target == view)
                return true;
            return includeDescendants && target && view->isAncestorOf(target);
        },
        false);
}

void Animator::revertAnimations(QWidget* container)
{
    removeWhere(
        [container](const Property& p) {
            QWidget* target = p.binding.view;
            return target && (target == container || container->isAncestorOf(target));
        },
        true);
}

void Animator::forgetAnimations(QWidget* container)
{
    for (auto it = properties_.begin(); it != properties_.end();) {
        QWidget* target = it->second.binding.view;
        if (target && (target == container || container->isAncestorOf(target))) {
            for (const Track& track : it->second.tracks) {
                track.group->animatedObjectDestroyed = true;
                --track.group->remaining;
            }
            it = properties_.erase(it);
        } else {
            ++it;
        }
    }
}

void Animator::forget(QObject* owner)
{
    for (auto it = properties_.begin(); it != properties_.end();) {
        if (it->first.first == owner) {
            for (const Track& track : it->second.tracks) {
                track.group->animatedObjectDestroyed = true;
                --track.group->remaining;
            }
            it = properties_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t Animator::activeTrackCount() const
{
    std::size_t count = 0;
    for (const auto& [key, property] : properties_)
        count += property.tracks.size();
    return count;
}

void Animator::ensureFrameCallback()
{
    // Registered anew each time, because switching the scheduler's clock drops its frame callbacks.
    if (frameCallback_)
        Scheduler::main().removeFrameCallback(*frameCallback_);
    frameCallback_.reset();
    if (properties_.empty())
        return;
    frameCallback_ = Scheduler::main().addFrameCallback([this](double) {
        // Compared with the last step of any kind: one made at this same moment (an animation
        // started by a task due now) finds no time moved on, paused or not.
        const bool clockMoved = Scheduler::main().now() != stepClock_;
        step();
        if ((properties_.empty() || (clockMoved && !timeMoved_)) && frameCallback_) {
            Scheduler::main().removeFrameCallback(*frameCallback_);
            frameCallback_.reset();
        }
    });
}

void Animator::timingChanged()
{
    if (!properties_.empty())
        ensureFrameCallback();
}
