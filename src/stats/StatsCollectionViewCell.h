#pragma once

#include "ui_kit/CollectionView.h"

class AccidentalLabel;

// One chip of a statistics row's strip: "Overall Mastery" or one answer label, with sharp and flat
// signs styled.
class StatsCollectionViewCell final : public CollectionViewCell {
    Q_OBJECT

public:
    explicit StatsCollectionViewCell(QWidget* parent = nullptr);

    [[nodiscard]] AccidentalLabel* label() const { return label_; }

    // The font of the chip texts; the strip measures its chips with it.
    [[nodiscard]] static QFont labelFont();

private:
    void layoutSubviews();

    AccidentalLabel* label_;
};
