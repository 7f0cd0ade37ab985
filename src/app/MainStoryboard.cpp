/*
 * Registers the tabbed main screen's factory with the storyboard and names the pictures its first
 * frame needs.
 */
#include "app/MainStoryboard.h"

#include "app/BlurryTabBarController.h"
#include "controls/ColoredButton.h"
#include "ui_kit/Storyboard.h"

void registerShellScreens(Storyboard& storyboard)
{
    Storyboard* board = &storyboard;
    storyboard.registerViewController(QStringLiteral("main"), [board] {
        auto* main = new BlurryTabBarController;
        std::vector<ViewController*> screens;
        // Tabs are taken from position 0 upward until hasTab answers false, so a gap in the
        // positions ends the tab list.
        for (int position = 0; board->hasTab(position); ++position)
            screens.push_back(board->instantiateTab(position));
        main->setViewControllers(screens);
        return main;
    });
}

QStringList mainScreenImageNames()
{
    return QStringList { QStringLiteral("tab_tone_generator"), QStringLiteral("tab_settings") }
    + ColoredButton::backgroundImageNames();
}
