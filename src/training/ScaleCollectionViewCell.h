#pragma once

#include "ui_kit/CollectionView.h"
#include "ui_kit/ImageView.h"
#include <QLabel>

#include <QPointer>

// One scale of the practice options' scale row: its name, on the note mode's coloured background
// while it is the chosen scale.
class ScaleCollectionViewCell : public CollectionViewCell {
    Q_OBJECT

public:
    static inline const QString reuseIdentifier = QStringLiteral("scaleCollectionCell");
    static inline const QString selectedImageName = QStringLiteral("button_solvane_bg_compressed");

    explicit ScaleCollectionViewCell(QWidget* parent = nullptr);

    [[nodiscard]] ImageView* backgroundImageView() const { return backgroundImageView_; }
    [[nodiscard]] QLabel* scaleLabel() const { return scaleLabel_; }
    // Whether the row's chosen scale is this one; apart from the collection's own selection, which
    // follows clicks and keys.
    [[nodiscard]] bool isChosenScale() const { return isChosenScale_; }
    [[nodiscard]] QColor textColor() const { return textColor_; }
    // Whoever sets it calls updateAppearance() afterwards.
    void setChosenScale(bool chosen) { isChosenScale_ = chosen; }

    virtual void updateAppearance();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ImageView> backgroundImageView_;
    QPointer<QLabel> scaleLabel_;
    bool isChosenScale_ = false;
    QColor textColor_;
};
