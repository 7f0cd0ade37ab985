#include "TemporarySettings.h"
#include "TextContrast.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredViewController.h"
#include "platform/Scheduler.h"
#include "training/SummaryViewController.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

// The summary's white title against the light blur of the themed game behind it, as the X server
// shows it: at least 3:1, the goal of large text.
class SummaryContrastTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerBundleFonts();
        DesktopServices::setRecordingOnly(true);
    }

    void titleIsReadable_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("practice");
        QTest::newRow("first theme, learning day") << 0 << false;
        QTest::newRow("first theme, practice") << 0 << true;
        QTest::newRow("orange theme, learning day") << 5 << false;
    }

    void titleIsReadable()
    {
        QFETCH(int, theme);
        QFETCH(bool, practice);
        Scheduler::main().useVirtualClock();
        TemporarySettings settings;
        settings.defaults().set(QStringLiteral("themeIndex"), theme);
        Window window;
        // A themed screen in the place of the game.
        auto* game = new ColoredViewController;
        window.setRootViewController(game);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        GameResult result;
        if (!practice)
            result._learningDayNumber = 1;
        result._trainingMode = TrainingMode(TrainingMode::solvane).rawValue();
        result._questionResults = { { QStringLiteral("C"), 4, 4 }, { QStringLiteral("G"), 3, 4 } };
        result.overallPercentage = 0.875f;
        auto* summary = qobject_cast<SummaryViewController*>(
            Storyboard::named(QStringLiteral("Main"))
                .instantiateSegueDestination(SummaryViewController::segueIdentifier));
        QVERIFY(summary);
        summary->setResult(result);
        game->present(summary, false);
        Scheduler::main().advance(5);
        QCoreApplication::processEvents();
        const QImage picture = window.screen()->grabWindow(window.winId()).toImage();
        QLabel* title = summary->titleLabel();
        const double scale = picture.devicePixelRatio();
        const QRect rect(title->mapTo(&window, QPoint(0, 0)) * scale, title->size() * scale);
        const double contrast = textContrast(picture, rect, title->palette().color(title->foregroundRole()));
        QVERIFY2(contrast >= contrastGoal(title->font().pixelSize()),
            qPrintable(QStringLiteral("\"%1\": %2:1").arg(title->text()).arg(contrast, 0, 'f', 2)));
    }
};

QTEST_MAIN(SummaryContrastTest)
#include "SummaryContrastTest.moc"
