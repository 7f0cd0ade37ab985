#include "app/MainStoryboard.h"

#include "app/BlurryTabBarController.h"
#include "app/PlaceholderViewController.h"
#include "platform/Localization.h"
#include "ui_kit/Storyboard.h"

namespace {

struct TabPlaceholder {
    const char* title;
    const char* imageName;
};

// The main screen's tabs: Training, then Statistics. The tone generator and the settings are modal
// screens of the Training tab, not tabs of their own.
constexpr TabPlaceholder tabs[] = {
    { QT_TRANSLATE_NOOP("velk", "Training"), "tab_training" },
    { QT_TRANSLATE_NOOP("velk", "Statistics"), "tab_stats" },
};

}

void registerShellScreens(Storyboard& storyboard)
{
    Storyboard* board = &storyboard;
    storyboard.registerViewController(QStringLiteral("main"), [board] {
        auto* main = new BlurryTabBarController;
        std::vector<ViewController*> screens;
        // A tab nobody registered shows its title on an empty themed screen; a feature that adds a
        // tab after these gets it too.
        for (int position = 0; position < int(std::size(tabs)) || board->hasTab(position); ++position) {
            if (board->hasTab(position)) {
                screens.push_back(board->instantiateTab(position));
            } else {
                const auto& placeholder = tabs[position];
                screens.push_back(new PlaceholderViewController(
                    localized(placeholder.title), QString::fromLatin1(placeholder.imageName)));
            }
        }
        main->setViewControllers(screens);
        return main;
    });
}
