#pragma once

#include "controls/BarGraphView.h"
#include "model/TrainingMode.h"
#include "persistence/OverallMastery.h"
#include "persistence/QuestionProgress.h"
#include "platform/NotificationCenter.h"
#include "ui_kit/TableView.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ImageView;
class QLabel;
class QuestionProgressCache;
class QuestionTypeCollectionView;

// One row of the statistics table: a training mode's title over its card, the strip of chips that
// the statistics screen fills, and a scrolling bar graph with one bar per day from the install day
// (or an earlier day with mastery) to today, of the mode's overall mastery or of one answer label's
// daily score. An empty state stands in for a graph with nothing to draw. The row reloads itself
// when the progress update reports new data for exactly the graph it shows.
class StatsTableViewCell final : public TableViewCell, public BarGraphDataSource {
    Q_OBJECT

public:
    // What the graph shows when it shows the mode's mastery; never localized, never stored.
    static inline const QString overallMastery = QStringLiteral("Overall Mastery");

    explicit StatsTableViewCell(QWidget* parent = nullptr);

    [[nodiscard]] ImageView* backgroundImageView() const { return backgroundImageView_; }
    [[nodiscard]] QLabel* titleLabel() const { return titleLabel_; }
    [[nodiscard]] QuestionTypeCollectionView* collectionView() const { return collectionView_; }
    [[nodiscard]] ImageView* emptyStateImageView() const { return emptyStateImageView_; }
    [[nodiscard]] QLabel* emptyStateLabel() const { return emptyStateLabel_; }
    [[nodiscard]] BarGraphView* graph() const { return graph_; }

    [[nodiscard]] TrainingMode trainingMode() const { return trainingMode_; }
    void setTrainingMode(TrainingMode mode) { trainingMode_ = mode; }
    // The days of the graph, one per bar, oldest first, each the start of its day.
    [[nodiscard]] const QList<QDateTime>& dates() const { return dates_; }
    // The mode's masteries and the shown label's progress, each oldest first.
    [[nodiscard]] const QList<OverallMastery>& masteries() const { return masteries_; }
    [[nodiscard]] const QList<QuestionProgress>& questionProgress() const { return questionProgress_; }
    // The list loaded last is empty.
    [[nodiscard]] bool noData() const { return noData_; }
    // overallMastery or an answer label.
    [[nodiscard]] const QString& graphDataType() const { return graphDataType_; }

    // Where the cell reads a label's progress from; without one it reads every stored record.
    void setProgressCache(std::shared_ptr<QuestionProgressCache> cache) { progressCache_ = std::move(cache); }

    // What chip `item` of a strip of `mode` stands for: overallMastery for 0, else the answer label.
    [[nodiscard]] static QString graphDataType(TrainingMode mode, int item);

    // The mode's title, colours and images, and the graph reloaded without animation and scrolled
    // to today: the cell shows its row afresh.
    void configure();
    // Chip `item` was tapped: the graph switches to it and moves its bars to their new heights.
    void selectGraphDataType(int item);
    // Takes chip `item` of the current mode as what the graph shows, without loading anything; a
    // cell configured for a row takes that row's chip first, so that it never shows the label of
    // the row it showed before.
    void takeGraphDataType(int item);
    // Loads the records and the days for the mode and the data type; draws nothing.
    void reloadGraph();
    // Shows the graph, or the empty state when there is nothing to draw; callers animate it.
    void updateEmptyState();
    // The same at once, ending a fade still under way. It opens no animation block, so it is safe
    // inside the table's layout, which an animation block would step (with the table's own
    // scrolling) while it is still placing this row.
    void updateEmptyStateAtOnce();

    void overallMasteryUpdated();
    void questionProgressUpdated(const Notification& notification);

    // BarGraphDataSource
    [[nodiscard]] int numberOfPoints(BarGraphView& graph) override;
    [[nodiscard]] double value(BarGraphView& graph, const QString& plotIdentifier, int point) override;
    [[nodiscard]] QString label(BarGraphView& graph, int point) override;

private:
    void buildLayout();
    void layoutSubviews();
    void setupGraph();
    void reloadGraphView(bool animated);
    void reloadAfterUpdate();
    void computeDayValues();

    ImageView* backgroundImageView_;
    QLabel* titleLabel_;
    QuestionTypeCollectionView* collectionView_;
    ImageView* emptyStateImageView_;
    QLabel* emptyStateLabel_;
    BarGraphView* graph_;

    TrainingMode trainingMode_ = TrainingMode::solvane;
    QList<QDateTime> dates_;
    // The first and last day of `dates_`.
    std::pair<QDate, QDate> dayListEnds_;
    QList<OverallMastery> masteries_;
    // The mode whose masteries `masteries_` holds; none before the first load.
    std::optional<TrainingMode> masteriesMode_;
    QList<QuestionProgress> questionProgress_;
    bool noData_ = true;
    QString graphDataType_ = overallMastery;
    // The value of each day of `dates_`, worked out once per load.
    std::vector<double> dayValues_;

    std::shared_ptr<QuestionProgressCache> progressCache_;
};
