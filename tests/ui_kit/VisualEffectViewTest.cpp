#include "ui_kit/VisualEffectView.h"
#include "ui_kit/View.h"

#include <QApplication>
#include <QTest>

// The blur shows what lies behind it, never what lies in front of it.
class VisualEffectViewTest final : public QObject {
    Q_OBJECT

private slots:
    void blursOnlyWhatLiesBehind()
    {
        QWidget window;
        window.resize(200, 200);
        auto* behind = new View(&window);
        behind->setGeometry(window.rect());
        View::setBackgroundColor(behind, QColor(Qt::red));
        auto* screen = new View(&window);
        screen->setGeometry(window.rect());
        auto* blur = new VisualEffectView(VisualEffectView::BlurEffectStyle::light, screen);
        blur->setGeometry(screen->rect());
        // The screen's own content, in front of its blur.
        auto* front = new View(screen);
        front->setGeometry(50, 50, 100, 100);
        View::setBackgroundColor(front, QColor(Qt::blue));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < 3; ++i) {
            blur->repaint();
            QCoreApplication::processEvents();
        }

        front->hide();
        const QImage picture = blur->grab().toImage();
        const QColor middle = picture.pixelColor(100, 100);
        // Red washed with white: nothing of the blue square in front.
        QVERIFY2(
            middle.red() > 200 && middle.blue() < 160 && middle.red() - middle.blue() > 60, qPrintable(middle.name()));
    }
};

QTEST_MAIN(VisualEffectViewTest)
#include "VisualEffectViewTest.moc"
