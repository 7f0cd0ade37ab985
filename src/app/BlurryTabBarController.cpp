/*
 * Puts a light blur under a cleared tab bar background and tints the bar's items from the current
 * theme's average colour. The tint is recomputed whenever themeIndex changes in the settings. It
 * is worked out on a background queue and applied on the main thread only if the bar still exists.
 */
#include "app/BlurryTabBarController.h"

#include "controls/ThemeBackground.h"
#include "model/VelkUserDefaults.h"
#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"
#include "platform/UserDefaults.h"
#include "ui_kit/ColorHelpers.h"
#include "ui_kit/VisualEffectView.h"
#include "ui_kit/Window.h"

#include <QPointer>

BlurryTabBarController::~BlurryTabBarController()
{
    if (themeObserver_)
        QObject::disconnect(*themeObserver_);
}

void BlurryTabBarController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    View::setBackgroundColor(view(), QColor(Qt::transparent));

    // A 1×1 transparent image replaces the bar's own background, so the blur inserted beneath it
    // shows through.
    QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    tabBar()->setBackgroundImage(clear);

    auto* blur = new VisualEffectView(VisualEffectView::BlurEffectStyle::light);
    blur->setObjectName(QStringLiteral("tabBarBlur"));
    View::setAlpha(blur, 1.0);
    View::insertSubview(tabBar(), blur, 0);
    View::pinEdges(blur, tabBar());

    themeObserver_ = connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String("themeIndex"))
            updateTintColors();
    });
    updateTintColors();

    // With a bottom safe-area inset on the key window, the item insets stay as they are.
    // Otherwise, including when there is no key window, each screen's item insets are zeroed and
    // the bar is repainted.
    const Window* key = Window::keyWindow();
    if (key && key->safeAreaInsets().bottom() > 0)
        return;
    for (ViewController* screen : viewControllers())
        screen->tabBarItem().imageInsets = QMargins(0, 0, 0, 0);
    tabBar()->update();
}

void BlurryTabBarController::updateTintColors()
{
    // A QPointer, so the main-thread step can tell whether the bar was destroyed while the colour
    // was being computed.
    QPointer<TabBar> bar = tabBar();
    // Asked here: the screens are the main thread's.
    const double scale = screenScale();
    DispatchQueue::global(DispatchQueue::QoS::userInitiated, [bar, scale] {
        const auto average = themeAverageColor(Bundle::main(), VelkUserDefaults().themeIndex(), scale);
        // A theme without an average colour leaves the tints unchanged. The unselected tint is the
        // selected one at 0.3 alpha, or none when lighter returns none.
        if (!average)
            return;
        const std::optional<QColor> selected = lighter(*average, -40);
        std::optional<QColor> unselected;
        if (selected) {
            unselected = *selected;
            unselected->setAlphaF(0.3f);
        }
        DispatchQueue::main([bar, selected, unselected] {
            if (!bar)
                return;
            bar->setTintColor(selected);
            bar->setUnselectedItemTintColor(unselected);
        });
    });
}
