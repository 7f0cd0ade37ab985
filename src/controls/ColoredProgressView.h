#pragma once

#include "model/TrainingMode.h"
#include "ui_kit/View.h"

#include <QImage>

// A progress bar whose filled part is the picture of a training mode.
class ColoredProgressView : public View {
    Q_OBJECT

public:
    explicit ColoredProgressView(QWidget* parent = nullptr);

    [[nodiscard]] TrainingMode trainingMode() const { return trainingMode_; }
    void setTrainingMode(TrainingMode mode) { trainingMode_ = mode; }

    [[nodiscard]] static QString progressImageName(TrainingMode mode);
    virtual void updateProgressImage();

    // The share from 0 to 1 that is filled. The bar follows at its next layout, so a caller may
    // animate the change by animating the layout (View::animate with View::layoutIfNeeded).
    [[nodiscard]] float progress() const { return progress_; }
    void setProgress(float progress);

    [[nodiscard]] QImage progressImage() const { return progressImage_; }
    void setProgressImage(const QImage& image);

    [[nodiscard]] QColor trackTintColor() const { return trackTintColor_; }
    void setTrackTintColor(const QColor& color);

    // The filled part, laid out as a subview.
    [[nodiscard]] QWidget* progressBar() const { return bar_; }

    [[nodiscard]] QSize sizeHint() const override { return { 120, 6 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutBar();

    TrainingMode trainingMode_ = TrainingMode::solvane;
    float progress_ = 0;
    QImage progressImage_;
    QColor trackTintColor_ { 255, 255, 255, 70 };
    QWidget* bar_;
};
