#pragma once

#include "model/Note.h"
#include "ui_kit/View.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>

#include <optional>

class Button;
class ImageView;
class KeyboardDelegate;
class QTouchEvent;

// A one-octave piano keyboard drawn from key pictures. Only the enabled notes are shown and
// playable; held keys are highlighted (several at once: fingers on a touch screen, the mouse and
// the keyboard focus); every touch is reported to the delegate.
class Keyboard : public View {
    Q_OBJECT

public:
    explicit Keyboard(QWidget* parent = nullptr);
    ~Keyboard() override;

    // The size of the key pictures laid side by side; the keys are scaled to fit the keyboard's
    // bounds with this aspect ratio.
    static constexpr QSizeF naturalSize { 336, 180 };

    // The view that holds the keys, filling the keyboard.
    [[nodiscard]] QWidget* view() const { return view_; }
    // By tag: the index of the key's note in Note::all().
    [[nodiscard]] const QList<Button*>& buttons() const { return buttons_; }
    [[nodiscard]] ImageView* fullBareKeyboardImageView() const { return fullBareKeyboardImageView_; }
    [[nodiscard]] const QList<ImageView*>& keyImageViews() const { return keyImageViews_; }
    [[nodiscard]] const QList<ImageView*>& selectedKeyImageViews() const { return selectedKeyImageViews_; }

    [[nodiscard]] KeyboardDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(KeyboardDelegate* delegate) { delegate_ = delegate; }

    // Take effect at the next updateKeys().
    [[nodiscard]] const QSet<Note>& enabledNotes() const { return enabledNotes_; }
    void setEnabledNotes(const QSet<Note>& notes) { enabledNotes_ = notes; }
    [[nodiscard]] bool showsNoteNames() const { return showsNoteNames_; }
    void setShowsNoteNames(bool shows) { showsNoteNames_ = shows; }

    [[nodiscard]] bool selectOnTouchDown() const { return selectOnTouchDown_; }
    void setSelectOnTouchDown(bool select) { selectOnTouchDown_ = select; }

    // The notes being held, in the order they were pressed.
    [[nodiscard]] const QList<Note>& selectedNotes() const { return selectedNotes_; }

    // The picture of a key: with names in the current naming style, else bare in flat-style names.
    [[nodiscard]] static QString keyImageName(Note note, bool showsNoteNames);
    // Every picture a keyboard may show in the current naming style, for decoding them ahead.
    [[nodiscard]] static QStringList imageNames();

    // Redraws the key pictures and decides which keys take touches.
    virtual void updateKeys();

    // The actions of a key button: touched, released on the key, released away from it.
    virtual void buttonDown(QWidget* sender);
    virtual void buttonPressed(QWidget* sender);
    virtual void buttonUp(QWidget* sender);

    // The topmost key button at a point of the keyboard, when that key takes touches.
    [[nodiscard]] Button* buttonAt(QPointF point) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildKeys();
    void layoutKeys();
    void refreshHighlights();
    [[nodiscard]] std::optional<Note> noteOf(const QWidget* button) const;
    [[nodiscard]] static QImage image(const QString& name);
    void handleTouch(QTouchEvent* event);
    // Every key still held by the mouse or a finger ends away from its key (a lost grab or focus).
    void releaseAllOffKey();

    View* view_ = nullptr;
    QList<Button*> buttons_;
    ImageView* fullBareKeyboardImageView_ = nullptr;
    QList<ImageView*> keyImageViews_;
    QList<ImageView*> selectedKeyImageViews_;
    KeyboardDelegate* delegate_ = nullptr;
    QSet<Note> enabledNotes_;
    QList<Note> selectedNotes_;
    bool selectOnTouchDown_ = false;
    bool showsNoteNames_ = false;

    Button* mouseButton_ = nullptr;
    QHash<int, Button*> touchButtons_;
};
