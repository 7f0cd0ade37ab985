/*
 * Runs a small particle simulation of falling paper pieces and paints it cheaply. start() builds
 * an Emitter with one cell per colour and registers a single frame callback with the main
 * scheduler. Each frame, step() ages, expires and spawns pieces in every emitter, marks the
 * 32-point tiles the pieces cover, and repaints those tiles together with the ones covered at the
 * previous frame. It removes the callback once every emitter is idle. paintEvent draws each piece
 * from a per-cell cache of pictures that are already turned and scaled, quantized to 40 angles and
 * to scale steps of 1/8, so no transform is applied per piece.
 */
#include "controls/LumoConfettiView.h"

#include "platform/Bundle.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The pieces are repainted tile by tile: where they were and where they are now, nothing else.
constexpr int tileSize = 32;
// Pieces turn in steps of 9 degrees and shrink in steps of 1/8: finer than the eye follows on a
// piece a few points long that spins about once a second and falls through the window in two,
// and coarse enough that all the pictures of a rain take a few megabytes.
constexpr int angleSteps = 40;
constexpr int scaleSteps = 8;

double uniform(std::mt19937& random, double from, double to)
{
    return std::uniform_real_distribution<double>(from, to)(random);
}

// The contents times the colour, as an emitter cell colours its pieces.
QImage multiplied(const QImage& contents, const QColor& color)
{
    // A cell without contents gets a null tinted picture; sprite() then returns a null image for
    // every piece of that cell, and nothing is drawn.
    if (contents.isNull())
        return {};
    // Premultiplied ARGB lets the Multiply and DestinationIn passes below work pixel by pixel.
    QImage result = contents.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    // The fill is opaque so that the multiply changes only the colour channels; the colour's own
    // alpha is applied separately below.
    painter.fillRect(result.rect(), QColor(color.red(), color.green(), color.blue()));
    // Multiplying fills the transparent pixels too: give the picture its own shape back.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, contents);
    // DestinationIn with black of alpha a scales every pixel by a/255: a colour of alpha 128
    // roughly halves the picture's opacity.
    if (color.alpha() < 255)
        painter.fillRect(result.rect(), QColor(0, 0, 0, color.alpha()));
    painter.end();
    // Keeping the source ratio makes halfDiagonal() and sprite() measure the tinted picture in the
    // same points as the contents.
    result.setDevicePixelRatio(contents.devicePixelRatio());
    return result;
}

// Half the diagonal of a piece's picture at scale 1, in points: it bounds the piece at any angle.
double halfDiagonal(const QImage& image)
{
    if (image.isNull())
        return 0;
    // For example, a 20×10 pixel picture at ratio 2 is 10×5 points, giving a half diagonal of
    // about 5.59.
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    return 0.5 * std::hypot(size.width(), size.height());
}

// Kind::image has no bundle name; particleImage() returns the caller's picture before it would ask
// for one.
const char* imageName(LumoConfettiView::ConfettiType::Kind kind)
{
    using Kind = LumoConfettiView::ConfettiType::Kind;
    switch (kind) {
    case Kind::confetti:
        return "confetti";
    case Kind::triangle:
        return "triangle";
    case Kind::star:
        return "star";
    case Kind::diamond:
        return "diamond";
    case Kind::image:
        break;
    }
    return nullptr;
}

}

// Every per-cell vector is rebuilt to the new cell count, and the pieces in flight are dropped,
// because Particle::cell indexes these vectors.
void LumoConfettiView::Emitter::setEmitterCells(std::vector<EmitterCell> cells)
{
    cells_ = std::move(cells);
    tinted_.clear();
    for (const EmitterCell& cell : cells_)
        tinted_.push_back(multiplied(cell.contents, cell.color));
    pending_.assign(cells_.size(), 0.0);
    particles_.clear();
    sprites_.assign(cells_.size(), {});
}

const QImage& LumoConfettiView::Emitter::sprite(int cell, double rotation, double scale, double devicePixelRatio)
{
    static const QImage none;
    // The scale is rounded to the nearest eighth: 0.3 becomes step 2 (0.25), and anything below
    // 1/16 becomes step 0, which is invisible. Steps above 8 occur when a piece's scale exceeds 1.
    const int scaleStep = int(std::lround(scale * scaleSteps));
    const QImage& contents = tinted_[std::size_t(cell)];
    if (scaleStep <= 0 || contents.isNull())
        return none;
    // Sprites are built in device pixels, so a new ratio, such as the window moving to another
    // screen, empties every cache.
    if (devicePixelRatio != spriteRatio_) {
        sprites_.assign(cells_.size(), {});
        spriteRatio_ = devicePixelRatio;
    }
    const double turns = rotation / (2 * std::numbers::pi);
    // Only the fraction of a turn counts, negative angles included. A rotation of -0.5 radians is
    // -0.0796 turns, whose fraction is 0.9204, giving step 37. A fraction that rounds up to 40
    // wraps to 0.
    int angleStep = int(std::lround((turns - std::floor(turns)) * angleSteps)) % angleSteps;
    std::vector<QImage>& sprites = sprites_[std::size_t(cell)];
    // For example, scale step 8 with angle step 37 is slot 357. The vector grows only as far as
    // the largest slot requested so far.
    const auto index = std::size_t(scaleStep * angleSteps + angleStep);
    if (index >= sprites.size())
        sprites.resize(index + 1);
    QImage& sprite = sprites[index];
    // Each slot is drawn on its first request and then reused for every later piece and frame with
    // the same steps.
    if (sprite.isNull()) {
        const double stepScale = double(scaleStep) / scaleSteps;
        const double angle = 2 * std::numbers::pi * angleStep / angleSteps;
        const QSizeF size = QSizeF(contents.size()) / contents.devicePixelRatio();
        // The turned picture's bounding box, one pixel more all round for the smoothed edges.
        const double c = std::abs(std::cos(angle)) * stepScale;
        const double s = std::abs(std::sin(angle)) * stepScale;
        // These are the bounding box of the turned rectangle, w·|cos|+h·|sin| by w·|sin|+h·|cos|.
        // At 90 degrees a 10×4 picture needs 4×10, times the ratio, plus 2 pixels.
        const QSize pixels(int(std::ceil((size.width() * c + size.height() * s) * devicePixelRatio)) + 2,
            int(std::ceil((size.width() * s + size.height() * c) * devicePixelRatio)) + 2);
        sprite = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(devicePixelRatio);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The origin is moved to the sprite's centre, in points, so the picture turns about its
        // own middle.
        painter.translate(pixels.width() / devicePixelRatio / 2, pixels.height() / devicePixelRatio / 2);
        painter.rotate(360.0 * angleStep / angleSteps);
        painter.scale(stepScale, stepScale);
        painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), contents);
    }
    return sprite;
}

void LumoConfettiView::Emitter::advance(double seconds, std::mt19937& random)
{
    if (seconds <= 0)
        return;
    // Pieces age first, and expired ones are dropped before any new ones are born.
    for (Particle& particle : particles_)
        particle.age += seconds;
    std::erase_if(particles_, [](const Particle& particle) { return particle.age >= particle.lifetime; });

    // After stop() the birth rate is 0: pieces in flight keep aging and expiring, but none are
    // added.
    if (birthRate_ <= 0)
        return;
    for (std::size_t cell = 0; cell < cells_.size(); ++cell) {
        const double rate = double(cells_[cell].birthRate) * double(birthRate_);
        if (rate <= 0)
            continue;
        // Piece j of this step was born when the running count reached j; its age is the rest of the step.
        // Frame lengths are sums of binary fractions: a count a rounding error short of a whole
        // piece is that piece.
        const double before = pending_[cell];
        // Worked example: pending 0.7, rate 6 and a 0.1 s frame give 1.3, so one piece is born. It
        // was born (1-0.7)/6 = 0.05 s into the frame and is 0.05 s old at its end, and 0.3 carries
        // over.
        const double count = std::floor(before + rate * seconds + 1e-9);
        // Clamping to zero absorbs the small negative remainder that the 1e-9 allowance can leave.
        pending_[cell] = std::max(0.0, before + rate * seconds - count);
        // After a long stall only the pieces young enough to still be alive are born.
        const double maxLifetime = double(cells_[cell].lifetime) + std::abs(double(cells_[cell].lifetimeRange));
        // A piece is only worth spawning if its age, seconds-(j-before)/rate, is below the longest
        // lifetime. After a 100 s stall at rate 6 with lifetime 7, j starts at 558 of 600, so 43
        // pieces are spawned instead of 600.
        const double first = std::max(1.0, std::ceil(before + rate * (seconds - maxLifetime)));
        for (double j = first; j <= count; ++j)
            spawn(int(cell), std::max(0.0, seconds - (j - before) / rate), random);
    }
}

void LumoConfettiView::Emitter::spawn(int cellIndex, double age, std::mt19937& random)
{
    const EmitterCell& cell = cells_[std::size_t(cellIndex)];
    Particle particle;
    particle.cell = cellIndex;
    // The lifetime is drawn before anything else so that a piece already older than it is
    // discarded without a position or velocity.
    particle.lifetime = std::max(0.0, cell.lifetime + cell.lifetimeRange * uniform(random, -1, 1));
    if (age >= particle.lifetime)
        return;
    particle.age = age;
    // Pieces start anywhere along the emitter's width, centred on its position, all at its y.
    particle.origin = QPointF(position_.x() + size_.width() * uniform(random, -0.5, 0.5), position_.y());
    const double angle = cell.emissionLongitude + cell.emissionRange * uniform(random, -0.5, 0.5);
    const double speed = cell.velocity + cell.velocityRange * uniform(random, -1, 1);
    // Longitude 0 points up the screen, pi down it.
    particle.velocity = QPointF(std::sin(angle), -std::cos(angle)) * speed;
    particle.spin = cell.spin + cell.spinRange * uniform(random, -1, 1);
    particle.initialScale = cell.scale + cell.scaleRange * uniform(random, -1, 1);
    particle.scaleSpeed = cell.scaleSpeed;
    particles_.push_back(particle);
}

std::size_t LumoConfettiView::Emitter::spriteBytes() const
{
    std::size_t bytes = 0;
    for (const auto& sprites : sprites_) {
        for (const QImage& sprite : sprites)
            bytes += std::size_t(sprite.sizeInBytes());
    }
    return bytes;
}

// The generator is seeded once from Qt's global generator, so each view rains differently.
LumoConfettiView::LumoConfettiView(QWidget* parent)
    : View(parent)
    , random_(QRandomGenerator::global()->generate())
{
    configureDefaults();
}

// Removing the callback here keeps the scheduler from holding a callback for a destroyed view.
LumoConfettiView::~LumoConfettiView() { stopFrames(); }

void LumoConfettiView::configureDefaults()
{
    colors_ = {
        QColor::fromRgbF(0.95f, 0.4f, 0.27f, 1),
        QColor::fromRgbF(1.0f, 0.78f, 0.36f, 1),
        QColor::fromRgbF(0.48f, 0.78f, 0.64f, 1),
        QColor::fromRgbF(0.3f, 0.76f, 0.85f, 1),
        QColor::fromRgbF(0.58f, 0.39f, 0.55f, 1),
    };
    intensity_ = 0.5f;
    type_ = ConfettiType::confetti();
    active_ = false;
}

// Each call adds another emitter; emitters from earlier calls keep running alongside it.
void LumoConfettiView::start()
{
    auto emitter = std::make_unique<Emitter>();
    // The emitter spans the view's width along its top edge, at y 0.
    emitter->setEmitterPosition(QPointF(frame().width() / 2, 0));
    emitter->setEmitterSize(QSizeF(frame().width(), 1));
    std::vector<EmitterCell> cells;
    cells.reserve(colors_.size());
    for (const QColor& color : colors_)
        cells.push_back(makeEmitterCell(color));
    emitter->setEmitterCells(std::move(cells));
    emitters_.push_back(std::move(emitter));
    active_ = true;

    // One callback serves all emitters. lastFrame_ is reset so that the first elapsed time is not
    // measured from an earlier run.
    if (!frameCallback_) {
        lastFrame_ = Scheduler::main().now();
        frameCallback_ = Scheduler::main().addFrameCallback([self = QPointer<LumoConfettiView>(this)](double now) {
            // A frame already under way may reach a view that another frame callback has just removed.
            if (!self)
                return;
            const double elapsed = now - self->lastFrame_;
            self->lastFrame_ = now;
            self->step(elapsed);
        });
    }
}

// Only the latest emitter stops emitting. The view counts as inactive at once, while frames
// continue until its pieces expire.
void LumoConfettiView::stop()
{
    if (auto* current = emitter())
        current->setBirthRate(0);
    active_ = false;
}

LumoConfettiView::EmitterCell LumoConfettiView::makeEmitterCell(const QColor& color) const
{
    const float i = intensity_;
    EmitterCell cell;
    cell.birthRate = 12 * i;
    cell.lifetime = 14 * i;
    cell.lifetimeRange = 0;
    cell.color = color;
    cell.velocity = 350 * i;
    cell.velocityRange = 80 * i;
    cell.emissionLongitude = std::numbers::pi;
    cell.emissionRange = std::numbers::pi;
    cell.spin = 3.5f * i;
    cell.spinRange = 4 * i;
    cell.scaleRange = i;
    cell.scaleSpeed = -0.1f * i;
    // The picture is fetched anew for each cell, so a bundle image is read from disk once per
    // colour.
    cell.contents = particleImage(type_);
    return cell;
}

QImage LumoConfettiView::particleImage(const ConfettiType& type)
{
    if (type.kind == ConfettiType::Kind::image)
        return type.image;
    const QString path = Bundle::main().requiredPath(QString::fromLatin1(imageName(type.kind)), QStringLiteral("png"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        installationError(QStringLiteral("cannot read the particle image %1: %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        installationError(QStringLiteral("cannot read the particle image %1: %2").arg(path, file.errorString()));
    QImage image = QImage::fromData(data, "PNG");
    if (image.isNull())
        installationError(QStringLiteral("the particle image %1 is not a PNG picture").arg(path));
    return image;
}

std::size_t LumoConfettiView::particleCount() const
{
    std::size_t count = 0;
    for (const auto& emitter : emitters_)
        count += emitter->particles().size();
    return count;
}

void LumoConfettiView::step(double seconds)
{
    for (const auto& emitter : emitters_)
        emitter->advance(seconds, random_);

    // The tiles covered now are united with those covered at the last repaint, so that tiles a
    // piece has left are repainted and cleared too.
    std::vector<bool> tiles;
    markTiles(tiles);
    std::vector<bool> dirty = tiles;
    // The two grids can differ in size; only their common prefix is merged.
    for (std::size_t i = 0; i < std::min(dirty.size(), drawnTiles_.size()); ++i)
        dirty[i] = dirty[i] || drawnTiles_[i];
    drawnTiles_ = std::move(tiles);
    const QRegion region = tileRegion(dirty);
    if (!region.isEmpty())
        update(region);

    // Idle emitters stay in emitters_; stopping the frames is all that happens here, and start()
    // registers the callback again.
    if (std::all_of(emitters_.begin(), emitters_.end(), [](const auto& emitter) { return emitter->isIdle(); }))
        stopFrames();
}

void LumoConfettiView::stopFrames()
{
    // Resetting the id makes isRunning() false and lets start() register a new callback.
    if (frameCallback_)
        Scheduler::main().removeFrameCallback(*frameCallback_);
    frameCallback_.reset();
}

void LumoConfettiView::markTiles(std::vector<bool>& tiles) const
{
    // Columns and rows round up, so a 100-point-wide view has 4 columns and the last column is
    // partly outside the view.
    const int columns = (width() + tileSize - 1) / tileSize;
    const int rows = (height() + tileSize - 1) / tileSize;
    tiles.assign(std::size_t(std::max(0, columns * rows)), false);
    if (tiles.empty())
        return;
    for (const auto& emitter : emitters_) {
        std::vector<double> reach;
        for (std::size_t cell = 0; cell < emitter->emitterCells().size(); ++cell)
            reach.push_back(halfDiagonal(emitter->tintedContents(int(cell))));
        for (const Particle& particle : emitter->particles()) {
            const double scale = particle.scale();
            if (scale <= 0)
                continue;
            // The reach is the picture's half diagonal times the piece's scale, plus one point for
            // the smoothed edge.
            const double r = reach[std::size_t(particle.cell)] * scale + 1;
            const QPointF at = particle.position();
            // Example: a piece at (40, 70) with reach 10 spans columns 0–1 and rows 1–2, which is
            // four tiles. Pieces entirely off screen give an empty range.
            const int left = std::max(0, int(std::floor((at.x() - r) / tileSize)));
            const int right = std::min(columns - 1, int(std::floor((at.x() + r) / tileSize)));
            const int top = std::max(0, int(std::floor((at.y() - r) / tileSize)));
            const int bottom = std::min(rows - 1, int(std::floor((at.y() + r) / tileSize)));
            for (int y = top; y <= bottom; ++y) {
                for (int x = left; x <= right; ++x)
                    tiles[std::size_t(y * columns + x)] = true;
            }
        }
    }
}

QRegion LumoConfettiView::tileRegion(const std::vector<bool>& tiles) const
{
    const int columns = (width() + tileSize - 1) / tileSize;
    if (columns <= 0)
        return {};
    const int rows = int(tiles.size()) / columns;
    std::vector<QRect> rects;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns;) {
            if (!tiles[std::size_t(y * columns + x)]) {
                ++x;
                continue;
            }
            const int start = x;
            // Runs of set tiles in a row merge into one rectangle. The rows come top to bottom and
            // the runs left to right, the order setRects takes.
            while (x < columns && tiles[std::size_t(y * columns + x)])
                ++x;
            rects.emplace_back(start * tileSize, y * tileSize, (x - start) * tileSize, tileSize);
        }
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

void LumoConfettiView::paintEvent(QPaintEvent* event)
{
    View::paintEvent(event);
    // With no pieces, only the base view paints.
    if (particleCount() == 0)
        return;
    QPainter painter(this);
    const double ratio = devicePixelRatioF();
    const QRectF exposed = event->rect();
    for (const auto& emitter : emitters_) {
        for (const Particle& particle : emitter->particles()) {
            const double scale = particle.scale();
            if (scale <= 0)
                continue;
            // The sprite is centred on the piece's position, and only those meeting the exposed
            // rectangle are drawn.
            const QImage& sprite = emitter->sprite(particle.cell, particle.rotation(), scale, ratio);
            if (sprite.isNull())
                continue;
            const QSizeF size = QSizeF(sprite.size()) / sprite.devicePixelRatio();
            const QRectF bounds(particle.position() - QPointF(size.width() / 2, size.height() / 2), size);
            if (exposed.intersects(bounds))
                painter.drawImage(bounds.topLeft(), sprite);
        }
    }
}

void LumoConfettiView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The pieces keep raining over the whole top edge when the window grows or shrinks.
    for (const auto& emitter : emitters_) {
        // The emitter keeps spanning the full width, centred, at the new size.
        emitter->setEmitterPosition(QPointF(width() / 2.0, 0));
        emitter->setEmitterSize(QSizeF(width(), 1));
    }
    // The old tile grid no longer matches the new size, so it is dropped and the whole view is
    // repainted.
    drawnTiles_.clear();
    update();
}
