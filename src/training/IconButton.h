#pragma once

#include "ui_kit/Button.h"

#include <QImage>

// A borderless button that shows one small image in its middle (back arrow, tool icons), drawn in
// a tint colour as a template when one is given; a generous tap area around a small picture.
class IconButton final : public Button {
    Q_OBJECT

public:
    explicit IconButton(
        const QString& imageName, const std::optional<QColor>& tint = std::nullopt, QWidget* parent = nullptr);

    // The back arrow of a screen's top bar, named `objectName` for tests and "Back" for screen
    // readers, added to `parent`; the caller connects what going back does.
    [[nodiscard]] static IconButton* back(const QString& objectName, QWidget* parent);

    [[nodiscard]] const QImage& image() const { return image_; }
    [[nodiscard]] QSize sizeHint() const override { return { 44, 44 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
