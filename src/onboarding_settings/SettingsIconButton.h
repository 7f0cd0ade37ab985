#pragma once

#include "ui_kit/Button.h"

// A button that shows an image at its own size in its middle (the back arrow, an app icon), drawn in
// a colour when the image is a template.
class SettingsIconButton final : public Button {
    Q_OBJECT

public:
    explicit SettingsIconButton(const QString& imageName, QWidget* parent = nullptr);

    [[nodiscard]] const QImage& image() const { return image_; }
    // The size the image is drawn at; its own size when none is set.
    void setImageSize(const QSizeF& size);
    // Rounds the image's corners (an app icon).
    void setImageCornerRadius(double radius);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QSizeF imageSize_;
    double imageCornerRadius_ = 0;
};
