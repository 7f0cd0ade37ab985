/*
 * Styles one scroll bar: a 7-pixel transparent track, a translucent grey handle at least 30 pixels
 * long that darkens on hover, and arrow buttons shrunk to nothing.
 */
#include "ui_kit/ScrollBarStyle.h"

#include <QScrollBar>

void applySlimScrollBarStyle(QScrollBar* bar)
{
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 3px 1px 3px 0; }"
        "QScrollBar:horizontal { background: transparent; height: 7px; margin: 0 3px 1px 3px; }"
        "QScrollBar::handle { background: rgba(128, 128, 128, 150); border-radius: 3px; }"
        "QScrollBar::handle:vertical { min-height: 30px; }"
        "QScrollBar::handle:horizontal { min-width: 30px; }"
        "QScrollBar::handle:hover { background: rgba(128, 128, 128, 210); }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}
