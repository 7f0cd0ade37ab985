#include "GameFixture.h"
#include "HangGuard.h"
#include "OnScreen.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "controls/Waveform.h"
#include "training/PauseViewController.h"
#include "ui_kit/LayoutConstraint.h"

#include <QLabel>
#include <QPaintEvent>
#include <QScreen>

namespace {

constexpr double answerTime = 15;

// The bar's lower edge: the row where the left margin (where nothing lies over the bar) turns
// darker all at once, by the bar's fifth of white; nothing else there changes that sharply from one
// row to the next. -1 when there is no such row (the bar covers all or nothing).
int barEdge(const QImage& picture)
{
    int edge = -1;
    int steepest = 6;
    for (int y = 1; y < picture.height(); ++y) {
        int drop = 0;
        for (int x : { 2, 6, 10 })
            drop += qGray(picture.pixel(x, y - 1)) - qGray(picture.pixel(x, y));
        if (drop / 3 > steepest) {
            steepest = drop / 3;
            edge = y;
        }
    }
    return edge;
}

// The largest difference of any colour channel of any pixel of two pictures of one size.
int largestDifference(const QImage& one, const QImage& other)
{
    if (one.size() != other.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)) });
        }
    }
    return largest;
}

// Counts the paintings of a widget and the tallest band painted, leaving out what the views in
// front of it (the moving wave) paint of it themselves.
struct PaintWatch final : QObject {
    explicit PaintWatch(QWidget* widget, QRegion inFront = {})
        : inFront(std::move(inFront))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion own = static_cast<QPaintEvent*>(event)->region() - inFront;
            paints += own.isEmpty() ? 0 : 1;
            tallest = std::max(tallest, own.boundingRect().height());
        }
        return false;
    }
    QRegion inFront;
    int paints = 0;
    int tallest = 0;
};

}

// The time bar as it is seen on a real display: it rises with the answer time, stands still while
// the game is paused and goes on from there, and keeps measuring the time after a resize.
class TimeBarOnScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerBundleFonts(); }

    void init()
    {
        fixture_ = std::make_unique<GameFixture>();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture_->window, hangGuardMilliseconds));
        fixture_->open(learningDay({ noteQuestion(Note::c), noteQuestion(Note::e) }, 10, answerTime));
        // The answer phase begins when the inputs take clicks; the bar starts with it.
        for (int frame = 0; frame < 300 && !answering(); ++frame)
            fixture_->advance(Scheduler::frameInterval);
        QVERIFY(answering());
    }
    void cleanup() { fixture_.reset(); }

    void risesWithTheTime_data()
    {
        QTest::addColumn<QList<double>>("moments");
        QTest::newRow("3, 8 and 13 s") << QList<double> { 3, 8, 13 };
        QTest::newRow("every second") << QList<double> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 };
    }
    void risesWithTheTime()
    {
        QFETCH(QList<double>, moments);
        double elapsed = 0;
        for (double moment : moments) {
            fixture_->advance(moment - elapsed);
            elapsed = moment;
            checkBar(elapsed);
        }
    }

    // The running bar costs only the rows its edge crosses: the views above its edge are not
    // painted again.
    void repaintsOnlyTheRowsItsEdgeCrosses()
    {
        fixture_->advance(3);
        onScreen(fixture_->window);
        PaintWatch bar(game()->ui().timeLeftView, game()->ui().waveform->geometry());
        PaintWatch title(game()->ui().topLeftLabel);
        for (int frame = 0; frame < 60; ++frame) {
            fixture_->advance(Scheduler::frameInterval);
            QCoreApplication::processEvents();
        }
        QCOMPARE(title.paints, 0);
        // 800 rows in 15 s: 53 rows a second, so one or two rows a frame.
        QVERIFY2(bar.paints >= 30 && bar.paints <= 60, qPrintable(QString::number(bar.paints)));
        QVERIFY2(bar.tallest <= 2, qPrintable(QString::number(bar.tallest)));
    }

    // The answer buttons lie over the bar with a see-through fill: where the edge passes beneath
    // them, they too are painted again in the rows it crosses, and only there.
    void answerButtonsOverTheEdgeRepaintOnlyItsRows()
    {
        fixture_->advance(3);
        onScreen(fixture_->window);
        std::vector<std::unique_ptr<PaintWatch>> buttons;
        for (QWidget* button : game()->ui().noteButtonCollection)
            buttons.push_back(std::make_unique<PaintWatch>(button));
        for (int frame = 0; frame < 60; ++frame) {
            fixture_->advance(Scheduler::frameInterval);
            QCoreApplication::processEvents();
        }
        int paints = 0;
        int tallest = 0;
        for (const auto& watch : buttons) {
            paints += watch->paints;
            tallest = std::max(tallest, watch->tallest);
        }
        QVERIFY2(paints > 0, "the edge crossed no answer button");
        QVERIFY2(tallest <= 2, qPrintable(QString::number(tallest)));
        // Those rows put together show what painting everything at once shows, but for rounding.
        const QImage rowByRow = onScreen(fixture_->window);
        fixture_->window.repaint();
        const int difference = largestDifference(rowByRow, onScreen(fixture_->window));
        QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
    }

    void standsStillWhilePausedAndGoesOnAfter()
    {
        fixture_->advance(4.5);
        QTest::mouseClick(game()->ui().pauseButton, Qt::LeftButton);
        // The bar stops half a second after the tap, under the pause screen.
        fixture_->advance(10);
        auto* pause = qobject_cast<PauseViewController*>(game()->presentedViewController());
        QVERIFY(pause);
        QTest::mouseClick(pause->resumeButton(), Qt::LeftButton);
        // The bar goes on once the pause screen has closed.
        for (int frame = 0; frame < 120 && game()->presentedViewController(); ++frame)
            fixture_->advance(Scheduler::frameInterval);
        QVERIFY(!game()->presentedViewController());
        checkBar(5);
        fixture_->advance(6);
        checkBar(11);
        QCOMPARE(game()->gameManager()->questionNumber, 1);
    }

    void keepsMeasuringTheTimeAfterAResize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smaller") << QSize(340, 600);
        QTest::newRow("larger") << QSize(900, 1000);
    }
    void keepsMeasuringTheTimeAfterAResize()
    {
        QFETCH(QSize, size);
        fixture_->advance(6);
        fixture_->window.resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(fixture_->window.size(), size, hangGuardMilliseconds);
        checkBar(6);
        fixture_->advance(3);
        checkBar(9);
    }

private:
    [[nodiscard]] GameViewController* game() const { return fixture_->game; }
    [[nodiscard]] bool answering() const { return View::isUserInteractionEnabled(game()->answerInputView()); }

    // The bar's edge as the X server shows it stands where the elapsed share of the time puts it.
    void checkBar(double elapsed)
    {
        const QImage picture = onScreen(fixture_->window);
        const double expected = picture.height() * (1 - elapsed / answerTime);
        const int edge = barEdge(picture);
        QVERIFY2(std::abs(edge - expected) <= 3,
            qPrintable(QStringLiteral("after %1 s the bar ends at row %2, not %3 of %4")
                           .arg(elapsed)
                           .arg(edge)
                           .arg(expected)
                           .arg(picture.height())));
    }

    std::unique_ptr<GameFixture> fixture_;
};

QTEST_MAIN(TimeBarOnScreenTest)
#include "TimeBarOnScreenTest.moc"
