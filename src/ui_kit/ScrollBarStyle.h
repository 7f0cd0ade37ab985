#pragma once

class QScrollBar;

// A slim, rounded scroll bar without arrows that lets the screen's background show through, as the
// lists of the program have: still a scroll bar to drag and click, but no grey gutter across a
// themed screen.
void applySlimScrollBarStyle(QScrollBar* bar);
