#include "HangGuard.h"
#include "MenuFixture.h"

#include <QScreen>

// Frames of the slide from the day list to a day's preview, grabbed back from the X server one
// display frame apart: every one shows painted screens, never the window's bare background
// where a screen should be.
class TransitionFramesTest final : public QObject {
    Q_OBJECT

private slots:
    void theSlideInShowsNoUnpaintedFrame()
    {
        MenuFixture menus;
        QVERIFY(QTest::qWaitForWindowExposed(menus.window.get(), hangGuardMilliseconds));
        SelectDayViewController* list = menus.openDays(TrainingMode::solvane);
        QVERIFY(list);
        DayTableViewCell* cell = MenuFixture::row(list, 1);
        QVERIFY(cell);
        MenuFixture::tap(list->tableView()->viewport(), cell->geometry().center());
        const QRgb bare = menus.window->palette().color(QPalette::Window).rgb();
        for (int frame = 0; frame < 45; ++frame) {
            QCoreApplication::processEvents();
            const QImage picture = menus.window->screen()
                                       ->grabWindow(menus.window->winId())
                                       .toImage()
                                       .convertToFormat(QImage::Format_RGB32);
            qsizetype bareCount = 0;
            for (int y = 0; y < picture.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                bareCount += std::count(line, line + picture.width(), bare);
            }
            // The spring's overshoot may bare a sliver at the far edge, no more: 2 % of the width.
            QVERIFY2(bareCount * 50 < qsizetype(picture.width()) * picture.height(),
                qPrintable(QStringLiteral("frame %1 shows %2 pixels of bare window").arg(frame).arg(bareCount)));
            MenuFixture::advance(Scheduler::frameInterval);
        }
        QVERIFY(qobject_cast<DayPreviewViewController*>(menus.top()));
    }
};

QTEST_MAIN(TransitionFramesTest)
#include "TransitionFramesTest.moc"
