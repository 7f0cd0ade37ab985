#pragma once

#include "platform/Scheduler.h"
#include "ui_kit/TimingCurve.h"
#include "ui_kit/View.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class BarGraphView;

// What a bar graph draws: how many points there are, the value of the plot at each point and the
// label under it. Labels are asked for only when their point comes into sight.
class BarGraphDataSource {
public:
    virtual ~BarGraphDataSource() = default;
    [[nodiscard]] virtual int numberOfPoints(BarGraphView& graph) = 0;
    [[nodiscard]] virtual double value(BarGraphView& graph, const QString& plotIdentifier, int point) = 0;
    [[nodiscard]] virtual QString label(BarGraphView& graph, int point) = 0;
};

// How the bars look and move.
struct BarPlot {
    QString identifier;
    double barWidth = 20;
    QColor barColor { 0, 0, 0, 200 };
    // The outline; none at 0.
    double barLineWidth = 0;
    QColor barLineColor { Qt::black };
    bool roundsBarCorners = false;
    // Bars move to new values over this time with this curve.
    double animationDuration = 0.4;
    TimingCurve animationCurve = TimingCurve::easeOut();
};

// Horizontal lines across the graph at fractions of its value range, each labelled with its value
// at the left edge, where the bars scroll out of the way.
struct ReferenceLines {
    enum class NumberStyle { plain, percent };

    // Fractions of the range from its lower end (0) to its upper end (1).
    QList<double> relativePositions { 0, 0.25, 0.5, 0.75, 1 };
    QFont labelFont;
    QFont pointLabelFont;
    NumberStyle numberStyle = NumberStyle::plain;
    QColor lineColor { 0, 0, 0, 40 };
    double lineThickness = 1;
    QColor labelColor { Qt::black };
    QColor pointLabelColor { Qt::black };
};

// A horizontally scrolling bar graph: one bar per data point, evenly spaced, labelled underneath,
// over reference lines with their values. Drawn as shapes and text at the screen's own resolution,
// so it stays sharp at any size and scale factor; only the points in sight are drawn, and a label
// only when it is in sight whole. It opens scrolled to its last point and stays there as points
// are added, until the user scrolls away (drag, horizontal wheel or shift-wheel, arrow keys, Home
// and End). Bars grow from the baseline when the graph is first shown and move to their new
// heights when it reloads, stepped by the scheduler's frame clock.
class BarGraphView : public View {
    Q_OBJECT

public:
    explicit BarGraphView(QWidget* parent = nullptr);
    ~BarGraphView() override;

    // Not owned.
    void setDataSource(BarGraphDataSource* dataSource) { dataSource_ = dataSource; }
    [[nodiscard]] BarGraphDataSource* dataSource() const { return dataSource_; }

    [[nodiscard]] const BarPlot& barPlot() const { return barPlot_; }
    void setBarPlot(const BarPlot& plot);
    [[nodiscard]] const ReferenceLines& referenceLines() const { return referenceLines_; }
    void setReferenceLines(const ReferenceLines& lines);

    [[nodiscard]] double dataPointSpacing() const { return dataPointSpacing_; }
    void setDataPointSpacing(double spacing);
    // Free space before the first point's centre and after the last point's centre (after it, at
    // least half a spacing, room for the last label).
    [[nodiscard]] double leftmostPointPadding() const { return leftmostPointPadding_; }
    void setLeftmostPointPadding(double padding);
    [[nodiscard]] double rightmostPointPadding() const { return rightmostPointPadding_; }
    void setRightmostPointPadding(double padding);
    // The values at the baseline and at the top of the graph; values beyond are drawn at the ends.
    [[nodiscard]] double rangeMin() const { return rangeMin_; }
    void setRangeMin(double value);
    [[nodiscard]] double rangeMax() const { return rangeMax_; }
    void setRangeMax(double value);

    // Whether the bars grow from the baseline the first time the graph is shown with points.
    [[nodiscard]] bool animatesOnStartup() const { return animatesOnStartup_; }
    void setAnimatesOnStartup(bool animates) { animatesOnStartup_ = animates; }
    // Whether a reload moves the bars of a shown graph to their new heights, or sets them at once.
    [[nodiscard]] bool animatesOnReload() const { return animatesOnReload_; }
    void setAnimatesOnReload(bool animates) { animatesOnReload_ = animates; }

    // Asks the data source again for the number of points and every value; labels are asked for
    // again as they are drawn.
    void reload();

    [[nodiscard]] int pointCount() const { return int(targets_.size()); }
    // The value the point settles at, and the value drawn at this moment.
    [[nodiscard]] double value(int point) const;
    [[nodiscard]] double presentedValue(int point) const;
    [[nodiscard]] bool isAnimating() const { return animation_.has_value(); }
    // Where the point's bar is drawn now, in the graph's coordinates (empty for a bar of no height).
    [[nodiscard]] QRectF barRect(int point) const;
    // The points whose bar or label lies at least partly in sight, first and last; none when empty.
    [[nodiscard]] std::optional<std::pair<int, int>> pointsInSight() const;

    // The horizontal scroll position: how far the content's left edge lies left of the graph's.
    [[nodiscard]] double contentOffset() const { return offset_; }
    void setContentOffset(double offset);
    [[nodiscard]] double contentWidth() const;
    [[nodiscard]] double maximumContentOffset() const;
    // Scrolls to the last point and keeps it in sight as points are added or the graph resizes.
    void scrollToLastPoint();

    // The band at the left edge that holds the reference-line labels; bars scroll under it unseen.
    [[nodiscard]] double labelColumnWidth() const;
    // The area between the top and the baseline.
    [[nodiscard]] QRectF plotArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Animation {
        double start = 0;
        double duration = 0;
        TimingCurve curve = TimingCurve::linear();
        double progress = 0;
    };

    [[nodiscard]] double pointX(int point) const;
    [[nodiscard]] QString referenceLabel(double value) const;
    [[nodiscard]] const QString& pointLabel(int point);
    // Moves every bar from what it shows now (0 for new points) to its target.
    void startAnimation(std::vector<double> from);
    void stopAnimation();
    void stepAnimation(double now);
    void stopCoasting();
    void stepCoasting(double now);
    void ensureFrameCallback();
    void frame(double now);

    BarGraphDataSource* dataSource_ = nullptr;
    BarPlot barPlot_;
    ReferenceLines referenceLines_;
    double dataPointSpacing_ = 40;
    double leftmostPointPadding_ = 50;
    double rightmostPointPadding_ = 50;
    double rangeMin_ = 0;
    double rangeMax_ = 1;
    bool animatesOnStartup_ = true;
    bool animatesOnReload_ = true;
    bool startedUp_ = false;

    std::vector<double> targets_;
    std::vector<double> from_;
    std::optional<Animation> animation_;
    std::vector<std::optional<QString>> labels_;

    double offset_ = 0;
    bool pinnedToEnd_ = true;

    // Dragging, and the glide that follows a fling.
    std::optional<QPointF> pressPosition_;
    double pressOffset_ = 0;
    bool dragging_ = false;
    std::vector<std::pair<double, double>> dragSamples_; // time, x
    double coastVelocity_ = 0;
    double coastTime_ = 0;
    bool coasting_ = false;

    std::optional<Scheduler::Id> frameCallback_;
    bool keyboardFocus_ = false;
};
