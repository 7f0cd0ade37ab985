#pragma once

#include <cmath>

// Progress curves of timed animations: the cubic Bézier curves of the standard ease options and a
// damped spring. Each maps the elapsed fraction of an animation (0 to 1) to its progress, where 0 is
// the start value and 1 the end value; a spring may overshoot 1 on the way.
class TimingCurve final {
public:
    enum class Kind { linear, easeInOut, easeIn, easeOut, spring };

    static TimingCurve linear() { return TimingCurve(Kind::linear); }
    static TimingCurve easeInOut() { return TimingCurve(Kind::easeInOut); }
    static TimingCurve easeIn() { return TimingCurve(Kind::easeIn); }
    static TimingCurve easeOut() { return TimingCurve(Kind::easeOut); }
    // A damped spring that comes to rest within `duration` seconds. `dampingRatio` below 1 overshoots,
    // 1 and above does not; `initialVelocity` is in whole distances per second (1 covers the whole
    // distance in one second at the starting speed).
    static TimingCurve spring(double duration, double dampingRatio, double initialVelocity);

    [[nodiscard]] Kind kind() const { return kind_; }
    // The spring's undamped angular frequency, chosen so that it comes to rest within its duration.
    [[nodiscard]] double naturalFrequency() const { return omega_; }
    // Progress at `fraction` of the duration; 0 at 0, exactly 1 at 1.
    [[nodiscard]] double progress(double fraction) const;

private:
    explicit TimingCurve(Kind kind)
        : kind_(kind)
    {
    }

    [[nodiscard]] double bezier(double x1, double y1, double x2, double y2, double fraction) const;
    [[nodiscard]] double springDisplacement(double seconds) const;
    // A bound of the spring's displacement from `seconds` on.
    [[nodiscard]] double envelope(double seconds) const;

    Kind kind_;
    double duration_ = 0;
    double damping_ = 1;
    double velocity_ = 0;
    double omega_ = 0;
};
