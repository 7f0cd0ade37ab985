#include "app/MainStoryboard.h"

#include "app/BlurryTabBarController.h"
#include "ui_kit/Storyboard.h"

void registerShellScreens(Storyboard& storyboard)
{
    Storyboard* board = &storyboard;
    storyboard.registerViewController(QStringLiteral("main"), [board] {
        auto* main = new BlurryTabBarController;
        std::vector<ViewController*> screens;
        for (int position = 0; board->hasTab(position); ++position)
            screens.push_back(board->instantiateTab(position));
        main->setViewControllers(screens);
        return main;
    });
}
