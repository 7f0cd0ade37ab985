#pragma once

#include "ui_kit/ImageView.h"

// The small award star of a learning-day row: one template image tinted by its row, which starts
// small and invisible and pops in.
class TinyStar : public ImageView {
    Q_OBJECT

public:
    static inline const QString imageName = QStringLiteral("star_tiny");

    explicit TinyStar(QWidget* parent = nullptr);

    // Called by the layout once it has created the star: the template image and the empty look.
    virtual void awakeFromNib();
    // Setting the tint draws the star in it at once, empty or filled.
    void setTintColor(const QColor& color) override;
    // Springs the star in to full size and opacity.
    virtual void fill();

private:
    void applyTemplateImage();
};
