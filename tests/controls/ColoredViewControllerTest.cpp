/*
 * Tests how ColoredViewController shows the theme background. It checks that a screen coming back
 * shows a changed theme, that setupBackground twice keeps one image view, that the stretched
 * picture is cached per size, and that an unknown theme index falls back to theme 0. initTestCase
 * points VELK_BUNDLE_DIR at a temporary directory holding two plain 8x8 images, red for theme 0
 * and blue for theme 1, so the top-left pixel shows which theme is on screen. init resets the
 * settings and the virtual clock before every test.
 */
#include "controls/ColoredViewController.h"
#include "TemporarySettings.h"
#include "controls/ThemeBackground.h"
#include "controls/ThemeBackgroundView.h"
#include "platform/Scheduler.h"
#include "ui_kit/ImageView.h"
#include "ui_kit/Window.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

QTemporaryDir& bundle()
{
    // Being static, the directory lives for the whole run, so the images stay on disk for every
    // test.
    static QTemporaryDir dir;
    return dir;
}

QColor themeColor(int index) { return index == 0 ? QColor(200, 40, 40) : QColor(40, 40, 200); }

// A view with no image gives an invalid QColor, which equals neither theme colour.
QColor shown(const ImageView* view) { return view->image().isNull() ? QColor() : view->image().pixelColor(0, 0); }

}

class ColoredViewControllerTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This is set before any image is looked up, so the bundle resolves to the temporary
        // directory.
        qputenv("VELK_BUNDLE_DIR", bundle().path().toUtf8());
        for (int index : { 0, 1 }) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(themeColor(index));
            // Each file is named by themeImageName(index) plus .png, the name the controller looks
            // up.
            QVERIFY(image.save(QDir(bundle().path()).filePath(themeImageName(index) + QStringLiteral(".png"))));
        }
    }
    void init()
    {
        settings_.reset();
        Scheduler::main().useVirtualClock();
    }

    void screenComingBackAfterAThemeChangeShowsTheNewTheme()
    {
        Window window;
        auto* screen = new ColoredViewController;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        QCOMPARE(shown(screen->colorImageView()), themeColor(0));

        screen->present(new ViewController, false);
        settings_.defaults().set(QStringLiteral("themeIndex"), 1);
        // While another screen covers it, the background keeps the old theme.
        QCOMPARE(shown(screen->colorImageView()), themeColor(0));
        screen->dismiss(false);
        // Coming back after the dismiss, the screen picks up theme 1.
        QCOMPARE(shown(screen->colorImageView()), themeColor(1));
    }

    void setupBackgroundTwiceKeepsTheOneImageView()
    {
        ColoredViewController screen;
        screen.loadViewIfNeeded();
        ImageView* first = screen.colorImageView();
        QVERIFY(first);
        first->setImage(themeBackgroundImage());
        View::setBackgroundColor(screen.view(), QColor(Qt::red));
        // Even after the image view was given an image and the view a red background, a second
        // setup reuses the same image view. That view stays the first subview, drawn beneath the
        // others, and the view's background becomes fully transparent.
        screen.setupBackground();
        QCOMPARE(screen.colorImageView(), first);
        QCOMPARE(screen.view()->findChildren<ImageView*>().size(), 1);
        QCOMPARE(shown(first), themeColor(0));
        QCOMPARE(View::backgroundColor(screen.view())->alpha(), 0);
        QCOMPARE(View::subviews(screen.view()).first(), first);
    }

    // Stretching the whole picture smoothly is the dearest part of a repaint: it is done once per
    // size, not at every repaint.
    void backgroundStretchedOncePerSize()
    {
        Window window;
        auto* screen = new ColoredViewController;
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* background = qobject_cast<ThemeBackgroundView*>(screen->colorImageView());
        QVERIFY(background);
        background->repaint();
        const QImage first = background->stretchedImage();
        // The stretched image is in device pixels: a 400x800 window at ratio 2 gives 800x1600.
        QCOMPARE(first.size(), window.size() * window.devicePixelRatio());

        for (int frame = 0; frame < 3; ++frame)
            background->repaint();
        // An unchanged cacheKey means the same image data was kept rather than stretched again.
        QCOMPARE(background->stretchedImage().cacheKey(), first.cacheKey());

        window.resize(window.width() + 40, window.height() - 30);
        background->repaint();
        const QImage resized = background->stretchedImage();
        // A new size leads to one new stretch at the new device-pixel size, which later repaints
        // then reuse.
        QCOMPARE(resized.size(), window.size() * window.devicePixelRatio());
        background->repaint();
        QCOMPARE(background->stretchedImage().cacheKey(), resized.cacheKey());
    }

    void missingThemeFallsBackToTheFirst()
    {
        // No file exists for index 9 in the temporary bundle, so theme 0 is expected.
        settings_.defaults().set(QStringLiteral("themeIndex"), 9);
        QCOMPARE(themeBackgroundImage().pixelColor(0, 0), themeColor(0));
    }

private:
    // Reset in init, so a themeIndex or displayMode set by one test does not reach the next.
    TemporarySettings settings_;
};

QTEST_MAIN(ColoredViewControllerTest)
#include "ColoredViewControllerTest.moc"
