#include "HangGuard.h"
#include "MenuFixture.h"
#include "OnScreen.h"
#include "Wheel.h"

#include <map>

namespace {

// What each day's row shows on the X server, taken as the wheel scrolls the list from its top to its
// bottom: each row where it is first seen whole, with where that was.
struct Rows {
    std::map<int, QImage> pictures;
    std::map<int, QPoint> places;
    std::vector<double> offsets;
};

QRect inWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

Rows scrollThroughEveryDay(Window& window, const SelectDayViewController& list)
{
    TableView* table = list.tableView();
    const QRect sight = inWindow(table->viewport());
    Rows rows;
    for (int turn = 0; turn < 100; ++turn) {
        settle();
        const QImage picture = onScreen(window);
        for (TableViewCell* cell : table->visibleCells()) {
            const int day = table->indexPathForCell(cell)->section + 1;
            const QRect row = inWindow(cell);
            if (cell->isVisible() && sight.contains(row) && !rows.pictures.contains(day)) {
                rows.pictures[day] = picture.copy(row);
                rows.places[day] = row.topLeft();
            }
        }
        rows.offsets.push_back(table->contentOffset());
        if (table->contentOffset() >= table->contentHeight() - sight.height())
            break;
        turnWheel(window, sight.center(), QPoint(0, -4 * 120));
    }
    return rows;
}

// The share of the two pictures' pixels that differ visibly.
double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max(
                { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            differing += most > 24 ? 1 : 0;
        }
    }
    return double(differing) / (a.width() * a.height());
}

// Whether the picture holds more than a smooth background: a row's text and signs.
bool showsDetail(const QImage& picture)
{
    int detail = 0;
    for (int y = 1; y < picture.height(); ++y) {
        for (int x = 1; x < picture.width(); ++x)
            detail += std::abs(qGray(picture.pixel(x, y)) - qGray(picture.pixel(x - 1, y))) > 60 ? 1 : 0;
    }
    return detail >= 20;
}

}

// The day list after the window changed size while a game covered it, reached as a user reaches it
// on a desktop: the game opened from the list and past its sound check, the window resized in steps
// as a window manager does, the game left through its pause screen. Scrolled through with the wheel,
// every day's row is drawn just as a freshly opened list draws it at the same place.
class SelectDayOnScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void everyRowIsDrawnAfterTheWindowChangedSizeUnderAGame_data()
    {
        QTest::addColumn<TrainingMode>("mode");
        QTest::addColumn<int>("theme");
        QTest::newRow("single notes, first theme") << TrainingMode(TrainingMode::solvane) << 0;
        QTest::newRow("chords, another theme") << TrainingMode(TrainingMode::chords) << 7;
    }
    void everyRowIsDrawnAfterTheWindowChangedSizeUnderAGame()
    {
        QFETCH(TrainingMode, mode);
        QFETCH(int, theme);
        MenuFixture menus;
        menus.recordSound();
        menus.settings.defaults().set(QStringLiteral("themeIndex"), theme);
        Window& window = *menus.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        const QSize size = window.size();

        SelectDayViewController* list = menus.openDays(mode);
        QVERIFY(list);
        GameViewController* game = menus.startGame(list, 1);
        QVERIFY(game);
        QVERIFY(!list->view()->isVisible());
        for (const QSize next : { QSize(900, 1000), QSize(360, 640), size })
            menus.resizeInSteps(next);
        menus.leaveThroughMainMenu(game);
        QCOMPARE(menus.top(), list);
        const Rows shown = scrollThroughEveryDay(window, *list);

        // The same list left and opened again: what it draws at the same places.
        MenuFixture::tap(list->backButton());
        MenuFixture::advance(1);
        SelectDayViewController* fresh = menus.openDays(mode);
        QVERIFY(fresh);
        MenuFixture::advance(3);
        const Rows expected = scrollThroughEveryDay(window, *fresh);

        QCOMPARE(shown.offsets, expected.offsets);
        QCOMPARE(int(expected.pictures.size()), int(fresh->days().size()));
        for (const auto& [day, picture] : expected.pictures) {
            const QString which = QStringLiteral("day %1").arg(day);
            QVERIFY2(showsDetail(picture), qPrintable(which + QStringLiteral(" of the fresh list is not drawn")));
            QVERIFY2(shown.pictures.contains(day), qPrintable(which + QStringLiteral(" never came into sight")));
            QCOMPARE(shown.places.at(day), expected.places.at(day));
            const double share = differingShare(shown.pictures.at(day), picture);
            QVERIFY2(share <= 0.01,
                qPrintable(which + QStringLiteral(": %1 % of its pixels are not what the row draws").arg(share * 100)));
        }
    }
};

QTEST_MAIN(SelectDayOnScreenTest)
#include "SelectDayOnScreenTest.moc"
