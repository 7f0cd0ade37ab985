#include "HangGuard.h"
#include "OnScreen.h"
#include "ui_kit/ViewLayer.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Change = std::function<void(QLabel* label)>;

// A light window with a label that casts a soft shadow.
struct Stage {
    QWidget window;
    QLabel* label = new QLabel(&window);

    explicit Stage(const QString& text)
    {
        window.resize(240, 80);
        window.setAutoFillBackground(true);
        QPalette light = window.palette();
        light.setColor(QPalette::Window, QColor(230, 230, 230));
        window.setPalette(light);
        label->setGeometry(20, 20, 200, 40);
        QFont font = label->font();
        font.setPixelSize(26);
        font.setBold(true);
        label->setFont(font);
        label->setText(text);
        ViewLayer& layer = ViewLayer::of(label);
        layer.setShadowColor(QColor(Qt::black));
        layer.setShadowOpacity(1);
        layer.setShadowRadius(3);
        layer.setShadowOffset(QPointF(0, 0.5));
        window.show();
    }

    // What the X server shows of the window.
    [[nodiscard]] QImage shown() const
    {
        settle();
        return onScreen(window);
    }
};

}

// The soft shadow a view casts, drawn by its layer.
class LayerShadowTest final : public QObject {
    Q_OBJECT

private slots:
    void labelCastsItsShadowAroundItsLetters()
    {
        Stage stage(QStringLiteral("I"));
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window, hangGuardMilliseconds));
        const QImage shown = stage.shown();
        const QColor background(230, 230, 230);
        // Beyond the reach of the shadow the window is untouched; just outside the letter it is darker.
        QCOMPARE(shown.pixelColor(5, 5), background);
        const QRect letter = stage.label->fontMetrics().boundingRect(QStringLiteral("I"));
        const int middle = stage.label->y() + stage.label->height() / 2;
        const QColor beside = shown.pixelColor(stage.label->x() + letter.right() + 3, middle);
        QVERIFY2(beside.lightness() < background.lightness() - 10, qPrintable(beside.name()));
    }

    // A view drawn again with other content casts the shadow of what it shows now, exactly as a
    // view that showed it from the start does.
    void shadowFollowsWhatTheViewShows_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("textNow");
        QTest::addColumn<QColor>("shadowNow");
        QTest::newRow("other text") << Change([](QLabel* label) { label->setText(QStringLiteral("Chords")); })
                                    << QStringLiteral("Chords") << QColor(Qt::black);
        QTest::newRow("other shadow colour")
            << Change([](QLabel* label) { ViewLayer::of(label).setShadowColor(QColor(Qt::red)); })
            << QStringLiteral("Solvane") << QColor(Qt::red);
    }
    void shadowFollowsWhatTheViewShows()
    {
        QFETCH(Change, change);
        QFETCH(QString, textNow);
        QFETCH(QColor, shadowNow);
        Stage changed(QStringLiteral("Solvane"));
        QVERIFY(QTest::qWaitForWindowExposed(&changed.window, hangGuardMilliseconds));
        const QImage before = changed.shown();
        change(changed.label);
        const QImage after = changed.shown();
        QVERIFY(after != before);

        Stage fresh(textNow);
        ViewLayer::of(fresh.label).setShadowColor(shadowNow);
        fresh.window.move(changed.window.pos() + QPoint(0, 120));
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.window, hangGuardMilliseconds));
        QCOMPARE(after, fresh.shown());
    }
};

QTEST_MAIN(LayerShadowTest)
#include "LayerShadowTest.moc"
