#pragma once

#include "model/Note.h"

// Told of the touches on a Keyboard, its only link to the screen that holds it.
class KeyboardDelegate {
public:
    // The note was chosen: at touch-down when the keyboard selects on touch-down, else when the touch
    // is released on the key.
    virtual void didSelectNote(Note note) = 0;
    // The key was let go, on it or away from it.
    virtual void didReleaseNote(Note note) = 0;
    // A touch that ended on a key is complete.
    virtual void didFinishTouch() = 0;

protected:
    ~KeyboardDelegate() = default;
};
