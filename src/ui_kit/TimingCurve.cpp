#include "ui_kit/TimingCurve.h"

#include <algorithm>

namespace {

// A spring is at rest once its displacement envelope has fallen to a thousandth of the distance.
constexpr double restThreshold = 1e-3;

// The constants of the spring's motion from -1 at velocity v0, with ζ = zeta and ω = w:
// e^(-ζωt)(a cos ωd·t + b sin ωd·t) below critical damping, e^(-ωt)(a + b·t) at it, and
// a·e^(r1·t) + b·e^(r2·t) above it.
struct SpringTerms {
    double a = 0;
    double b = 0;
    double wd = 0;
    double r1 = 0;
    double r2 = 0;
};

SpringTerms springTerms(double zeta, double w, double v0)
{
    const double x0 = -1.0;
    if (zeta < 1.0) {
        const double wd = w * std::sqrt(1.0 - zeta * zeta);
        return { .a = x0, .b = (v0 + zeta * w * x0) / wd, .wd = wd };
    }
    if (zeta == 1.0)
        return { .a = x0, .b = v0 + w * x0 };
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w * (zeta - root);
    const double r2 = -w * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    return { .a = x0 - c2, .b = c2, .r1 = r1, .r2 = r2 };
}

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
    const SpringTerms s = springTerms(damping_, omega_, velocity_);
    if (damping_ < 1.0)
        return std::exp(-damping_ * omega_ * t) * std::sqrt(s.a * s.a + s.b * s.b);
    if (damping_ == 1.0)
        return std::exp(-omega_ * t) * (std::abs(s.a) + std::abs(s.b) * t);
    return std::abs(s.a) * std::exp(s.r1 * t) + std::abs(s.b) * std::exp(s.r2 * t);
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
    const SpringTerms s = springTerms(damping_, omega_, velocity_);
    if (damping_ < 1.0)
        return std::exp(-damping_ * omega_ * t) * (s.a * std::cos(s.wd * t) + s.b * std::sin(s.wd * t));
    if (damping_ == 1.0)
        return std::exp(-omega_ * t) * (s.a + s.b * t);
    return s.a * std::exp(s.r1 * t) + s.b * std::exp(s.r2 * t);
}
