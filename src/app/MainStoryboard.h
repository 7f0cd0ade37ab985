#pragma once

class Storyboard;

// Registers what the application shell owns of the storyboard "Main": the tabbed main screen
// "main", whose tabs are the screens the features register by position: Training (0) and
// Statistics (1), each an empty themed screen with the tab's title while no feature registers it.
void registerShellScreens(Storyboard& storyboard);
