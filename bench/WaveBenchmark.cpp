// A frame of a moving wave: the next level and phase, and the repaint that shows it over a picture,
// as on the onboarding's first page (a swelling and ebbing wave across the window) and in a game (a
// pulse's wave). What the main thread paints per frame; the display server's share is left out (the
// offscreen platform). QT_SCALE_FACTOR=2 measures a high-density screen.

#include "controls/SineWaveView.h"
#include "support/RunBenchmarks.h"
#include "ui_kit/ImageView.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 70, 170));
    gradient.setColorAt(1, QColor(210, 110, 50));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Levels one frame apart, swinging between `low` and `high` by `step`, as the screens send them.
void runFrames(benchmark::State& state, QSize size, double phaseShift, double low, double high, double step)
{
    ImageView window(picture(size + QSize(0, 100)));
    window.resize(size + QSize(0, 100));
    auto* wave = new SineWaveView(&window);
    wave->setGeometry(QRect(QPoint(0, 50), size));
    wave->setPhaseShift(phaseShift);
    window.show();
    QCoreApplication::processEvents();
    double level = low;
    bool rising = true;
    for (auto _ : state) {
        level += rising ? step : -step;
        if (level >= high || level <= low)
            rising = !rising;
        wave->updateWithLevel(level);
        // The repaint the update asked for.
        QCoreApplication::sendPostedEvents();
    }
    state.SetLabel(
        QStringLiteral("%1x%2 @%3x").arg(size.width()).arg(size.height()).arg(qApp->devicePixelRatio()).toStdString());
}

void BM_OnboardingWaveFrame(benchmark::State& state) { runFrames(state, QSize(414, 226), -0.2, 0.3, 0.7, 0.004); }
BENCHMARK(BM_OnboardingWaveFrame)->Unit(benchmark::kMicrosecond);

void BM_GameWaveFrame(benchmark::State& state) { runFrames(state, QSize(366, 170), -1.0, 0.0, 0.6, 0.6 / 180); }
BENCHMARK(BM_GameWaveFrame)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
