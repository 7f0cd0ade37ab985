/*
 * Creates the strip as a collection view that scrolls horizontally.
 */
#include "stats/QuestionTypeCollectionView.h"

#include "stats/StatsTableViewCell.h"

QuestionTypeCollectionView::QuestionTypeCollectionView(QWidget* parent)
    : CollectionView(ScrollDirection::horizontal, parent)
{
}
