#pragma once

#include "controls/ColoredViewController.h"
#include "model/TrainingMode.h"
#include "ui_kit/CollectionView.h"
#include "ui_kit/TableView.h"

#include <map>
#include <memory>

class QuestionProgressCache;

// The statistics tab: one row per training mode, each with a graph of the mode's progress over the
// days and a strip of chips that chooses what the graph shows ("Overall Mastery", then the mode's
// answer labels). The screen owns the strips: it fills them, and remembers for every row which
// chip is selected and how far the strip is scrolled, so that a row scrolled out of sight and back
// keeps both, whichever cell shows it.
class StatsViewController final : public ColoredViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public CollectionViewDataSource,
                                  public CollectionViewDelegate {
    Q_OBJECT

public:
    static constexpr double rowHeight = 323;
    static constexpr double chipHeight = 32;
    static constexpr double chipPadding = 20;

    StatsViewController();

    [[nodiscard]] TableView* tableView() const { return tableView_; }
    // Per row: the strip's horizontal offset, and the selected chip (none means chip 0).
    [[nodiscard]] const std::map<int, double>& collectionViewOffsets() const { return collectionViewOffsets_; }
    [[nodiscard]] const std::map<int, int>& collectionViewSelectedCellIndices() const
    {
        return collectionViewSelectedCellIndices_;
    }

    // The text of chip `item` of a strip of `mode`.
    [[nodiscard]] static QString chipText(TrainingMode mode, int item);

    // TableViewDataSource, TableViewDelegate
    [[nodiscard]] int numberOfRowsInSection(TableView& tableView, int section) override;
    [[nodiscard]] TableViewCell* cellForRowAt(TableView& tableView, IndexPath indexPath) override;
    [[nodiscard]] double heightForRowAt(TableView& tableView, IndexPath indexPath) override;
    void willDisplay(TableView& tableView, TableViewCell& cell, IndexPath indexPath) override;
    void didEndDisplaying(TableView& tableView, TableViewCell& cell, IndexPath indexPath) override;

    // CollectionViewDataSource, CollectionViewDelegate: the chip strips, each knowing its row by its tag.
    [[nodiscard]] int numberOfItemsInSection(CollectionView& collectionView, int section) override;
    [[nodiscard]] CollectionViewCell* cellForItemAt(CollectionView& collectionView, IndexPath indexPath) override;
    [[nodiscard]] QSizeF sizeForItemAt(CollectionView& collectionView, IndexPath indexPath) override;
    void didSelectItemAt(CollectionView& collectionView, IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void buildLayout();
    void layoutSubviews();
    [[nodiscard]] int selectedChip(int row) const;

    // Shared with the rows' cells; made before them, so that it hears of new progress first.
    std::shared_ptr<QuestionProgressCache> progressCache_;
    TableView* tableView_ = nullptr;
    std::map<int, double> collectionViewOffsets_;
    std::map<int, int> collectionViewSelectedCellIndices_;
};
