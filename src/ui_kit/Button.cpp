/*
 * Draws a push button whose title, styled title, title colour and background image are kept per
 * control state, each looked up for the current state with a fallback to the normal state's entry.
 * The current state comes from the enabled, pressed and checked flags, and the displayed title is
 * the styled one if any, else the plain one wrapped in the widget's font and title colour. A paint
 * goes through event(): the layer's fill, then paintEvent's background image, subclass hook and
 * title, then the layer's border and, when focused, a focus ring on top. Presses and keys are
 * refused while the view takes no user interaction.
 */
#include "ui_kit/Button.h"

#include "ui_kit/FocusRing.h"
#include "ui_kit/StretchableImage.h"
#include "ui_kit/View.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

Button::Button(QWidget* parent)
    : QAbstractButton(parent)
{
    // Asks Qt to repaint the button when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
}

// Falls back to the normal state's entry when the state has none: a disabled button with only a
// normal title shows that title. The public getters title(), attributedTitle() and titleColor() do
// not fall back.
template <typename T> std::optional<T> Button::lookup(const QMap<ControlState, T>& map, ControlState state)
{
    if (auto found = map.constFind(state); found != map.constEnd())
        return *found;
    if (auto normal = map.constFind(ControlState::normal); normal != map.constEnd())
        return *normal;
    return std::nullopt;
}

std::optional<QString> Button::title(ControlState state) const
{
    if (auto found = titles_.constFind(state); found != titles_.constEnd())
        return *found;
    return std::nullopt;
}

void Button::setTitle(const std::optional<QString>& title, ControlState state)
{
    if (title)
        titles_.insert(state, *title);
    else
        titles_.remove(state);
    // The title feeds sizeHint(), so the layout is told to ask again before the repaint.
    updateGeometry();
    update();
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const
{
    if (auto found = attributedTitles_.constFind(state); found != attributedTitles_.constEnd())
        return *found;
    return std::nullopt;
}

void Button::setAttributedTitle(const std::optional<AttributedString>& title, ControlState state)
{
    if (title)
        attributedTitles_.insert(state, *title);
    else
        attributedTitles_.remove(state);
    updateGeometry();
    update();
}

std::optional<QColor> Button::titleColor(ControlState state) const
{
    if (auto found = titleColors_.constFind(state); found != titleColors_.constEnd())
        return *found;
    return std::nullopt;
}

void Button::setTitleColor(const std::optional<QColor>& color, ControlState state)
{
    if (color)
        titleColors_.insert(state, *color);
    else
        titleColors_.remove(state);
    // A colour doesn't change the size hint, so only a repaint is needed.
    update();
}

QImage Button::backgroundImage(ControlState state) const { return backgroundImages_.value(state); }

void Button::setBackgroundImage(const QImage& image, ControlState state)
{
    if (image.isNull())
        backgroundImages_.remove(state);
    else
        backgroundImages_.insert(state, image);
    update();
}

void Button::setTitleEdgeInsets(const QMarginsF& insets)
{
    titleEdgeInsets_ = insets;
    update();
}

ControlState Button::state() const
{
    // Checked in priority order: a disabled button reports disabled even when pressed or checked,
    // and a pressed button reports highlighted even when checked.
    if (!isEnabled())
        return ControlState::disabled;
    if (isDown())
        return ControlState::highlighted;
    if (isChecked())
        return ControlState::selected;
    return ControlState::normal;
}

std::optional<QString> Button::currentTitle() const
{
    if (auto styled = lookup(attributedTitles_, state()))
        return styled->string();
    return lookup(titles_, state());
}

QColor Button::currentTitleColor() const
{
    // A styled title carries its own colours, and its first character's colour stands for the
    // whole; an empty styled title falls back to the plain colour lookup, and to white when no
    // colour is set.
    if (auto styled = lookup(attributedTitles_, state()); styled && !styled->isEmpty())
        return styled->attributesAt(0).color;
    return lookup(titleColors_, state()).value_or(QColor(Qt::white));
}

QImage Button::currentBackgroundImage() const { return lookup(backgroundImages_, state()).value_or(QImage()); }

void Button::setAttributedTitleColor(const QColor& color)
{
    std::optional<AttributedString> styled = attributedTitle(ControlState::normal);
    if (!styled)
        return;
    styled->setColor(0, styled->length(), color);
    setAttributedTitle(styled, ControlState::normal);
    // Paints at once instead of waiting for the update() that setAttributedTitle has already
    // scheduled.
    repaint();
}

std::optional<AttributedString> Button::displayedTitle() const
{
    // A styled title found for the state or for the normal state wins over any plain title, even
    // one set for the exact current state.
    if (auto styled = lookup(attributedTitles_, state()))
        return styled;
    if (auto plain = lookup(titles_, state()))
        return AttributedString(*plain, font(), currentTitleColor());
    return std::nullopt;
}

QSize Button::sizeHint() const
{
    const std::optional<AttributedString> title = displayedTitle();
    const QSizeF text = title ? title->size(this) : QSizeF();
    // Adds 12 px on each side and 8 above and below: a title measuring 60.2 by 17.5 gives a hint
    // of 85 by 34.
    return QSize(int(std::ceil(text.width())) + 24, int(std::ceil(text.height())) + 16);
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // A pressed button dims, as a touch screen's buttons do.
    if (isDown())
        painter.setOpacity(0.6);
    drawStretchableImage(painter, rect(), currentBackgroundImage());
    const std::optional<AttributedString> title = displayedTitle();
    if (!title)
        return;
    paintBeneathTitle(painter, *title);
    title->draw(painter, titleRect(), Qt::AlignCenter);
}

void Button::paintBeneathTitle(QPainter&, const AttributedString&) { }

bool Button::event(QEvent* event)
{
    const bool painting = event->type() == QEvent::Paint;
    // The layer's fill and border frame whatever the button and its subclasses draw.
    if (painting)
        View::paintLayerBackground(this);
    // The base class hands the paint event to paintEvent and any subclass override, so their
    // drawing lands between the layer's fill and its border.
    const bool handled = QAbstractButton::event(event);
    if (painting)
        View::paintLayerBorder(this);
    // The ring goes on top of whatever the button and its subclasses drew, so that no button can
    // take the keyboard focus without showing it.
    if (painting && hasFocus()) {
        // A second painter, opened after paintEvent's own painter has finished.
        QPainter painter(this);
        // Round buttons get a round ring.
        const double radius = std::abs(width() - height()) < 2 ? width() / 2.0 : std::min(12.0, height() / 2.0);
        FocusRing::paint(painter, QRectF(rect()), radius);
    }
    return handled;
}

void Button::mousePressEvent(QMouseEvent* event)
{
    // Taps pass through a button that does not take touches, even when sent to it directly.
    if (!View::isUserInteractionEnabled(this)) {
        // Ignoring lets the press propagate to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void Button::keyPressEvent(QKeyEvent* event)
{
    // A button that takes no touches takes no keys either.
    if (!View::isUserInteractionEnabled(this) || testAttribute(Qt::WA_TransparentForMouseEvents)) {
        event->ignore();
        return;
    }
    // Return or Enter fires once per press, skipping auto-repeats of a held key; any other key
    // goes to QAbstractButton.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Button::changeEvent(QEvent* event)
{
    // A plain title is measured in the widget's font, so a font change alters the size hint.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}
