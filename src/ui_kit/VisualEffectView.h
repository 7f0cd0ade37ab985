#pragma once

#include "ui_kit/View.h"

#include <QImage>
#include <QRegion>

#include <optional>

// A light blur of whatever lies behind the view. The effect can be set inside an animation block,
// so that the blur fades in or out.
class VisualEffectView : public View {
    Q_OBJECT

public:
    enum class BlurEffectStyle { light };

    explicit VisualEffectView(std::optional<BlurEffectStyle> effect = std::nullopt, QWidget* parent = nullptr);
    ~VisualEffectView() override;

    [[nodiscard]] std::optional<BlurEffectStyle> effect() const { return effect_; }
    void setEffect(std::optional<BlurEffectStyle> effect);
    // How much of the effect shows now, 0 to 1 (between while the effect animates).
    [[nodiscard]] double presentationIntensity() const { return shown_; }

signals:
    // The blur was worked out anew, because what lies behind the view changed.
    void backdropChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes what lies behind the view where this paint repaints it from the window's picture, in
    // which everything behind has just been drawn and nothing in front yet. False when the paint
    // does not go to the window (a grab, a view drawn through an effect).
    bool readBehind(QPainter& painter, const QRegion& region);
    // Works the blur out again and repaints where it changed beyond `painted`.
    void blurBehind(const QRegion& painted);

    std::optional<BlurEffectStyle> effect_;
    double shown_ = 0;
    // The part of the view inside its window, and where the view stood in it when `behind_` was
    // taken: a view that moved has something else behind it.
    QRect visible_;
    QPoint windowOffset_;
    // What lies behind the visible part, in device pixels; white where nothing has been read yet.
    QImage behind_;
    // `behind_` at a twelfth of its size, and grown again to the visible part's size.
    QImage blurred_;
    QImage backdrop_;
};
