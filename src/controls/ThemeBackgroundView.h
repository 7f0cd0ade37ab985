#pragma once

#include "ui_kit/ImageView.h"

// The theme picture stretched over a whole screen. It is stretched once per size of the view (and
// per picture) and then only copied to the window: stretching the full picture smoothly at every
// repaint cost more than all else a frame of a moving wave or time bar draws.
class ThemeBackgroundView final : public ImageView {
    Q_OBJECT

public:
    explicit ThemeBackgroundView(QWidget* parent = nullptr);

    // The picture as the view draws it, stretched to its size in device pixels; made again when the
    // size or the picture changes.
    [[nodiscard]] const QImage& stretchedImage() const { return stretched_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage stretched_;
    qint64 stretchedFrom_ = 0;
    bool paintedOnce_ = false;
};
