#pragma once

#include "ui_kit/Button.h"

#include <QImage>

// A borderless button that shows one image in its middle (a back arrow, a tool icon, an app icon):
// drawn in a tint colour as a template when one is given, at its own size or a set one, with
// rounded corners when asked; a generous tap area around a small picture.
class IconButton final : public Button {
    Q_OBJECT

public:
    explicit IconButton(
        const QString& imageName, const std::optional<QColor>& tint = std::nullopt, QWidget* parent = nullptr);

    // The back arrow of a screen's top bar, named `objectName` for tests and "Back" for screen
    // readers, added to `parent` when one is given; the caller connects what going back does.
    [[nodiscard]] static IconButton* back(const QString& objectName, QWidget* parent);

    [[nodiscard]] const QImage& image() const { return image_; }
    // The size the image is drawn at; its own size when none is set.
    void setImageSize(const QSizeF& size);
    // Rounds the image's corners (an app icon).
    void setImageCornerRadius(double radius);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QSizeF drawnSize() const;

    QImage image_;
    QSizeF imageSize_;
    double imageCornerRadius_ = 0;
};
