#pragma once

#include <QStringList>

class Storyboard;

// Registers what the application shell owns of the storyboard "Main": the tabbed main screen
// "main", whose tabs are the screens the features register by position: Training (0), then
// Statistics (1). The tone generator and the settings are modal screens of Training, not tabs.
void registerShellScreens(Storyboard& storyboard);

// The shared pictures of the main screen's first frame: the Training tab's two icon buttons and its
// buttons' backgrounds.
[[nodiscard]] QStringList mainScreenImageNames();
