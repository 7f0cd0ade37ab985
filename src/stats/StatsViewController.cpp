/*
 * Builds the statistics tab: a table with one row per training mode, where each row's chip strip
 * uses this controller as its data source and delegate. A row finds its mode from its index, and a
 * strip finds its row from the tag that willDisplay sets. Two maps keep, per row, the selected
 * chip and the strip's scroll offset: didEndDisplaying saves the offset, willDisplay restores it,
 * and didSelectItemAt records the chip and tells the row's cell to switch its graph. Every cell
 * gets the one shared progress cache, which is first filled a moment after the tab appears.
 */
#include "stats/StatsViewController.h"

#include "controls/AccidentalLabel.h"
#include "controls/ColoredButton.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "stats/QuestionProgressCache.h"
#include "stats/QuestionTypeCollectionView.h"
#include "stats/StatsCollectionViewCell.h"
#include "stats/StatsTableViewCell.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"

namespace {

// Rows are registered under this name in buildLayout; chips are dequeued under the second name.
const QString tableCellIdentifier = QStringLiteral("statsTableCell");
const QString chipIdentifier = QStringLiteral("statsCollectionCell");

// Space above the first row.
constexpr int topMargin = 12;
// Time for the tab to be drawn before the answer labels' progress is read.
constexpr double progressReadDelay = 0.3;

// The row is clamped into the list of modes, so an index past either end maps to the first or last
// mode: with three modes, row 5 gives modes[2] and row -1 gives modes[0].
TrainingMode modeOfRow(int row)
{
    const auto& modes = TrainingMode::all();
    return modes[std::size_t(std::clamp(row, 0, int(modes.size()) - 1))];
}

// Puts a fresh StatsViewController on tab 1 of the main storyboard when static objects are
// initialised.
const StoryboardRegistration registration(
    [](Storyboard& main) { main.registerTab(1, [] { return new StatsViewController; }); });

}

// The cache exists before the view loads, so every cell handed out by cellForRowAt shares this
// one.
StatsViewController::StatsViewController()
    : progressCache_(std::make_shared<QuestionProgressCache>())
{
    setTitle(localized("Statistics"));
    tabBarItem().title = title();
    tabBarItem().imageName = QStringLiteral("tab_stats");
    tabBarItem().imageInsets = QMargins(0, 6, 0, -6);
}

QString StatsViewController::chipText(TrainingMode mode, int item)
{
    // Chip 0 is always the localized mastery chip, and chip n reads answer label n-1. Item 3 gives
    // answerNames()[2], and an index past the list gives an empty string through value().
    if (item == 0)
        return localized("Overall Mastery");
    return mode.answerNames().value(item - 1);
}

void StatsViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    buildLayout();
    // The table's geometry is set in buildLayout before the first reload.
    tableView_->reloadData();
}

void StatsViewController::buildLayout()
{
    tableView_ = new TableView;
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->setRowHeight(rowHeight);
    tableView_->setAllowsSelection(false);
    tableView_->registerCell(tableCellIdentifier, [] { return new StatsTableViewCell; });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    View::addSubview(view(), tableView_);
    layoutSubviews();
}

void StatsViewController::viewDidAppear(bool animated)
{
    ColoredViewController::viewDidAppear(animated);
    // The cache is read at most once; later appearances return here.
    if (progressCache_->isLoaded())
        return;
    // Years of progress are read off the main thread, ready for the chips, once the tab has been
    // drawn: reading them meanwhile would slow the first picture down.
    delay(progressReadDelay, this, [this] {
        // The check is repeated because several appearances may each have scheduled a read before
        // the first one ran.
        if (!progressCache_->isLoaded())
            progressCache_->refresh();
    });
}

void StatsViewController::viewDidLayoutSubviews() { layoutSubviews(); }

void StatsViewController::layoutSubviews()
{
    // viewDidLayoutSubviews can arrive before buildLayout has made the table.
    if (!tableView_)
        return;
    // The tab bar lies over the bottom of a tab's view; the last row ends above it.
    const int bottom = tabBarController() ? TabBar::height : 0;
    const QWidget* root = view();
    // The table fills the width between the top margin and the tab bar. With no tab bar
    // controller, an 800-pixel view gives a 788-pixel table; a negative height is clamped to 0.
    tableView_->setGeometry(0, topMargin, root->width(), std::max(0, root->height() - topMargin - bottom));
}

int StatsViewController::selectedChip(int row) const
{
    const auto found = collectionViewSelectedCellIndices_.find(row);
    // A row whose strip was never tapped has no entry and counts as chip 0.
    return found == collectionViewSelectedCellIndices_.end() ? 0 : found->second;
}

int StatsViewController::numberOfRowsInSection(TableView&, int) { return int(TrainingMode::all().size()); }

double StatsViewController::heightForRowAt(TableView&, IndexPath) { return rowHeight; }

TableViewCell* StatsViewController::cellForRowAt(TableView& tableView, IndexPath indexPath)
{
    auto* cell = qobject_cast<StatsTableViewCell*>(tableView.dequeueReusableCell(tableCellIdentifier, indexPath));
    if (!cell)
        installationError(QStringLiteral("the cell \"%1\" is no statistics row").arg(tableCellIdentifier));
    // The order matters: cache and mode come first, then the chip, so that reloadGraph loads that
    // row's data. The empty state is applied at once because this runs inside the table's layout,
    // and configure draws last.
    cell->setProgressCache(progressCache_);
    cell->setTrainingMode(modeOfRow(indexPath.row));
    // A reused cell would otherwise keep the label of the row it showed before, while its strip
    // highlights this row's chip.
    cell->takeGraphDataType(selectedChip(indexPath.row));
    cell->reloadGraph();
    cell->updateEmptyStateAtOnce();
    cell->configure();
    return cell;
}

void StatsViewController::willDisplay(TableView&, TableViewCell& cell, IndexPath indexPath)
{
    auto* row = qobject_cast<StatsTableViewCell*>(&cell);
    if (!row)
        return;
    QuestionTypeCollectionView* strip = row->collectionView();
    strip->setDelegate(this);
    strip->setDataSource(this);
    // The tag has to be set before reloadData, because the strip's data source methods find the
    // row only through it.
    strip->setTag(indexPath.row);
    // didSelectItemAt reaches the row's graph through this back pointer.
    strip->setParentCell(row);
    // A drag of the strip may still be gliding for the row the cell showed before: it stops here.
    strip->setContentOffset(strip->contentOffset(), false);
    strip->reloadData();

    const auto remembered = collectionViewOffsets_.find(indexPath.row);
    // A row shown for the first time starts with its strip at offset 0.
    const double x = remembered == collectionViewOffsets_.end() ? 0.0 : remembered->second;
    if (strip->contentOffset().x() != x)
        strip->setContentOffset(QPointF(x, strip->contentOffset().y()), false);
}

void StatsViewController::didEndDisplaying(TableView&, TableViewCell& cell, IndexPath indexPath)
{
    if (auto* row = qobject_cast<StatsTableViewCell*>(&cell))
        collectionViewOffsets_[indexPath.row] = row->collectionView()->contentOffset().x();
}

int StatsViewController::numberOfItemsInSection(CollectionView& collectionView, int)
{
    // Chip 0 plus one chip per answer label: a mode with four labels gets five chips.
    return 1 + int(modeOfRow(collectionView.tag()).answerNames().size());
}

CollectionViewCell* StatsViewController::cellForItemAt(CollectionView& collectionView, IndexPath indexPath)
{
    auto* chip = qobject_cast<StatsCollectionViewCell*>(collectionView.dequeueReusableCell(chipIdentifier, indexPath));
    if (!chip)
        installationError(QStringLiteral("the cell \"%1\" is no statistics chip").arg(chipIdentifier));
    const int row = collectionView.tag();
    const TrainingMode mode = modeOfRow(row);
    chip->label()->setTextColor(qColor(mode.color()));
    chip->label()->setText(chipText(mode, indexPath.row));
    QColor highlight(Qt::black);
    highlight.setAlphaF(0.1f);
    // The selected chip gets black at 10% opacity and every other chip is transparent; because the
    // strip reloads on each tap, the highlight follows the map.
    View::setBackgroundColor(chip, indexPath.row == selectedChip(row) ? highlight : QColor(Qt::transparent));
    return chip;
}

QSizeF StatsViewController::sizeForItemAt(CollectionView& collectionView, IndexPath indexPath)
{
    // Chips are sized by measuring their text in a throwaway label with the chip font. Text 60
    // pixels wide gives an 80 by 32 chip.
    AccidentalLabel measure;
    measure.setFont(StatsCollectionViewCell::labelFont());
    measure.setText(chipText(modeOfRow(collectionView.tag()), indexPath.row));
    return QSizeF(measure.sizeHint().width() + chipPadding, chipHeight);
}

void StatsViewController::didSelectItemAt(CollectionView& collectionView, IndexPath indexPath)
{
    // The choice is recorded before the reload so that cellForItemAt highlights the new chip.
    collectionViewSelectedCellIndices_[collectionView.tag()] = indexPath.row;
    collectionView.reloadData();
    auto* strip = qobject_cast<QuestionTypeCollectionView*>(&collectionView);
    // If the strip is not a QuestionTypeCollectionView or has no cell, only the highlight changes.
    if (strip && strip->parentCell())
        strip->parentCell()->selectGraphDataType(indexPath.row);
}
