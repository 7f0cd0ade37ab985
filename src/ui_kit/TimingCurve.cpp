#include "TimingCurve.h"

#include <algorithm>

namespace {

// A spring is at rest once its displacement envelope has fallen to a thousandth of the distance.
constexpr double restThreshold = 1e-3;

}

TimingCurve TimingCurve::spring(double duration, double dampingRatio, double initialVelocity)
{
    TimingCurve curve(Kind::spring);
    curve.duration_ = std::max(duration, 1e-6);
    curve.damping_ = std::max(dampingRatio, 1e-3);
    curve.velocity_ = initialVelocity;
    // Choose the natural frequency so that the slowest decaying term of the spring's motion reaches the
    // rest threshold exactly at the end of the duration.
    const double decay = -std::log(restThreshold) / curve.duration_;
    const double zeta = curve.damping_;
    if (zeta < 1.0)
        curve.omega_ = decay / zeta;
    else if (zeta == 1.0)
        curve.omega_ = decay;
    else
        curve.omega_ = decay / (zeta - std::sqrt(zeta * zeta - 1.0));
    // The initial velocity and the second term of a non-oscillating spring widen the envelope; stiffen
    // the spring until the envelope itself is within the threshold at the end.
    while (curve.envelope(curve.duration_) > restThreshold)
        curve.omega_ *= 1.02;
    return curve;
}

double TimingCurve::envelope(double t) const
{
    const double zeta = damping_;
    const double w = omega_;
    const double x0 = -1.0;
    const double v0 = velocity_;
    if (zeta < 1.0) {
        const double wd = w * std::sqrt(1.0 - zeta * zeta);
        const double b = (v0 + zeta * w * x0) / wd;
        return std::exp(-zeta * w * t) * std::sqrt(x0 * x0 + b * b);
    }
    if (zeta == 1.0)
        return std::exp(-w * t) * (std::abs(x0) + std::abs(v0 + w * x0) * t);
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w * (zeta - root);
    const double r2 = -w * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return std::abs(c1) * std::exp(r1 * t) + std::abs(c2) * std::exp(r2 * t);
}

double TimingCurve::progress(double fraction) const
{
    if (fraction <= 0)
        return 0;
    if (fraction >= 1)
        return 1;
    switch (kind_) {
    case Kind::linear:
        return fraction;
    case Kind::easeInOut:
        return bezier(0.42, 0, 0.58, 1, fraction);
    case Kind::easeIn:
        return bezier(0.42, 0, 1, 1, fraction);
    case Kind::easeOut:
        return bezier(0, 0, 0.58, 1, fraction);
    case Kind::spring:
        return 1.0 + springDisplacement(fraction * duration_);
    }
    return fraction;
}

double TimingCurve::bezier(double x1, double y1, double x2, double y2, double fraction) const
{
    const auto at = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // x(t) is monotonic for these control points, so bisection finds the parameter of `fraction`.
    double low = 0;
    double high = 1;
    double t = fraction;
    for (int i = 0; i < 60; ++i) {
        t = (low + high) / 2;
        if (at(x1, x2, t) < fraction)
            low = t;
        else
            high = t;
    }
    return at(y1, y2, t);
}

// The displacement from the target, starting at -1 with the initial velocity, of the damped harmonic
// oscillator x'' + 2ζωx' + ω²x = 0.
double TimingCurve::springDisplacement(double t) const
{
    const double zeta = damping_;
    const double w = omega_;
    const double x0 = -1.0;
    const double v0 = velocity_;
    if (zeta < 1.0) {
        const double wd = w * std::sqrt(1.0 - zeta * zeta);
        const double b = (v0 + zeta * w * x0) / wd;
        return std::exp(-zeta * w * t) * (x0 * std::cos(wd * t) + b * std::sin(wd * t));
    }
    if (zeta == 1.0)
        return std::exp(-w * t) * (x0 + (v0 + w * x0) * t);
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w * (zeta - root);
    const double r2 = -w * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}
