#pragma once

#include "ui_kit/TimingCurve.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The engine behind View::animate: property changes made inside an animation block become tracks
// that move each property's presented value from where it stood to its new value, stepped by the
// scheduler's frame clock. A property's stored (model) value changes at once; what is drawn follows
// the tracks. Time for a track is the local time of its view (see ViewLayer timing), so a view whose
// layer is paused freezes its animations.
class Animator final {
public:
    using Values = std::vector<double>;

    // How a property is read and shown. `owner` and `property` identify it; `view` is the view whose
    // timing the property follows and whose animations removeAllAnimations(view) removes.
    struct Binding {
        QObject* owner = nullptr;
        int property = 0;
        QPointer<QWidget> view;
        std::function<Values()> model;
        std::function<void(const Values&)> setModel;
        std::function<void(const Values&)> present;
    };

    struct Transaction {
        double duration = 0;
        double delay = 0;
        TimingCurve curve = TimingCurve::easeInOut();
        std::function<void(bool finished)> completion;
    };

    static Animator& shared();

    // Runs `changes` with every animatable property change recorded into one group of tracks.
    void animate(Transaction transaction, const std::function<void()>& changes);
    // Runs `changes` without animation, also inside an animation block.
    void performWithoutAnimation(const std::function<void()>& changes);

    [[nodiscard]] bool isRecording() const { return !open_.empty() && !suspended_; }

    // Called by a property setter after it stored the new model value: adds a track when an animation
    // block is open, else shows the model value unless tracks still animate the property.
    void propertyChanged(const Binding& binding, const Values& before);

    // A change made outside an animation block to a property that tracks still animate: they head
    // for `to` from where they stand instead of their old end (a layout for a new window size in the
    // middle of a move).
    void retarget(QObject* owner, int property, const Values& to);
    // Changes every value the property's tracks move between (where they start, pass and end):
    // a view that changes size on its way keeps its course.
    void reshape(QObject* owner, int property, const std::function<Values(const Values&)>& change);

    // The presented value while tracks animate the property, nothing otherwise.
    [[nodiscard]] std::optional<Values> presentation(QObject* owner, int property) const;
    [[nodiscard]] bool isAnimating(QObject* owner, int property) const;

    // Ends every animation of the view at once (and of its descendants when asked): the properties
    // jump to their model values and the completions run with finished = false.
    void removeAllAnimations(QWidget* view, bool includeDescendants = false);
    // Ends every animation under `container` as if it had run backwards to its start: the model values
    // go back to where the tracks started and the completions run with finished = false.
    void revertAnimations(QWidget* container);
    // Forgets everything of an owner that is being destroyed; the completions of its animations
    // never run.
    void forget(QObject* owner);
    // The same for every animation of the view and its descendants: a screen going away forgets the
    // animations of its view, which outlives it until the event loop deletes it.
    void forgetAnimations(QWidget* container);

    // Steps every track to the current time; the frame clock calls it, tests may too.
    void step();
    // Called when the timing of a layer changes (its speed, time offset or begin time): tracks
    // that stood still with a paused layer may move again.
    void timingChanged();

    [[nodiscard]] std::size_t activeTrackCount() const;

private:
    Animator() = default;

    struct Group {
        int remaining = 0;
        bool finished = true;
        std::function<void(bool)> completion;
        // The views whose properties the group animates. Once one of them has been destroyed the
        // completion does nothing: it usually belongs to a screen that is gone with the view.
        std::vector<QPointer<QWidget>> views;
        bool animatedObjectDestroyed = false;
    };
    struct Track {
        std::uint64_t serial = 0;
        std::shared_ptr<Group> group;
        double start = 0; // local time of the view
        double duration = 0;
        TimingCurve curve = TimingCurve::linear();
        Values before; // model value when the track was made
        Values to;
        std::optional<Values> from; // fixed when the track starts
        bool superseded = false;
    };
    struct Property {
        Binding binding;
        std::vector<Track> tracks;
        // The view's local time at the last step.
        double steppedAt = std::numeric_limits<double>::quiet_NaN();
    };
    using Key = std::pair<QObject*, int>;

    static double localTime(QWidget* view);
    static Values valueBefore(const Property& property, std::size_t index, double now);
    static Values lerp(const Values& from, const Values& to, double progress);
    void stepOnce();
    void finishGroup(const std::shared_ptr<Group>& group, bool finished);
    void ensureFrameCallback();
    void removeWhere(const std::function<bool(const Property&)>& predicate, bool revert);

    std::vector<std::pair<Transaction, std::shared_ptr<Group>>> open_;
    bool suspended_ = false;
    bool stepping_ = false;
    bool stepRequested_ = false;
    // Whether the last step found the time of any animated view moved on. Where none did (their
    // layers are paused), nothing can change until a layer's timing does: the frame clock is left.
    bool timeMoved_ = false;
    double stepClock_ = std::numeric_limits<double>::quiet_NaN();
    std::map<Key, Property> properties_;
    std::uint64_t nextSerial_ = 1;
    std::optional<std::uint64_t> frameCallback_;
};
