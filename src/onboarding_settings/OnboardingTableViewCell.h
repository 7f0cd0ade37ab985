#pragma once

#include "ui_kit/TableView.h"

class AccidentalLabel;
class ImageView;

// A row of the onboarding lists: a rounded card whose picture and text colour show whether the row
// is chosen.
class OnboardingTableViewCell : public TableViewCell {
    Q_OBJECT

public:
    static inline const QString reuseIdentifier = QStringLiteral("onboardingCell");
    static constexpr double transitionDuration = 0.25;
    static inline const QColor selectedTextColor = QColor::fromRgbF(49 / 255.0, 75 / 255.0, 17 / 255.0, 1.0);

    explicit OnboardingTableViewCell(QWidget* parent = nullptr);

    [[nodiscard]] ImageView* backgroundImageView() const { return backgroundImageView_; }
    [[nodiscard]] AccidentalLabel* label() const { return label_; }

    void setSelected(bool selected, bool animated) override;

    // What the layout does when it creates the cell.
    void awakeFromNib();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSelection(bool selected);

    ImageView* backgroundImageView_;
    AccidentalLabel* label_;
};
