#include "HangGuard.h"
#include "ScreenContrast.h"
#include "TemporarySettings.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredViewController.h"
#include "platform/Scheduler.h"
#include "training/SummaryViewController.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QLabel>
#include <QTest>

// The summary's white texts (title, subtitle, answers' names, percentages) against the light blur of the themed game
// behind it, as the X server shows it: at least 3:1, 4.5:1 for text under 18 px.
class SummaryContrastTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerBundleFonts();
        DesktopServices::setRecordingOnly(true);
    }

    void textsAreReadable_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("practice");
        QTest::addColumn<QString>("label");
        // The answers' names, styled with their raised signs, in the themes where they were faintest.
        for (const int theme : { 3, 4 }) {
            QTest::addRow("theme %d, learning day, noteLabel", theme) << theme << false << QStringLiteral("noteLabel");
            QTest::addRow("theme %d, practice, noteLabel", theme) << theme << true << QStringLiteral("noteLabel");
        }
        for (const char* label : { "titleLabel", "subtitleLabel", "percentLabel" }) {
            QTest::addRow("first theme, learning day, %s", label) << 0 << false << QString::fromLatin1(label);
            QTest::addRow("first theme, practice, %s", label) << 0 << true << QString::fromLatin1(label);
            QTest::addRow("orange theme, learning day, %s", label) << 5 << false << QString::fromLatin1(label);
            QTest::addRow("orange theme, practice, %s", label) << 5 << true << QString::fromLatin1(label);
        }
    }

    void textsAreReadable()
    {
        QFETCH(int, theme);
        QFETCH(bool, practice);
        QFETCH(QString, label);
        Scheduler::main().useVirtualClock();
        TemporarySettings settings;
        settings.defaults().set(QStringLiteral("themeIndex"), theme);
        Window window;
        // A themed screen in the place of the game.
        auto* game = new ColoredViewController;
        window.setRootViewController(game);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMilliseconds));
        GameResult result;
        if (!practice)
            result._learningDayNumber = 1;
        result._trainingMode = TrainingMode(TrainingMode::solvane).rawValue();
        // A score without confetti: a random flake across a letter would measure the flake.
        result._questionResults = { { QStringLiteral("C"), 3, 4 }, { QStringLiteral("G"), 1, 4 } };
        result.overallPercentage = 0.5f;
        auto* summary = qobject_cast<SummaryViewController*>(
            Storyboard::named(QStringLiteral("Main"))
                .instantiateSegueDestination(SummaryViewController::segueIdentifier));
        QVERIFY(summary);
        summary->setResult(result);
        game->present(summary, false);
        Scheduler::main().advance(5);
        const QImage picture = onScreen(window);
        const QList<QLabel*> texts = summary->view()->findChildren<QLabel*>(label);
        QVERIFY(!texts.isEmpty());
        for (QLabel* text : texts) {
            // Measured by its letters as it draws them: a styled text's colour is its own.
            const double contrast = labelContrast(picture, window, *text);
            QVERIFY2(contrast >= contrastGoal(text->font().pixelSize()),
                qPrintable(QStringLiteral("\"%1\": %2:1").arg(text->text()).arg(contrast, 0, 'f', 2)));
        }
    }
};

QTEST_MAIN(SummaryContrastTest)
#include "SummaryContrastTest.moc"
