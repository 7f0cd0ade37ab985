#include "ui_kit/ImageHelpers.h"

#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The scale of the screens, as the main thread last saw it; a worker thread may not ask the screens
// itself. Sharper pictures until the main thread has asked.
std::atomic<double> knownScreenScale { 2.0 };

// The application object's thread, noted as the object is made: a worker thread tells whether it is
// that thread without touching the object, which may be ending under it.
std::atomic<QThread*> applicationThread { nullptr };

void noteApplicationThread() { applicationThread = QThread::currentThread(); }
Q_COREAPP_STARTUP_FUNCTION(noteApplicationThread)

double screenScaleForPictures()
{
    if (QThread::currentThread() == applicationThread.load()) {
        if (const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            knownScreenScale = application->devicePixelRatio();
    }
    return knownScreenScale;
}

struct SharedImages {
    QMutex mutex;
    QHash<QString, QImage> images;
};

SharedImages& sharedImages()
{
    static SharedImages shared;
    return shared;
}

std::optional<QImage> keptImage(const QString& name)
{
    SharedImages& shared = sharedImages();
    QMutexLocker lock(&shared.mutex);
    if (auto found = shared.images.constFind(name); found != shared.images.constEnd())
        return *found;
    return std::nullopt;
}

}

QImage imageNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    const bool sharpFirst = screenScaleForPictures() > 1;
    for (const bool sharp : { sharpFirst, !sharpFirst }) {
        if (auto file = Bundle::main().path(sharp ? name + QStringLiteral("@2x") : name, QStringLiteral("png"))) {
            QImage image = readPng(*file);
            if (!image.isNull()) {
                image.setDevicePixelRatio(sharp ? 2 : 1);
                return image;
            }
        }
    }
    return {};
}

QImage readPng(const QString& file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void prepareImageReading()
{
    // Asking whether a few bytes are a PNG picture makes the reader look through the plugins once.
    QBuffer bytes;
    bytes.setData(QByteArrayLiteral("velk"));
    QImageReader reader(&bytes, "png");
    reader.setAutoDetectImageFormat(false);
    static_cast<void>(reader.canRead());
}

QImage sharedImageNamed(const QString& name)
{
    if (const auto kept = keptImage(name))
        return *kept;
    SharedImages& shared = sharedImages();
    // Decoded outside the lock, so a screen never waits for a picture another thread decodes; the
    // first decoded copy is the one kept.
    const QImage decoded = imageNamed(name);
    QMutexLocker lock(&shared.mutex);
    return *shared.images.insert(name, shared.images.value(name, decoded));
}

void prepareSharedImages(const QStringList& names)
{
    for (const QString& name : names)
        (void)sharedImageNamed(name);
}

void prepareFirstScreenImages(const QStringList& names)
{
    static_cast<void>(screenScaleForPictures());
    DispatchQueue::global(DispatchQueue::QoS::userInitiated, [names] {
        prepareImageReading();
        prepareSharedImages(names);
    });
}

QImage resized(const QImage& image, const QSizeF& size, double scale)
{
    const QSize pixels(
        std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (!image.isNull()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), pixels), image);
    }
    result.setDevicePixelRatio(scale);
    return result;
}

std::optional<QColor> averageColor(const QImage& image, double scale)
{
    if (image.isNull())
        return std::nullopt;
    const QImage small = resized(image, QSizeF(50, 50), scale).convertToFormat(QImage::Format_RGBA8888);
    double sums[4] = { 0, 0, 0, 0 };
    for (int y = 0; y < small.height(); ++y) {
        const uchar* row = small.constScanLine(y);
        for (int x = 0; x < small.width(); ++x) {
            for (int c = 0; c < 4; ++c)
                sums[c] += row[x * 4 + c];
        }
    }
    const double count = double(small.width()) * small.height();
    // The mean of each channel as one 8-bit value, as an area-average filter rendered into one pixel.
    const auto channel = [&](int c) { return float(std::lround(sums[c] / count) / 255.0); };
    return QColor::fromRgbF(channel(0), channel(1), channel(2), channel(3));
}

QImage tinted(const QImage& image, const QColor& color)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    painter.end();
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

// Blurs one channel of 8-bit samples in place with three box passes each way, close to a Gaussian
// of the given radius; beyond the edges the outermost sample repeats. Each pass runs down the
// columns, then along the rows, so that every figure is the one a blur of whole pixels gives.
void blurChannel(uchar* samples, int width, int height, qsizetype stride, int radius)
{
    if (radius <= 0 || width <= 0 || height <= 0)
        return;
    const int window = radius * 2 + 1;
    // The average of a window as a multiplication by the window's reciprocal, scaled by 2^32: the
    // same whole number as the division for every sum a window of 8-bit samples reaches (checked for
    // every window up to 4,097 samples, a radius of 2,048), and several times cheaper per sample.
    const std::uint64_t reciprocal = ((std::uint64_t(1) << 32) + std::uint64_t(window) - 1) / std::uint64_t(window);
    const auto average = [reciprocal](int sum) { return uchar((std::uint64_t(sum) * reciprocal) >> 32); };
    std::vector<uchar> before(static_cast<std::size_t>(stride) * height);
    std::vector<int> sums(width);
    std::vector<uchar> line(std::size_t(width) + std::size_t(window));
    const auto clamped = [](int i, int length) { return std::clamp(i, 0, length - 1); };
    for (int pass = 0; pass < 3; ++pass) {
        // Down the columns, all columns at once, row by row: the rows stay in the cache.
        std::copy_n(samples, before.size(), before.begin());
        const auto row = [&](int y) { return before.data() + clamped(y, height) * stride; };
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = -radius; y <= radius; ++y) {
            const uchar* r = row(y);
            for (int x = 0; x < width; ++x)
                sums[x] += r[x];
        }
        for (int y = 0; y < height; ++y) {
            uchar* out = samples + y * stride;
            const uchar* in = row(y + radius + 1);
            const uchar* gone = row(y - radius);
            for (int x = 0; x < width; ++x) {
                out[x] = average(sums[x]);
                sums[x] += in[x] - gone[x];
            }
        }
        // Along the rows, each copied with its edge samples repeated a window's width out on both
        // sides, so that the window slides without a bounds check at each step.
        for (int y = 0; y < height; ++y) {
            uchar* out = samples + y * stride;
            std::fill_n(line.begin(), radius, out[0]);
            std::copy_n(out, width, line.begin() + radius);
            std::fill(line.begin() + radius + width, line.end(), out[width - 1]);
            int sum = 0;
            for (int i = 0; i < window; ++i)
                sum += line[i];
            for (int x = 0; x < width; ++x) {
                out[x] = average(sum);
                sum += line[x + window] - line[x];
            }
        }
    }
}

void paintLetterCopies(QPainter& painter, QImage letters, const QColor& colour, int reach,
    const std::function<double(int)>& opacityAt, double drop)
{
    {
        QPainter tint(&letters);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(letters.rect(), colour);
    }
    painter.save();
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int distance = dx * dx + dy * dy;
            if (distance == 0 || distance > reach * reach)
                continue;
            painter.setOpacity(opacityAt(distance));
            painter.drawImage(QPoint(dx, qRound(dy + drop)), letters);
        }
    }
    painter.restore();
}
