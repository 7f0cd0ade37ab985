/*
 * Checks SelectableColoredButton. A data-driven test sets on, selectable and the training mode in
 * a scrambled order, then checks the normal-state background image and the colour of every title
 * run. A second test clicks the button in a window and counts clicked signals, with the button
 * selectable and not. Bundle fonts are registered once before all tests, and a TemporarySettings
 * member lives as long as the test object.
 */
#include "controls/SelectableColoredButton.h"
#include "controls/BundleFonts.h"
#include "ui_kit/ImageHelpers.h"
#include "TemporarySettings.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

// The toggle buttons of the practice options: their three looks and whether they take taps.
class SelectableColoredButtonTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

private slots:
    void initTestCase() { registerBundleFonts(); }

    void looksFollowTheState_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("image"); // empty: no background
        QTest::addColumn<QColor>("title");
        const QColor white(Qt::white);
        // The mode column holds raw training-mode values; off buttons and the on but unselectable
        // one keep a white title, while on and selectable ones take a dark colour that goes with
        // their mode's background image.
        QTest::newRow("off, selectable") << false << true << 1 << QString() << white;
        QTest::newRow("off, not selectable") << false << false << 1 << QString() << white;
        QTest::newRow("on, selectable, solvane")
            << true << true << 0 << QStringLiteral("button_solvane_bg_compressed") << QColor(49, 75, 17);
        QTest::newRow("on, selectable, intervals")
            << true << true << 1 << QStringLiteral("button_intervals_bg_compressed") << QColor(16, 47, 92);
        QTest::newRow("on, selectable, chords")
            << true << true << 2 << QStringLiteral("button_chords_bg_compressed") << QColor(72, 62, 15);
        QTest::newRow("on, not selectable")
            << true << false << 2 << QStringLiteral("button_unselectable_bg_compressed") << white;
    }

    void looksFollowTheState()
    {
        QFETCH(bool, on);
        QFETCH(bool, selectable);
        QFETCH(int, mode);
        QFETCH(QString, image);
        QFETCH(QColor, title);
        SelectableColoredButton button;
        button.setTitleColor(QColor(Qt::black));
        button.setTitle(QStringLiteral("C♯"));
        // awakeFromNib runs before the state setters; every row expects a colour other than the
        // black set just above, so the state must replace it.
        button.awakeFromNib();
        // Every order of setting the fields ends in the same look.
        button.setOn(!on);
        button.setTrainingMode(*TrainingMode::fromRawValue(mode));
        button.setSelectable(selectable);
        // Starting from the opposite value makes this a real change of on, made after mode and
        // selectable were already set.
        button.setOn(on);

        if (image.isEmpty()) {
            QVERIFY(button.backgroundImage(ControlState::normal).isNull());
        } else {
            // The named image must exist, or two null images would compare equal and hide a
            // missing background.
            QVERIFY(!imageNamed(image).isNull());
            QCOMPARE(button.backgroundImage(ControlState::normal), imageNamed(image));
        }
        // The title is attributed text; every run must carry the expected colour, not just the
        // first.
        for (const auto& run : button.attributedTitle(ControlState::normal)->runs())
            QCOMPARE(run.attributes.color, title);
        // Whatever the state, the title is raised by 7 points.
        QCOMPARE(button.titleEdgeInsets(), QMarginsF(0, -7, 0, 0));
    }

    void takesTapsOnlyWhenSelectable_data()
    {
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<int>("taps");
        QTest::newRow("selectable") << true << 1;
        QTest::newRow("not selectable") << false << 0;
    }

    void takesTapsOnlyWhenSelectable()
    {
        QFETCH(bool, selectable);
        QFETCH(int, taps);
        QWidget window;
        window.resize(200, 100);
        auto* button = new SelectableColoredButton(&window);
        button->setGeometry(10, 10, 110, 40);
        button->setTitle(QStringLiteral("Random"));
        button->awakeFromNib();
        button->setOn(true);
        // selectable is set after on, so it is selectability alone that decides whether the click
        // below counts.
        button->setSelectable(selectable);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // The point 55,20 lies inside the 110 by 40 button, so a missing signal cannot come from
        // clicking beside it.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(55, 20));
        QCOMPARE(clicked.size(), taps);

        // Made selectable again, it takes taps again.
        button->setSelectable(true);
        // The same spy keeps counting, so this click must add exactly one.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(55, 20));
        QCOMPARE(clicked.size(), taps + 1);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SelectableColoredButtonTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SelectableColoredButtonTest.moc"
