#include "controls/BarGraphView.h"
#include "platform/Scheduler.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

// labelRequests counts every label call and labelled records which points were asked, so tests can
// see how many labels the graph fetched and which ones.
class Values final : public BarGraphDataSource {
public:
    QList<double> values;
    int labelRequests = 0;
    QList<int> labelled;

    int numberOfPoints(BarGraphView&) override { return int(values.size()); }
    // QList::value returns 0.0 for a point outside the list.
    double value(BarGraphView&, const QString&, int point) override { return values.value(point); }
    QString label(BarGraphView&, int point) override
    {
        ++labelRequests;
        labelled.append(point);
        return QStringLiteral("Day %1").arg(point);
    }
};

// A graph of the given size over `source`, with its bars set at once unless asked otherwise.
void setUp(BarGraphView& graph, Values& source, QSize size = { 400, 200 })
{
    graph.setDataSource(&source);
    graph.setDataPointSpacing(60);
    graph.setLeftmostPointPadding(70);
    graph.setRightmostPointPadding(20);
    ReferenceLines lines;
    lines.numberStyle = ReferenceLines::NumberStyle::percent;
    lines.lineColor = Qt::black;
    lines.lineThickness = 2;
    graph.setReferenceLines(lines);
    BarPlot plot;
    plot.barColor = Qt::black;
    plot.roundsBarCorners = true;
    graph.setBarPlot(plot);
    graph.resize(size);
}

QImage rendered(BarGraphView& graph, double scale)
{
    // The image is the widget size times the scale, with the device pixel ratio set so the graph
    // paints in its own units. For example, 333×211 at 1.25 becomes 416×264 after toSize rounds.
    QImage image((QSizeF(graph.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A transparent fill leaves unpainted pixels at alpha 0, so partial alpha can only come from
    // drawing.
    image.fill(Qt::transparent);
    graph.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Pixels along a line of the image that are neither empty nor fully covered.
int blurredPixels(const QImage& image, QPoint from, QPoint step, int count)
{
    // A count of 0 means every edge crossed by the line falls on a pixel boundary.
    int blurred = 0;
    for (int i = 0; i < count; ++i) {
        const int alpha = qAlpha(image.pixel(from + step * i));
        if (alpha != 0 && alpha != 255)
            ++blurred;
    }
    return blurred;
}

}

class BarGraphViewTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { Scheduler::main().useVirtualClock(); }

    void barsStandOnTheBaselineAsHighAsTheirValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("fraction");
        // Values are clamped to the 0–1 range of the plot. Any negative value and NaN draw no bar,
        // and 1.7 is capped at full height.
        QTest::newRow("empty") << 0.0 << 0.0;
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("full") << 1.0 << 1.0;
        QTest::newRow("beyond the top") << 1.7 << 1.0;
        QTest::newRow("below the baseline") << -0.3 << 0.0;
        QTest::newRow("not a number") << std::nan("") << 0.0;
    }
    void barsStandOnTheBaselineAsHighAsTheirValues()
    {
        QFETCH(double, value);
        QFETCH(double, fraction);
        Values source;
        // Point 0 at 0.25 gives a fixed reference bar to measure the spacing against.
        source.values = { 0.25, value };
        BarGraphView graph;
        setUp(graph, source);
        graph.reload();

        const QRectF plot = graph.plotArea();
        const QRectF bar = graph.barRect(1);
        QCOMPARE(bar.height(), fraction * plot.height());
        if (fraction > 0) {
            QCOMPARE(bar.bottom(), plot.bottom());
            QCOMPARE(bar.width(), 20.0);
            // Bar centres sit 60 apart, the data point spacing set in setUp, and each bar is 20
            // wide.
            QCOMPARE(bar.center().x(), graph.barRect(0).center().x() + 60);
        }
    }

    void opensAtTheLastPointAndKeepsItInSight()
    {
        Values source;
        source.values = QList<double>(100, 0.5);
        BarGraphView graph;
        setUp(graph, source);
        graph.reload();
        graph.show();
        // For 100 points this is 70 + 99 × 60 + 30 = 6010.
        QCOMPARE(graph.contentWidth(), 70 + 99 * 60 + 30.0);
        // A fresh graph opens scrolled to its end, with the last point, 99, in sight.
        QCOMPARE(graph.contentOffset(), graph.maximumContentOffset());
        QCOMPARE(graph.pointsInSight()->second, 99);

        source.values.append(0.75);
        graph.reload();
        // While the view sits at the end, a reload that adds a point or a resize keeps it pinned
        // there.
        QCOMPARE(graph.contentOffset(), graph.maximumContentOffset());
        graph.resize(300, 200);
        QCOMPARE(graph.contentOffset(), graph.maximumContentOffset());

        // Once the user looks back in time, new points leave the place alone.
        graph.setContentOffset(600);
        source.values.append(0.75);
        graph.reload();
        // Away from the end, the reload leaves the offset at 600.
        QCOMPARE(graph.contentOffset(), 600.0);
        graph.scrollToLastPoint();
        QCOMPARE(graph.contentOffset(), graph.maximumContentOffset());
    }

    void barsGrowWhenFirstShownAndMoveToNewValuesOnReload()
    {
        Values source;
        source.values = { 0.8, 0.4 };
        BarGraphView graph;
        setUp(graph, source);
        graph.reload();
        // Before the graph is shown, the presented value is already the final value.
        QCOMPARE(graph.presentedValue(0), 0.8);

        graph.show();
        QVERIFY(graph.isAnimating());
        // Showing the graph starts the growth from 0.
        QCOMPARE(graph.presentedValue(0), 0.0);
        Scheduler::main().advance(0.1);
        // Eased out: more than a quarter of the way after a quarter of the time.
        QVERIFY(graph.presentedValue(0) > 0.8 * 0.25);
        QVERIFY(graph.presentedValue(0) < 0.8);
        Scheduler::main().advance(0.35);
        // The growth ends within 0.45 seconds of virtual time.
        QVERIFY(!graph.isAnimating());
        QCOMPARE(graph.presentedValue(0), 0.8);

        source.values = { 0.2, 0.4, 1.0 };
        graph.reload();
        Scheduler::main().advance(0.2);
        // A reload animates each bar from its presented value to the new one. The new point 2
        // grows from 0, and point 1 keeps 0.4 because its value did not change.
        QVERIFY(graph.presentedValue(0) < 0.8 && graph.presentedValue(0) > 0.2);
        QVERIFY(graph.presentedValue(2) > 0.0 && graph.presentedValue(2) < 1.0);
        QCOMPARE(graph.presentedValue(1), 0.4);
        Scheduler::main().advance(0.25);
        QCOMPARE(graph.presentedValue(0), 0.2);

        // Shown again after hiding: no second growth.
        graph.hide();
        graph.show();
        // The growth runs only on the first show.
        QVERIFY(!graph.isAnimating());

        graph.setAnimatesOnReload(false);
        source.values = { 0.6, 0.4, 1.0 };
        graph.reload();
        QVERIFY(!graph.isAnimating());
        // With reload animation off, new values are presented at once.
        QCOMPARE(graph.presentedValue(0), 0.6);
    }

    void asksForTheLabelsOfPointsInSightOnly()
    {
        Values source;
        source.values = QList<double>(730, 0.5);
        BarGraphView graph;
        setUp(graph, source);
        graph.reload();
        // Rendering is what makes the graph ask for labels. With 730 points, only those in the
        // 400-wide view are fetched.
        rendered(graph, 1);
        const auto sight = graph.pointsInSight();
        QVERIFY(sight);
        QCOMPARE(sight->second, 729);
        // Exactly one request per point in sight, and none outside it.
        QCOMPARE(source.labelRequests, sight->second - sight->first + 1);
        QVERIFY(source.labelRequests <= 8);
        QVERIFY(source.labelled.contains(729));

        // Drawn again, the labels come from what was asked before.
        rendered(graph, 1);
        // The second render asks for no label again.
        QCOMPARE(source.labelRequests, sight->second - sight->first + 1);
    }

    void linesAndBarsStaySharpAtAnyScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("1.25x") << 1.25;
        QTest::newRow("1.5x") << 1.5;
        QTest::newRow("2x") << 2.0;
        QTest::newRow("3x") << 3.0;
    }
    void linesAndBarsStaySharpAtAnyScale()
    {
        QFETCH(double, scale);
        Values source;
        source.values = { 0.0, 0.0, 0.0, 0.0, 0.0, 0.63 };
        BarGraphView graph;
        // An odd size together with fractional scales puts the layout off whole pixels, which the
        // drawing must still snap.
        setUp(graph, source, { 333, 211 });
        graph.reload();
        const QImage image = rendered(graph, scale);

        // Down to the baseline, a column right of the labels and between bars crosses the five lines only.
        const QRectF last = graph.barRect(5);
        // The column 15 units left of the last bar lies in the gap between it and the zero-height
        // bar 4.
        const int x = int((last.left() - 15) * scale);
        const int height = int((graph.plotArea().bottom() + 3) * scale);
        QCOMPARE(blurredPixels(image, { x, 0 }, { 0, 1 }, height), 0);
        int covered = 0;
        for (int y = 0; y < height; ++y)
            covered += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        // Each of the five lines is 2 units thick. At 1.25 and at 1.5, std::round gives 3 pixels
        // per line, 15 in all; at 3x it gives 6, 30 in all.
        QCOMPARE(covered, 5 * int(std::round(2 * scale)));

        // A row through the middle of the last bar: its sides fall between pixels.
        const int y = int(last.center().y() * scale);
        // The row spans 28 units, the 20-wide bar with 4 on each side, so both of its edges are
        // crossed.
        const int left = int((last.left() - 4) * scale);
        QCOMPARE(blurredPixels(image, { left, y }, { 1, 0 }, int(28 * scale)), 0);
        QCOMPARE(qAlpha(image.pixel(int(last.center().x() * scale), y)), 255);
    }

    void scrollsByDragWheelAndKeys()
    {
        Values source;
        source.values = QList<double>(50, 0.5);
        BarGraphView graph;
        setUp(graph, source);
        graph.reload();
        graph.show();
        const double end = graph.maximumContentOffset();

        const auto send = [&](QEvent::Type type, QPointF at) {
            QMouseEvent event(type, at, graph.mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&graph, &event);
        };
        send(QEvent::MouseButtonPress, { 300, 100 });
        send(QEvent::MouseMove, { 350, 100 });
        // Moving in two steps 1/60 s apart gives the drag a velocity, which the fling after
        // release continues.
        Scheduler::main().advance(1.0 / 60);
        send(QEvent::MouseMove, { 400, 100 });
        // Dragging 100 units to the right scrolls back 100 from the end.
        QCOMPARE(graph.contentOffset(), end - 100);
        send(QEvent::MouseButtonRelease, { 400, 100 });
        // A fling glides on and comes to rest.
        Scheduler::main().advance(0.1);
        QVERIFY(graph.contentOffset() < end - 100);
        Scheduler::main().advance(3);
        const double rest = graph.contentOffset();
        Scheduler::main().advance(1);
        // After 3 seconds the glide has stopped, and a further second changes nothing.
        QCOMPARE(graph.contentOffset(), rest);

        graph.setContentOffset(500);
        QWheelEvent sideways({ 100, 100 }, graph.mapToGlobal(QPointF(100, 100)), {}, { 120, 0 }, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&graph, &sideways);
        QVERIFY(sideways.isAccepted());
        // A horizontal wheel delta of 120 scrolls 60 toward the start, from 500 to 440.
        QCOMPARE(graph.contentOffset(), 440.0);
        // A plain turn of the wheel is left to the page around the graph.
        QWheelEvent down({ 100, 100 }, graph.mapToGlobal(QPointF(100, 100)), {}, { 0, -120 }, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&graph, &down);
        QVERIFY(!down.isAccepted());
        QCOMPARE(graph.contentOffset(), 440.0);

        QTest::keyClick(&graph, Qt::Key_Right);
        // The Right key scrolls 60 forward, from 440 back to 500. Home goes to 0 and End to the
        // maximum offset.
        QCOMPARE(graph.contentOffset(), 500.0);
        QTest::keyClick(&graph, Qt::Key_Home);
        QCOMPARE(graph.contentOffset(), 0.0);
        QTest::keyClick(&graph, Qt::Key_End);
        QCOMPARE(graph.contentOffset(), end);
    }
};

QTEST_MAIN(BarGraphViewTest)
#include "BarGraphViewTest.moc"
