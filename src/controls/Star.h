#pragma once

#include "model/TrainingMode.h"
#include "ui_kit/ImageView.h"

#include <QPointer>

// The large award star of the summary: the image its layout gives it, with a filled star in the
// training mode's colour on top that starts small and invisible and springs in when awarded.
class Star : public ImageView {
    Q_OBJECT

public:
    explicit Star(QWidget* parent = nullptr);

    // The filled star on top; none until the star has been loaded from its layout.
    [[nodiscard]] ImageView* coloredStarImageView() const { return coloredStarImageView_; }
    [[nodiscard]] TrainingMode trainingMode() const { return trainingMode_; }
    // Callers set the mode and then call updateImage().
    void setTrainingMode(TrainingMode mode) { trainingMode_ = mode; }

    // The filled star's image name of a mode: "star_" and the mode's key.
    [[nodiscard]] static QString imageName(TrainingMode mode);

    // Called by the layout once it has created the star and given it its own image.
    virtual void awakeFromNib();
    virtual void updateImage();
    // Springs the filled star in to full size and opacity.
    virtual void fill();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreColoredStar();

    QPointer<ImageView> coloredStarImageView_;
    TrainingMode trainingMode_ = TrainingMode::solvane;
};

// The empty and filled looks that both kinds of star share, and the spring that fills them.
namespace StarLook {
void setEmpty(QWidget* star);
void setFilled(QWidget* star);
void springFilled(QWidget* star);
}
