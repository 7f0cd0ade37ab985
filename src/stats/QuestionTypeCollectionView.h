#pragma once

#include "ui_kit/CollectionView.h"

#include <QPointer>

class StatsTableViewCell;

// The strip of chips in a statistics row that chooses what the row's graph shows. Its tag holds the
// row's index; the statistics screen sets both the tag and the cell each time the row is displayed.
class QuestionTypeCollectionView final : public CollectionView {
    Q_OBJECT

public:
    explicit QuestionTypeCollectionView(QWidget* parent = nullptr);

    [[nodiscard]] StatsTableViewCell* parentCell() const { return parentCell_; }
    void setParentCell(StatsTableViewCell* cell) { parentCell_ = cell; }

private:
    QPointer<StatsTableViewCell> parentCell_;
};
