#pragma once

#include "ui_kit/View.h"

#include <QImage>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes the picture of what lies behind the view, outside of painting, and repaints when it
    // changed.
    void refreshBackdrop();

    std::optional<BlurEffectStyle> effect_;
    // The picture behind at a twelfth of its size, and grown to the view's size.
    QImage blurred_;
    QImage backdrop_;
    bool refreshPending_ = false;
    double shown_ = 0;
};
