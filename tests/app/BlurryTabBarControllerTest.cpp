/*
 * Tests the tab bar of BlurryTabBarController: its tint colours come from theme pictures, follow
 * the themeIndex setting, and the bar keeps a blur view behind its items. initTestCase points
 * VELK_BUNDLE_DIR at a temporary directory holding three small solid pictures. Tints are worked
 * out asynchronously, so each check waits in settle() first.
 */
#include "app/BlurryTabBarController.h"
#include "TemporarySettings.h"
#include "controls/ThemeBackground.h"
#include "platform/DispatchQueue.h"
#include "ui_kit/VisualEffectView.h"
#include "ui_kit/Window.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A bundle of our own, made before anything looks the bundle up, with solid theme pictures.
QTemporaryDir& bundle()
{
    // A function-local static: created on the first call, in initTestCase, and kept until the
    // program ends.
    static QTemporaryDir dir;
    return dir;
}

void writeTheme(int index, const QColor& color, const QString& storedAverage = {})
{
    QImage image(20, 40, QImage::Format_ARGB32);
    image.fill(color);
    // Lets a picture carry a stored average that differs from its own pixels.
    if (!storedAverage.isEmpty())
        image.setText(QLatin1String(averageColorKey), storedAverage);
    QVERIFY(image.save(QDir(bundle().path()).filePath(QStringLiteral("theme%1.png").arg(index))));
}

void settle()
{
    // Waits for the global tasks, then processes events, so that results posted back to the main
    // thread have been delivered.
    DispatchQueue::waitForGlobalTasks();
    QCoreApplication::processEvents();
}

bool near(const std::optional<QColor>& color, double r, double g, double b, double a)
{
    // Each channel must lie within 0.01 of the expected value; an absent colour never matches.
    return color && std::abs(color->redF() - r) < 0.01 && std::abs(color->greenF() - g) < 0.01
        && std::abs(color->blueF() - b) < 0.01 && std::abs(color->alphaF() - a) < 0.01;
}

}

class BlurryTabBarControllerTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("VELK_BUNDLE_DIR", bundle().path().toUtf8());
        writeTheme(0, QColor::fromRgbF(0.6f, 0.8f, 1.0f)); // tint 0.2, 0.4, 0.6
        // Tint -0.2, below zero; half transparent, so the unselected tint's alpha is 0.3 by itself.
        writeTheme(1, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.6f));
        // The build stores the average colour in the file; the tint takes it from there.
        writeTheme(2, Qt::white, QStringLiteral("#ff6680cc"));
    }
    void init() { settings_.reset(); }
    // A tint still being worked out when a test ends must not outlive the application object.
    void cleanup() { settle(); }

    void tintFollowsThemeIndexWithoutReloading()
    {
        BlurryTabBarController tabs;
        tabs.setViewControllers({ new ViewController, new ViewController });
        tabs.loadViewIfNeeded();
        settle();
        TabBar* bar = tabs.tabBar();
        QVERIFY(near(bar->tintColor(), 0.2, 0.4, 0.6, 1.0));
        QVERIFY(near(bar->unselectedItemTintColor(), 0.2, 0.4, 0.6, 0.3));

        // The same bar is checked again, so the new tint reaches it without the tabs being built
        // anew.
        settings_.defaults().set(QStringLiteral("themeIndex"), 1);
        settle();
        QVERIFY(near(bar->tintColor(), -0.2, -0.2, -0.2, 0.6));
        QVERIFY(near(bar->unselectedItemTintColor(), -0.2, -0.2, -0.2, 0.3));
        // The blur and the transparent bar stay.
        QCOMPARE(bar->findChildren<VisualEffectView*>().size(), 1);
        // The background image is transparent at its top-left pixel.
        QCOMPARE(bar->backgroundImage().pixelColor(0, 0).alpha(), 0);
    }

    void tintTakesTheAverageColorStoredInThePicture()
    {
        settings_.defaults().set(QStringLiteral("themeIndex"), 2);
        BlurryTabBarController tabs;
        tabs.setViewControllers({ new ViewController });
        tabs.loadViewIfNeeded();
        settle();
        // 0x66, 0x80, 0xcc lowered by 0.4.
        QVERIFY(near(tabs.tabBar()->tintColor(), 0.4 - 0.4, 128 / 255.0 - 0.4, 0.8 - 0.4, 1.0));
    }

    void aThemeWithoutPictureLeavesTheTints()
    {
        BlurryTabBarController tabs;
        tabs.setViewControllers({ new ViewController });
        tabs.loadViewIfNeeded();
        settle();
        // No picture was written for index 7, so the tints stay those of theme 0.
        settings_.defaults().set(QStringLiteral("themeIndex"), 7);
        settle();
        QVERIFY(near(tabs.tabBar()->tintColor(), 0.2, 0.4, 0.6, 1.0));
    }

    void blurLiesBehindTheItemsAndInsetsAreZeroedWithoutASafeArea()
    {
        auto* first = new ViewController;
        // Non-zero insets, so that their resetting to zero can be seen.
        first->tabBarItem().imageInsets = QMargins(0, 6, 0, -6);
        BlurryTabBarController tabs;
        tabs.setViewControllers({ first });
        tabs.loadViewIfNeeded();
        const QList<QWidget*> subviews = View::subviews(tabs.tabBar());
        // The blur view is the bar's first subview, so it lies below the items.
        QVERIFY(qobject_cast<VisualEffectView*>(subviews.first()));
        QCOMPARE(first->tabBarItem().imageInsets, QMargins());
        QVERIFY(tabs.isObservingTheme());
    }

private:
    TemporarySettings settings_;
};

QTEST_MAIN(BlurryTabBarControllerTest)
#include "BlurryTabBarControllerTest.moc"
