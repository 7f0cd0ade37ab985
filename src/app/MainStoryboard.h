#pragma once

class Storyboard;

// Registers what the application shell owns of the storyboard "Main": the tabbed main screen
// "main", whose tabs are the screens the features register by position (an empty themed screen
// with the tab's title for a feature that is not there).
void registerShellScreens(Storyboard& storyboard);
