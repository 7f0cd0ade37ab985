/*
 * Declares the callbacks a keyboard sends to its delegate (a note selected, a note released, a
 * touch finished) and a keyboard view. The view only stores a non-owning delegate pointer and two
 * display flags, and its updateKeys does nothing.
 */
#pragma once

// Stand-in until the keyboard control lands; removed then.

#include "model/Note.h"
#include "ui_kit/View.h"

class KeyboardDelegate {
public:
    virtual void didSelectNote(Note note) = 0;
    virtual void didReleaseNote(Note note) = 0;
    virtual void didFinishTouch() = 0;

protected:
    // The destructor is protected and non-virtual, so no delegate can be deleted through a
    // KeyboardDelegate pointer.
    ~KeyboardDelegate() = default;
};

class Keyboard : public View {
public:
    static constexpr QSizeF naturalSize { 336, 180 };
    using View::View;
    void setDelegate(KeyboardDelegate* delegate) { delegate_ = delegate; }
    [[nodiscard]] KeyboardDelegate* delegate() const { return delegate_; }
    void setShowsNoteNames(bool shows) { showsNoteNames_ = shows; }
    [[nodiscard]] bool showsNoteNames() const { return showsNoteNames_; }
    void setSelectOnTouchDown(bool select) { selectOnTouchDown_ = select; }
    [[nodiscard]] bool selectOnTouchDown() const { return selectOnTouchDown_; }
    virtual void updateKeys() { }

private:
    KeyboardDelegate* delegate_ = nullptr;
    bool showsNoteNames_ = false;
    bool selectOnTouchDown_ = false;
};
