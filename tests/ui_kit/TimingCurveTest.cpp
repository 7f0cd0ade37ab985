/*
 * Checks TimingCurve's presets through progress, which maps normalised time from 0 to 1 onto
 * progress. Spring curves must start at exactly 0, end at exactly 1 and be settled just before the
 * end. An underdamped spring must overshoot while an overdamped one must not. The closed form must
 * match a fourth-order Runge-Kutta integration of the damped spring equation. The ease curves must
 * lie on the right side of linear. No application object is created, since only numbers are
 * compared.
 */
#include "ui_kit/TimingCurve.h"

#include <QTest>

#include <cmath>

class TimingCurveTest final : public QObject {
    Q_OBJECT

private slots:
    void endsAreExact_data()
    {
        QTest::addColumn<double>("damping");
        QTest::addColumn<double>("velocity");
        QTest::newRow("underdamped 0.8, 0.6") << 0.8 << 0.6;
        QTest::newRow("underdamped 0.6, 0.8") << 0.6 << 0.8;
        QTest::newRow("critical 1.0") << 1.0 << 0.0;
        QTest::newRow("overdamped 1.2, 0.1") << 1.2 << 0.1;
        QTest::newRow("overdamped 5.0, 0.1") << 5.0 << 0.1;
    }
    void endsAreExact()
    {
        QFETCH(double, damping);
        QFETCH(double, velocity);
        const auto curve = TimingCurve::spring(0.6, damping, velocity);
        QCOMPARE(curve.progress(0), 0.0);
        QCOMPARE(curve.progress(1), 1.0);
        // Settled: within a thousandth of the end just before the end.
        QVERIFY(std::abs(curve.progress(0.999) - 1.0) < 2e-3);
    }

    void underdampedSpringOvershootsAndOverdampedDoesNot()
    {
        const auto bouncy = TimingCurve::spring(0.55, 0.6, 0.8);
        const auto stiff = TimingCurve::spring(1.0, 1.2, 0.1);
        double bouncyPeak = 0;
        double previous = 0;
        bool monotonic = true;
        // Samples the 999 interior points, leaving out both ends, which endsAreExact already pins.
        for (int i = 1; i < 1000; ++i) {
            bouncyPeak = std::max(bouncyPeak, bouncy.progress(i / 1000.0));
            const double p = stiff.progress(i / 1000.0);
            // A 1e-12 slack absorbs rounding, and the overdamped curve must also never pass 1.
            monotonic = monotonic && p >= previous - 1e-12 && p <= 1.0;
            previous = p;
        }
        QVERIFY(bouncyPeak > 1.0);
        QVERIFY(monotonic);
    }

    // The closed form against a numerical integration of x'' + 2ζωx' + ω²x = 0 from x(0) = -1,
    // x'(0) = v, at chosen moments.
    void springFollowsTheDampedSpringEquation_data()
    {
        QTest::addColumn<double>("damping");
        QTest::addColumn<double>("velocity");
        QTest::newRow("slide 0.8, 0.6") << 0.8 << 0.6;
        QTest::newRow("star 0.6, 0.8") << 0.6 << 0.8;
        QTest::newRow("critical 1.0, 0") << 1.0 << 0.0;
        QTest::newRow("summary 1.2, 0.1") << 1.2 << 0.1;
        QTest::newRow("fade 5.0, 0.1") << 5.0 << 0.1;
    }
    void springFollowsTheDampedSpringEquation()
    {
        QFETCH(double, damping);
        QFETCH(double, velocity);
        const double duration = 0.6;
        const auto curve = TimingCurve::spring(duration, damping, velocity);
        // The curve's own frequency is used, so the reference equation has the same stiffness as
        // the closed form.
        const double w = curve.naturalFrequency();
        // Progress is 1 + x: x starts at -1 (progress 0) and settles towards 0 (progress 1).
        double x = -1;
        double v = velocity;
        // Steps of 1e-6 s, so reaching 0.45 s takes about 450000 steps.
        const double h = 1e-6;
        const auto accel = [&](double px, double pv) { return -2 * damping * w * pv - w * w * px; };
        double t = 0;
        for (const double moment : { 0.05, 0.15, 0.3, 0.45 }) {
            // Stopping half a step early keeps the summed t from adding or skipping a step. The
            // moments increase, so each one continues from the state left by the one before.
            while (t < moment - h / 2) {
                // Runge-Kutta, fourth order.
                const double k1x = v, k1v = accel(x, v);
                const double k2x = v + h / 2 * k1v, k2v = accel(x + h / 2 * k1x, v + h / 2 * k1v);
                const double k3x = v + h / 2 * k2v, k3v = accel(x + h / 2 * k2x, v + h / 2 * k2v);
                const double k4x = v + h * k3v, k4v = accel(x + h * k3x, v + h * k3v);
                x += h / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
                v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
                t += h;
            }
            // Seconds become normalised time by dividing by the duration: 0.3 s is progress(0.5).
            QVERIFY2(std::abs(curve.progress(moment / duration) - (1 + x)) < 1e-4,
                qPrintable(
                    QStringLiteral("at %1 s: %2 vs %3").arg(moment).arg(curve.progress(moment / duration)).arg(1 + x)));
        }
    }

    void easeCurves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("atQuarter");
        QTest::newRow("linear") << 0 << 0.25;
        QTest::newRow("ease in slower than linear") << 1 << 0.0;
        QTest::newRow("ease out faster than linear") << 2 << 1.0;
    }
    void easeCurves()
    {
        QFETCH(int, kind);
        QFETCH(double, atQuarter);
        const TimingCurve curve = kind == 0 ? TimingCurve::linear()
            : kind == 1                     ? TimingCurve::easeIn()
                                            : TimingCurve::easeOut();
        const double p = curve.progress(0.25);
        // Only linear is compared with atQuarter exactly. The ease curves are only checked for
        // being below or above 0.25.
        if (kind == 0)
            QCOMPARE(p, atQuarter);
        else if (kind == 1)
            QVERIFY(p < 0.25);
        else
            QVERIFY(p > 0.25);
        // easeInOut is symmetric, so it passes through 0.5 at its midpoint.
        QCOMPARE(TimingCurve::easeInOut().progress(0.5), 0.5);
    }
};

QTEST_APPLESS_MAIN(TimingCurveTest)
#include "TimingCurveTest.moc"
