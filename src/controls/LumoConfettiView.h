#pragma once

#include "platform/Scheduler.h"
#include "ui_kit/View.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <random>
#include <vector>

// A transparent view that lets coloured paper pieces rain from its top edge: our own particle
// emitter, stepped by the scheduler's frame clock and drawn with QPainter. It does no work at all
// before it starts and again once it has stopped and its last piece has expired, or is gone.
class LumoConfettiView : public View {
    Q_OBJECT

public:
    // The shape of the pieces: a picture of the caller's, or one of the four bundle images.
    struct ConfettiType {
        enum class Kind { image, confetti, triangle, star, diamond };

        Kind kind = Kind::confetti;
        // Only for Kind::image.
        QImage image;

        static ConfettiType withImage(QImage image) { return { Kind::image, std::move(image) }; }
        static ConfettiType confetti() { return { Kind::confetti, {} }; }
        static ConfettiType triangle() { return { Kind::triangle, {} }; }
        static ConfettiType star() { return { Kind::star, {} }; }
        static ConfettiType diamond() { return { Kind::diamond, {} }; }
        friend bool operator==(const ConfettiType& a, const ConfettiType& b)
        {
            return a.kind == b.kind && a.image == b.image;
        }
    };

    // What one kind of piece looks like and how it moves. Ranges spread a value uniformly by up to
    // their amount both ways; the emission range is the whole width of the cone of directions
    // around the longitude, which points straight down at pi.
    struct EmitterCell {
        float birthRate = 0; // pieces per second
        float lifetime = 0; // seconds
        float lifetimeRange = 0;
        QColor color = Qt::white; // multiplies the contents
        float velocity = 0; // points per second
        float velocityRange = 0;
        double emissionLongitude = 0;
        double emissionRange = 0;
        float spin = 0; // radians per second
        float spinRange = 0;
        float scale = 1;
        float scaleRange = 0;
        float scaleSpeed = 0; // per second
        QImage contents;
    };

    // One piece in flight; it moves in a straight line, turns and shrinks at constant rates.
    struct Particle {
        QPointF origin;
        QPointF velocity;
        double age = 0;
        double lifetime = 0;
        double spin = 0;
        double initialScale = 1;
        double scaleSpeed = 0;
        int cell = 0;

        [[nodiscard]] QPointF position() const { return origin + velocity * age; }
        [[nodiscard]] double rotation() const { return spin * age; }
        [[nodiscard]] double scale() const { return initialScale + scaleSpeed * age; }
    };

    // The emitter that one start() sets up: a line along the top edge from which its cells emit.
    class Emitter final {
    public:
        [[nodiscard]] QPointF emitterPosition() const { return position_; }
        void setEmitterPosition(QPointF position) { position_ = position; }
        // A line: width by 1, centred on the position.
        [[nodiscard]] QSizeF emitterSize() const { return size_; }
        void setEmitterSize(QSizeF size) { size_ = size; }
        // Multiplies every cell's birth rate; 0 ends the emission, pieces in flight fly on.
        [[nodiscard]] float birthRate() const { return birthRate_; }
        void setBirthRate(float rate) { birthRate_ = rate; }

        [[nodiscard]] const std::vector<EmitterCell>& emitterCells() const { return cells_; }
        void setEmitterCells(std::vector<EmitterCell> cells);

        [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
        // Emits and moves the pieces on by `seconds`, dropping the expired ones.
        void advance(double seconds, std::mt19937& random);
        // No piece in flight and no more to come.
        [[nodiscard]] bool isIdle() const { return particles_.empty() && (birthRate_ <= 0 || cells_.empty()); }

        // The coloured picture of the cell's pieces (the contents times the colour).
        [[nodiscard]] const QImage& tintedContents(int cell) const { return tinted_[std::size_t(cell)]; }
        // The cell's picture turned and scaled as a piece shows it, to be drawn without a transform;
        // null for a piece too small to see. Made once per step of angle and scale and reused:
        // turning the picture anew for every piece at every frame costs more than a frame may take.
        [[nodiscard]] const QImage& sprite(int cell, double rotation, double scale, double devicePixelRatio);
        // The memory that the turned pictures made so far take.
        [[nodiscard]] std::size_t spriteBytes() const;
        // Adds a piece in flight (benchmarks set up a crowd in one step).
        void addParticle(const Particle& particle) { particles_.push_back(particle); }

    private:
        void spawn(int cell, double age, std::mt19937& random);

        QPointF position_;
        QSizeF size_;
        float birthRate_ = 1;
        std::vector<EmitterCell> cells_;
        std::vector<QImage> tinted_;
        std::vector<std::vector<QImage>> sprites_; // per cell, by scale step and angle step
        double spriteRatio_ = 0;
        std::vector<double> pending_; // per cell, the fraction of a piece not yet born
        std::vector<Particle> particles_;
    };

    explicit LumoConfettiView(QWidget* parent = nullptr);
    ~LumoConfettiView() override;

    [[nodiscard]] const std::vector<QColor>& colors() const { return colors_; }
    void setColors(std::vector<QColor> colors) { colors_ = std::move(colors); }
    [[nodiscard]] float intensity() const { return intensity_; }
    void setIntensity(float intensity) { intensity_ = intensity; }
    [[nodiscard]] const ConfettiType& type() const { return type_; }
    void setType(ConfettiType type) { type_ = std::move(type); }

    // Five colours, intensity 0.5, paper pieces, inactive.
    void configureDefaults();
    // Adds a new emitter along the top edge with one cell per colour and lets it rain.
    void start();
    // Ends the latest emitter's emission; the pieces in flight fall on until they expire.
    void stop();
    [[nodiscard]] EmitterCell makeEmitterCell(const QColor& color) const;
    [[nodiscard]] bool isActive() const { return active_; }

    // The picture of a kind of piece; a bundle image that is missing or unreadable stops the program.
    [[nodiscard]] static QImage particleImage(const ConfettiType& type);

    // The latest emitter, and every emitter that start() has added, oldest first.
    [[nodiscard]] Emitter* emitter() const { return emitters_.empty() ? nullptr : emitters_.back().get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<Emitter>>& emitters() const { return emitters_; }
    [[nodiscard]] std::size_t particleCount() const;
    // Whether the view is stepped at every frame.
    [[nodiscard]] bool isRunning() const { return frameCallback_.has_value(); }

    // Moves the pieces on by `seconds` and repaints where they were and are; the frame clock calls
    // it with the time since the last frame.
    void step(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stopFrames();
    // Adds the tiles under every piece to `tiles`.
    void markTiles(std::vector<bool>& tiles) const;
    [[nodiscard]] QRegion tileRegion(const std::vector<bool>& tiles) const;

    std::vector<QColor> colors_;
    float intensity_ = 0.5f;
    ConfettiType type_;
    bool active_ = false;
    std::vector<std::unique_ptr<Emitter>> emitters_;
    std::optional<Scheduler::Id> frameCallback_;
    double lastFrame_ = 0;
    std::mt19937 random_;
    // The tiles that the pieces covered when last drawn; repainted again when they move away.
    std::vector<bool> drawnTiles_;
};
