#pragma once

#include "controls/ColoredViewController.h"
#include "controls/Keyboard.h"
#include "controls/KeyboardDelegate.h"
#include "model/Note.h"

#include <QList>

#include <memory>

class Button;
class QLabel;
class SoundGenerator;

// The free piano: a one-octave keyboard that sounds a key on the user's instrument while it is
// held, in the octave chosen with the buttons "Low", "Medium" and "High".
class ToneGeneratorViewController : public ColoredViewController, public KeyboardDelegate {
    Q_OBJECT

public:
    // The storyboard identifier under which the mode screen finds it.
    static inline const QString identifier = QStringLiteral("toneGenerator");
    // The octaves the three buttons stand for, from "Low" to "High".
    static constexpr int octaves[] = { 4, 5, 6 };

    explicit ToneGeneratorViewController(QObject* parent = nullptr);
    ~ToneGeneratorViewController() override;

    [[nodiscard]] Keyboard* keyboard() const { return keyboard_; }
    // Each button's tag is its octave.
    [[nodiscard]] const QList<Button*>& octaveButtons() const { return octaveButtons_; }
    [[nodiscard]] SoundGenerator* soundGenerator() const { return soundGenerator_.get(); }
    [[nodiscard]] int octave() const { return octave_; }
    [[nodiscard]] Button* backButton() const { return backButton_; }

    // Connects the keyboard, makes and starts the sound generator, marks the current octave.
    virtual void setup();
    // Chooses the octave that the sender's title names; `sender` must be an octave button.
    virtual void onSwitchOctave(QObject* sender);
    // Silences the note in every octave the screen offers, transposed as it was played.
    void stopNote(Note note);
    void onBack();

    void didSelectNote(Note note) override;
    void didReleaseNote(Note note) override;
    void didFinishTouch() override { }

    bool backAction() override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void buildLayout();
    void markOctaveButtons();
    void silenceHeldNotes();

    Keyboard* keyboard_ = nullptr;
    QList<Button*> octaveButtons_;
    Button* backButton_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    std::unique_ptr<SoundGenerator> soundGenerator_;
    int octave_ = 4;
    // Keys down and sounding, so that none keeps sounding when the screen goes or the window
    // loses the focus.
    QList<Note> heldNotes_;
};
