/*
 * Lays out a one-octave keyboard as stacked layers in a child view: a dimmed bare keyboard
 * picture, then a key picture and a highlight for each note, then transparent KeyButtons on top.
 * The Keyboard hit-tests mouse and touch input itself with buttonAt, so the buttons handle only
 * focus keys. Every input path ends in buttonDown, buttonPressed or buttonUp, which keep
 * selectedNotes_ and the highlights in step and report to the delegate. mouseButton_ and
 * touchButtons_ record the button each pointer holds, so that its release, a cancelled touch, a
 * lost grab, deactivation or hiding ends it once.
 */
#include "controls/Keyboard.h"

#include "controls/KeyboardDelegate.h"
#include "ui_kit/Button.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/ImageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

namespace {

// These are natural sizes: seven white keys of 48 make the 336 px width of naturalSize.
constexpr QSizeF whiteKeySize(48, 180);
constexpr QSizeF blackKeySize(30, 112);

// Tags are indices into Note::all(); tags 1, 3, 6, 8 and 10 are black, and the rest of 0 to 11 are
// white.
bool isBlackKey(int tag) { return tag == 1 || tag == 3 || tag == 6 || tag == 8 || tag == 10; }

// Where a key lies in the keyboard's natural size (Keyboard::naturalSize).
QRectF naturalKeyRect(int tag)
{
    // whiteIndex gives a white tag's place among the seven white keys, and blackBoundary gives the
    // white-key boundary a black key is centred on. Example: black tag 6 sits on boundary 4, so it
    // spans 4 * 48 - 15 = 177 to 207, while white tag 7 has index 4 and spans 192 to 240.
    static constexpr int whiteIndex[12] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
    static constexpr int blackBoundary[12] = { 0, 1, 0, 2, 0, 0, 4, 0, 5, 0, 6, 0 };
    if (isBlackKey(tag))
        return QRectF(QPointF(blackBoundary[tag] * whiteKeySize.width() - blackKeySize.width() / 2, 0), blackKeySize);
    return QRectF(QPointF(whiteIndex[tag] * whiteKeySize.width(), 0), whiteKeySize);
}

}

// The touch area of one key. It draws nothing but the keyboard focus ring (see Button): the key's
// pictures lie beneath it. Mouse and touch events pass to the keyboard, which decides which key they hit; the
// keyboard focus plays the key with Space or Return.
class KeyButton final : public Button {
public:
    KeyButton(Keyboard* keyboard, QWidget* parent)
        : Button(parent)
        , keyboard_(keyboard)
    {
    }

protected:
    // The key's name is part of its picture; the title is only what the key answers with.
    void paintEvent(QPaintEvent*) override { }
    // Ignored mouse events go on to the parent widgets, so the Keyboard does its own hit-testing.
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isPlayKey(event)) {
            Button::keyPressEvent(event);
            return;
        }
        // A key that takes no touches (not playable, or its keyboard switched off) takes no keys.
        if (!event->isAutoRepeat() && !held_ && !testAttribute(Qt::WA_TransparentForMouseEvents)) {
            // held_ makes a held Space count once, however long auto-repeat runs, and pairs the
            // later release with this press.
            held_ = true;
            keyboard_->buttonDown(this);
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (!isPlayKey(event)) {
            Button::keyReleaseEvent(event);
            return;
        }
        // A play key released on the focused button counts as a release on the key.
        if (!event->isAutoRepeat() && held_) {
            held_ = false;
            keyboard_->buttonPressed(this);
        }
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // Losing focus in the middle of a press ends the note away from the key, so no highlight
        // stays lit.
        if (held_) {
            held_ = false;
            keyboard_->buttonUp(this);
        }
        Button::focusOutEvent(event);
    }

private:
    static bool isPlayKey(const QKeyEvent* event)
    {
        return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    }

    Keyboard* keyboard_;
    bool held_ = false;
};

Keyboard::Keyboard(QWidget* parent)
    : View(parent)
{
    // Every note starts enabled; a holder narrows the set and then calls updateKeys.
    for (Note note : Note::all())
        enabledNotes_.insert(note);
    // Touch events reach event() and handleTouch only while this attribute is set.
    setAttribute(Qt::WA_AcceptTouchEvents);
    buildKeys();
}

Keyboard::~Keyboard() = default;

void Keyboard::buildKeys()
{
    view_ = new View(this);
    view_->setObjectName(QStringLiteral("keyboardView"));
    View::setBackgroundColor(view_, QColor(Qt::transparent));

    // It is created first, so it lies beneath every later sibling in view_.
    fullBareKeyboardImageView_ = new ImageView(image(QStringLiteral("keyboard_full_bare")), view_);
    // Keys that are not playable show this bare picture, dimmed, through their missing key picture.
    View::setAlpha(fullBareKeyboardImageView_, 0.45);

    // Back to front: white keys and their highlights, then the black keys that overlap them.
    const auto tagsInStackingOrder = [] {
        QList<int> tags;
        for (bool black : { false, true }) {
            for (int tag = 0; tag < 12; ++tag) {
                if (isBlackKey(tag) == black)
                    tags.append(tag);
            }
        }
        return tags;
    }();
    // The lists are sized first and filled by tag, so each index equals its tag even though
    // creation follows the stacking order.
    keyImageViews_.resize(12);
    selectedKeyImageViews_.resize(12);
    buttons_.resize(12);
    for (int tag : tagsInStackingOrder) {
        auto* key = new ImageView(view_);
        View::setTag(key, tag);
        keyImageViews_[tag] = key;
        // Each highlight is created right after its key, so it lies above that key and beneath
        // keys created later; a white key's highlight therefore stays under the black keys.
        auto* highlight = new ImageView(image(isBlackKey(tag) ? QStringLiteral("keyboard_key_selected_black")
                                                              : QStringLiteral("keyboard_key_selected_white")),
            view_);
        View::setTag(highlight, tag);
        // Highlights start invisible; refreshHighlights shows those of held notes.
        View::setAlpha(highlight, 0);
        selectedKeyImageViews_[tag] = highlight;
    }
    // The buttons are created after every picture, so they lie on top, black over white.
    for (int tag : tagsInStackingOrder) {
        auto* button = new KeyButton(this, view_);
        View::setTag(button, tag);
        // The title carries the note's sharp name, and noteOf reads it back to find the note.
        button->setTitle(Note::all()[tag].sharpName());
        button->setAccessibleName(Note::all()[tag].sharpName());
        button->setFocusPolicy(Qt::TabFocus);
        buttons_[tag] = button;
    }
    // The key pictures follow at the first layout pass or updateKeys(), once the holder has said
    // whether it shows note names: no picture is read for nothing.
}

QString Keyboard::keyImageName(Note note, bool showsNoteNames)
{
    // Named pictures follow description(), while bare pictures always use flatName().
    if (showsNoteNames)
        return QStringLiteral("keyboard_keys_") + note.description();
    return QStringLiteral("keyboard_keys_") + note.flatName() + QStringLiteral("_bare");
}

// Every keyboard shows the same few dozen small pictures: each is read from the bundle once.
QImage Keyboard::image(const QString& name) { return sharedImageNamed(name); }

// The list holds the three shared pictures and, for each note, its named and bare key picture.
QStringList Keyboard::imageNames()
{
    QStringList names { QStringLiteral("keyboard_full_bare"), QStringLiteral("keyboard_key_selected_black"),
        QStringLiteral("keyboard_key_selected_white") };
    for (Note note : Note::all())
        names << keyImageName(note, true) << keyImageName(note, false);
    return names;
}

void Keyboard::updateKeys()
{
    for (ImageView* key : std::as_const(keyImageViews_)) {
        const int tag = View::tag(key);
        const Note note = Note::all()[tag];
        key->setImage(image(keyImageName(note, showsNoteNames_)));
        const bool enabled = enabledNotes_.contains(note);
        // A disabled key's picture turns fully transparent, so the dimmed bare keyboard shows
        // through it.
        View::setAlpha(key, enabled ? 1 : 0);
        for (Button* button : std::as_const(buttons_)) {
            if (View::tag(button) != tag)
                continue;
            // The disabled key's button stops taking touches, so buttonAt swallows taps there, and
            // it leaves the tab order.
            View::setUserInteractionEnabled(button, enabled);
            button->setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
            break;
        }
    }
}

void Keyboard::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // Layout comes first so the layers land in their new frames; updateKeys here is also where the
    // key pictures are first loaded.
    layoutKeys();
    updateKeys();
    refreshHighlights();
}

void Keyboard::layoutKeys()
{
    view_->setGeometry(rect());
    // The keys keep their proportions, as large as the bounds allow, centred.
    const QSizeF fitted = naturalSize.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const double scale = fitted.width() / naturalSize.width();
    const QPointF origin((width() - fitted.width()) / 2, (height() - fitted.height()) / 2);
    const auto place = [&](QWidget* widget, const QRectF& natural) {
        const QRectF r(origin + natural.topLeft() * scale, natural.size() * scale);
        // Outward rounding could spill a pixel past the keys' area; clipping to the fitted rect
        // keeps every layer inside it.
        widget->setGeometry(r.toAlignedRect().intersected(QRectF(origin, fitted).toAlignedRect()));
    };
    place(fullBareKeyboardImageView_, QRectF(QPointF(0, 0), naturalSize));
    for (int tag = 0; tag < 12; ++tag) {
        place(keyImageViews_[tag], naturalKeyRect(tag));
        place(selectedKeyImageViews_[tag], naturalKeyRect(tag));
        place(buttons_[tag], naturalKeyRect(tag));
    }
}

void Keyboard::refreshHighlights()
{
    for (ImageView* highlight : std::as_const(selectedKeyImageViews_)) {
        const Note note = Note::all()[View::tag(highlight)];
        View::setAlpha(highlight, selectedNotes_.contains(note) ? 1 : 0);
    }
}

std::optional<Note> Keyboard::noteOf(const QWidget* sender) const
{
    // A sender that is not a Button gives no note.
    const auto* button = qobject_cast<const Button*>(sender);
    if (!button)
        return std::nullopt;
    return Note::named(button->title(ControlState::normal).value_or(QString()));
}

void Keyboard::buttonDown(QWidget* sender)
{
    const std::optional<Note> note = noteOf(sender);
    // A note already held, for example by a second finger or by the mouse and the focus on one
    // key, is not added twice, so the delegate hears one selection.
    if (!note || selectedNotes_.contains(*note))
        return;
    selectedNotes_.append(*note);
    refreshHighlights();
    // With selectOnTouchDown the delegate learns of the selection at touch-down; otherwise it
    // learns at the release on the key, in buttonPressed.
    if (selectOnTouchDown_ && delegate_)
        delegate_->didSelectNote(*note);
}

void Keyboard::buttonPressed(QWidget* sender)
{
    // The delegate hears didReleaseNote, then didSelectNote when selection waits for the release,
    // then didFinishTouch.
    if (const std::optional<Note> note = noteOf(sender)) {
        if (selectedNotes_.removeOne(*note))
            refreshHighlights();
        if (delegate_)
            delegate_->didReleaseNote(*note);
        if (!selectOnTouchDown_ && delegate_)
            delegate_->didSelectNote(*note);
    }
    // didFinishTouch is sent even when the sender gives no note.
    if (delegate_)
        delegate_->didFinishTouch();
}

void Keyboard::buttonUp(QWidget* sender)
{
    const std::optional<Note> note = noteOf(sender);
    if (!note)
        return;
    // A release away from the key frees the note without selecting it and without didFinishTouch.
    if (selectedNotes_.removeOne(*note))
        refreshHighlights();
    if (delegate_)
        delegate_->didReleaseNote(*note);
}

Button* Keyboard::buttonAt(QPointF point) const
{
    // Black keys lie over the white ones. A key that takes no touches swallows them: a tap on it
    // must not play the white key beneath.
    for (bool black : { true, false }) {
        for (Button* button : buttons_) {
            if (isBlackKey(View::tag(button)) != black || button->isHidden())
                continue;
            // Button geometry lives in view_, so the point is mapped there. Example: a tap high up
            // at natural x 200 lies in both black tag 6 and white tag 7, and the black key wins
            // because black keys are tested first.
            if (QRectF(button->geometry()).contains(view_->mapFrom(this, point)))
                return View::isUserInteractionEnabled(button) ? button : nullptr;
        }
    }
    return nullptr;
}

void Keyboard::mousePressEvent(QMouseEvent* event)
{
    // Only the left button plays, and only one key at a time is held by the mouse.
    if (event->button() != Qt::LeftButton || mouseButton_) {
        event->ignore();
        return;
    }
    mouseButton_ = buttonAt(event->position());
    if (mouseButton_)
        buttonDown(mouseButton_);
}

void Keyboard::mouseMoveEvent(QMouseEvent* event)
{
    // A release that never reached us (the grab went elsewhere meanwhile) ends the key off it.
    if (mouseButton_ && !(event->buttons() & Qt::LeftButton)) {
        // mouseButton_ is cleared before buttonUp, so anything it triggers sees no mouse key held.
        Button* button = std::exchange(mouseButton_, nullptr);
        buttonUp(button);
    }
}

void Keyboard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mouseButton_)
        return;
    Button* button = std::exchange(mouseButton_, nullptr);
    // A release over the same key is a press; a release anywhere else ends the key away from it.
    if (buttonAt(event->position()) == button)
        buttonPressed(button);
    else
        buttonUp(button);
}

bool Keyboard::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        handleTouch(static_cast<QTouchEvent*>(event));
        // Touch events are taken here rather than passed to View.
        return true;
    case QEvent::TouchCancel: {
        // The map is emptied before the buttonUp calls, so whatever they trigger sees no held
        // touches.
        const QList<Button*> held = touchButtons_.values();
        touchButtons_.clear();
        for (Button* button : held)
            buttonUp(button);
        return true;
    }
    case QEvent::UngrabMouse:
        // A lost grab may mean the mouse release never arrives, so every held key ends now.
        releaseAllOffKey();
        return true;
    default:
        return View::event(event);
    }
}

void Keyboard::handleTouch(QTouchEvent* event)
{
    for (const QEventPoint& point : event->points()) {
        switch (point.state()) {
        case QEventPoint::Pressed:
            if (Button* button = buttonAt(point.position())) {
                // The touch point id pairs each finger's release with the key it pressed.
                touchButtons_.insert(point.id(), button);
                buttonDown(button);
            }
            break;
        case QEventPoint::Released:
            // take() removes the entry. A touch that began on no playable key has no entry, so its
            // release does nothing.
            if (Button* button = touchButtons_.take(point.id())) {
                if (buttonAt(point.position()) == button)
                    buttonPressed(button);
                else
                    buttonUp(button);
            }
            break;
        // A moving finger changes nothing: the key it pressed stays held, and the release position
        // decides between press and release away.
        default:
            break;
        }
    }
    // The event is accepted so the rest of this touch sequence keeps coming here.
    event->accept();
}

void Keyboard::changeEvent(QEvent* event)
{
    // When the window loses activation, every held key ends, because its releases may go
    // elsewhere.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        releaseAllOffKey();
    View::changeEvent(event);
}

void Keyboard::hideEvent(QHideEvent* event)
{
    // A hidden keyboard gets no releases, so every held key ends as it hides.
    releaseAllOffKey();
    View::hideEvent(event);
}

void Keyboard::releaseAllOffKey()
{
    QList<Button*> held = touchButtons_.values();
    touchButtons_.clear();
    if (mouseButton_)
        held.prepend(std::exchange(mouseButton_, nullptr));
    for (Button* button : held)
        buttonUp(button);
}
