#include "app/MainStoryboard.h"

#include "app/BlurryTabBarController.h"
#include "platform/Localization.h"
#include "app/PlaceholderViewController.h"
#include "ui_kit/Storyboard.h"

namespace {

struct TabPlaceholder {
    const char* title;
    const char* imageName;
};

constexpr TabPlaceholder placeholders[] = {
    { QT_TRANSLATE_NOOP("velk", "Training"), "tab_training" },
    { QT_TRANSLATE_NOOP("velk", "Statistics"), "tab_stats" },
    { QT_TRANSLATE_NOOP("velk", "Tone Generator"), "tab_tone_generator" },
};

}

void registerShellScreens(Storyboard& storyboard)
{
    Storyboard* board = &storyboard;
    storyboard.registerViewController(QStringLiteral("main"), [board] {
        auto* tabs = new BlurryTabBarController;
        std::vector<ViewController*> screens;
        const int count = std::max<int>(int(std::size(placeholders)), board->hasTab(3) ? 4 : 0);
        for (int position = 0; position < count; ++position) {
            if (board->hasTab(position)) {
                screens.push_back(board->instantiateTab(position));
            } else if (position < int(std::size(placeholders))) {
                const auto& placeholder = placeholders[position];
                screens.push_back(new PlaceholderViewController(
                    localized(placeholder.title), QString::fromLatin1(placeholder.imageName)));
            }
        }
        tabs->setViewControllers(screens);
        return tabs;
    });
}
