#pragma once

#include "OnScreen.h"
#include "TextContrast.h"
#include "controls/TextShadow.h"
#include "ui_kit/Button.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWidget>

// Texts measured as the X server shows them: the window grabbed back, a text's contrast in it.

// Where `widget` lies in `picture`, grabbed from `window`, in the picture's pixels.
inline QRect placeIn(const QImage& picture, const QWidget& window, const QWidget& widget)
{
    const double scale = picture.devicePixelRatio();
    return QRect(widget.mapTo(&window, QPoint(0, 0)) * scale, widget.size() * scale);
}

// How the button's title, in its colour, stands against what lies around its letters.
inline double titleContrast(const QImage& picture, const QWidget& window, const Button& button)
{
    return textContrast(picture, placeIn(picture, window, button), button.currentTitleColor());
}

// How the label's letters, drawn as the label draws them (a styled text's colours are its own),
// stand against what lies around them.
inline double labelContrast(const QImage& picture, const QWidget& window, const QLabel& label)
{
    const QRect place = placeIn(picture, window, label);
    QImage letters(place.size(), QImage::Format_ARGB32_Premultiplied);
    letters.setDevicePixelRatio(picture.devicePixelRatio());
    letters.fill(Qt::transparent);
    {
        QPainter painter(&letters);
        drawLabelLetters(painter, label, true);
    }
    return textContrast(picture, place, letters);
}
