/*
 * Exercises the tone generator screen, presenting it from the storyboard over a plain root screen
 * in a fresh window with the main scheduler on a virtual clock. SoundGenerator's sampler factory
 * is swapped for one that hands out a RecordingSampler, so every note-on and note-off the screen
 * sends can be read back as MIDI note numbers with their times. Notes are played either by calling
 * the delegate methods didSelectNote and didReleaseNote directly or by mouse events on the
 * keyboard. The octave buttons are checked by tag, title and the alpha of their background's
 * centre pixel, where 51 marks the chosen one.
 */
#include "training/ToneGeneratorViewController.h"

#include "MenuFixture.h"
#include "RecordingSampler.h"
#include "TemporarySettings.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "sound/SoundGenerator.h"
#include "ui_kit/Button.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QTest>

#include <memory>

namespace {

// The colour of the middle of a button's background, transparent when it has none.
QColor markOf(const Button* button)
{
    // Only the centre pixel's alpha is compared below: 51 on the chosen octave's button, 0 on the
    // others.
    const QImage background = button->backgroundImage(ControlState::normal);
    if (background.isNull())
        return Qt::transparent;
    return background.pixelColor(background.width() / 2, background.height() / 2);
}

}

// Lets a Note travel in a QTest data column.
Q_DECLARE_METATYPE(Note)

// The tone generator: keys sound while held, in the chosen octave, and stop at once in every
// octave when released.
class ToneGeneratorTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Scheduler::main().useVirtualClock();
        settings_.reset();
        sampler_.reset();
        // The Sound argument is ignored; each call makes a new RecordingSampler and keeps it in
        // sampler_, so sampler_ is always the latest one handed out.
        SoundGenerator::setSamplerFactoryForTesting([this](Sound) {
            sampler_ = std::make_shared<RecordingSampler>();
            return sampler_;
        });
        window_ = std::make_unique<Window>();
        window_->resize(Window::defaultSize);
    }

    void cleanup()
    {
        window_.reset();
        // The factory lambda captures this test object, so it is cleared before the next case sets
        // its own.
        SoundGenerator::setSamplerFactoryForTesting({});
    }

    void storyboardMakesItByIdentifier()
    {
        std::unique_ptr<ViewController> screen(Storyboard::named("Main").instantiateViewController("toneGenerator"));
        QVERIFY(qobject_cast<ToneGeneratorViewController*>(screen.get()));
    }

    // The mode screen's button slides it in; its back button slides it out again.
    void modeScreenPresentsIt()
    {
        // This case uses the fixture's screens, so the test's own window is dropped first.
        window_.reset();
        MenuFixture f;
        MenuFixture::tap(f.modeScreen()->toneGeneratorButton());
        f.advance(1);
        QPointer<ToneGeneratorViewController> screen = qobject_cast<ToneGeneratorViewController*>(f.top());
        QVERIFY(screen);
        QVERIFY(screen->view()->isVisible());
        MenuFixture::tap(screen->backButton());
        f.advance(1);
        // The screen is deleted only once deferred deletions run; the QPointer then reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen);
        QCOMPARE(f.top(), f.tabs());
    }

    void setUpConnectsTheKeyboardAndMarksLow()
    {
        // Sound 2 must load the cello; the buttons Low, Medium and High are tagged 4, 5 and 6, and
        // Low is marked at start.
        settings_.defaults().set("sound", 2);
        auto* screen = show();
        QCOMPARE(screen->keyboard()->delegate(), static_cast<KeyboardDelegate*>(screen));
        QVERIFY(screen->keyboard()->selectOnTouchDown());
        QVERIFY(screen->keyboard()->showsNoteNames());
        QVERIFY(sampler_);
        QCOMPARE(sampler_->loadedName, QStringLiteral("cello"));
        QCOMPARE(screen->octave(), 4);
        QCOMPARE(screen->octaveButtons().size(), 3);
        const QStringList titles { "Low", "Medium", "High" };
        for (int i = 0; i < 3; ++i) {
            Button* button = screen->octaveButtons()[i];
            QCOMPARE(View::tag(button), 4 + i);
            QCOMPARE(button->currentTitle(), titles[i]);
            QCOMPARE(markOf(button).alpha(), i == 0 ? 51 : 0);
        }
    }

    void keySoundsWhileHeldInTheChosenOctave_data()
    {
        QTest::addColumn<int>("octaveButton");
        QTest::addColumn<std::optional<int>>("transposition");
        QTest::addColumn<int>("sound");
        QTest::addColumn<Note>("note");
        QTest::addColumn<int>("noteOn");
        QTest::addColumn<QList<int>>("noteOffs");
        // Low is octave 4, where C is 60; Medium G is 72 + 7 = 79. Transposed to D, High A (84 + 9
        // = 93) sounds two semitones up at 95. The release stops the sounding key in the three
        // button octaves: for that A, B at 71, 83 and 95.
        QTest::newRow("Low C") << 0 << std::optional<int>() << 0 << Note(Note::c) << 60 << QList { 60, 72, 84 };
        QTest::newRow("Medium G") << 1 << std::optional<int>() << 0 << Note(Note::g) << 79 << QList { 67, 79, 91 };
        QTest::newRow("High A, transposed to D")
            << 2 << std::optional(int(Note::d)) << 0 << Note(Note::a) << 95 << QList { 71, 83, 95 };
        // Five semitones up from B6 crosses into octave 7, and the release follows it there.
        QTest::newRow("High B, transposed to F")
            << 2 << std::optional(int(Note::f)) << 0 << Note(Note::b) << 100 << QList { 76, 88, 100 };
        // On the cello everything sounds two octaves lower: Low C goes from 60 to 36.
        QTest::newRow("Low C on the cello")
            << 0 << std::optional<int>() << 2 << Note(Note::c) << 36 << QList { 36, 48, 60 };
    }

    void keySoundsWhileHeldInTheChosenOctave()
    {
        QFETCH(int, octaveButton);
        QFETCH(std::optional<int>, transposition);
        QFETCH(int, sound);
        QFETCH(Note, note);
        QFETCH(int, noteOn);
        QFETCH(QList<int>, noteOffs);
        if (transposition)
            settings_.defaults().set("transposition", *transposition);
        settings_.defaults().set("sound", sound);
        auto* screen = show();
        QTest::mouseClick(screen->octaveButtons()[octaveButton], Qt::LeftButton);
        QCOMPARE(screen->octave(), 4 + octaveButton);

        screen->didSelectNote(note);
        QCOMPARE(RecordingSampler::numbers(sampler_->noteOns), QList { noteOn });
        // Each note-on goes out at velocity 80 on channel 0.
        QCOMPARE(sampler_->noteOns.front().velocity, 80);
        QCOMPARE(sampler_->noteOns.front().channel, 0);
        // Held: nothing stops it for as long as a player would hold a key.
        Scheduler::main().advance(60);
        QVERIFY(sampler_->noteOffs.empty());

        // Every note-off must carry the release's own time, not a later one.
        const double releasedAt = Scheduler::main().now();
        screen->didReleaseNote(note);
        QCOMPARE(RecordingSampler::numbers(sampler_->noteOffs), noteOffs);
        for (const auto& off : sampler_->noteOffs)
            QCOMPARE(off.time, releasedAt);
    }

    // The release silences the key in every octave, whichever octave it went down in.
    void octaveSwitchWhileHeldStillSilencesTheKey()
    {
        auto* screen = show();
        screen->didSelectNote(Note::c);
        // Switching to High while C is held moves the mark from Low to High.
        QTest::mouseClick(screen->octaveButtons()[2], Qt::LeftButton);
        QCOMPARE(screen->octave(), 6);
        QCOMPARE(markOf(screen->octaveButtons()[0]).alpha(), 0);
        QCOMPARE(markOf(screen->octaveButtons()[2]).alpha(), 51);
        screen->didReleaseNote(Note::c);
        // The C that went down in octave 4 (60) is still among the offs, though High is now
        // chosen.
        QVERIFY(RecordingSampler::numbers(sampler_->noteOffs).contains(60));
        screen->didSelectNote(Note::c);
        // Pressed again, C sounds in octave 6 at 84.
        QCOMPARE(RecordingSampler::numbers(sampler_->noteOns), (QList { 60, 84 }));
    }

    // Through the keyboard itself: a key sounds from the moment the mouse goes down on it, and it
    // stops when the mouse comes up, or when the grab or the window's focus goes while it is held.
    void keyboardKeyHeldWithTheMouse_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("released") << "release";
        QTest::newRow("mouse grab lost") << "ungrab";
        QTest::newRow("window deactivated") << "deactivate";
    }

    void keyboardKeyHeldWithTheMouse()
    {
        QFETCH(QString, end);
        auto* screen = show();
        Keyboard* keyboard = screen->keyboard();
        QTest::mouseClick(screen->octaveButtons()[1], Qt::LeftButton);
        // Buttons are indexed by semitones above C; the press lands 10 px above the key's bottom,
        // in keyboard coordinates.
        const QRect key = keyboard->buttons()[Note(Note::d).semitonesAboveC()]->geometry();
        const QPoint at = keyboard->view()->mapTo(keyboard, QPoint(key.center().x(), key.bottom() - 10));
        QTest::mousePress(keyboard, Qt::LeftButton, {}, at);
        // The Medium octave's D is 72 + 2 = 74, sounding on mouse-down alone.
        QCOMPARE(RecordingSampler::numbers(sampler_->noteOns), QList { 74 });
        QCOMPARE(keyboard->selectedNotes(), QList<Note> { Note::d });
        Scheduler::main().advance(5);
        QVERIFY(sampler_->noteOffs.empty());
        if (end == "release") {
            QTest::mouseRelease(keyboard, Qt::LeftButton, {}, at);
        } else if (end == "ungrab") {
            // Ungrab and deactivation are sent straight to the keyboard with no mouse release.
            QEvent ungrab(QEvent::UngrabMouse);
            QCoreApplication::sendEvent(keyboard, &ungrab);
        } else {
            QEvent deactivated(QEvent::ActivationChange);
            QCoreApplication::sendEvent(keyboard, &deactivated);
        }
        // Each ending stops D in the three button octaves, 62, 74 and 86, and clears the
        // selection.
        QCOMPARE(RecordingSampler::numbers(sampler_->noteOffs), (QList { 62, 74, 86 }));
        QVERIFY(keyboard->selectedNotes().isEmpty());
    }

    void titleOfNoOctaveLeavesTheOctave()
    {
        auto* screen = show();
        QTest::mouseClick(screen->octaveButtons()[1], Qt::LeftButton);
        Button* button = screen->octaveButtons()[2];
        // The retitled button keeps its tag 6, yet its click leaves the octave and the mark where
        // Medium put them.
        button->setTitle(QStringLiteral("Highest"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(screen->octave(), 5);
        QCOMPARE(markOf(screen->octaveButtons()[1]).alpha(), 51);
    }

    void everyVisitStartsLow()
    {
        auto* first = show();
        QTest::mouseClick(first->octaveButtons()[2], Qt::LeftButton);
        // The first screen goes through onBack, and its deletion runs before the second is made
        // over the same root.
        first->onBack();
        Scheduler::main().advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* second = show();
        QCOMPARE(second->octave(), 4);
        QCOMPARE(markOf(second->octaveButtons()[0]).alpha(), 51);
    }

    // The back button, and the Esc key through the window's back action.
    void backDismisses_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("back button") << false;
        QTest::newRow("Esc") << true;
    }

    void backDismisses()
    {
        QFETCH(bool, escape);
        QPointer<ToneGeneratorViewController> screen = show();
        // Esc reaches the screen through the window's back action, not through the button.
        if (escape)
            QTest::keyClick(window_.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        Scheduler::main().advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen);
        // Nothing is left presented over the root.
        QVERIFY(!window_->rootViewController()->presentedViewController());
    }

    // A key still held when the screen goes or the window loses the focus is silenced then, not
    // when its timed stop comes.
    void heldKeyStopsWhenTheScreenGoes_data()
    {
        QTest::addColumn<bool>("resignActive");
        QTest::newRow("screen closes") << false;
        QTest::newRow("window loses the focus") << true;
    }

    void heldKeyStopsWhenTheScreenGoes()
    {
        QFETCH(bool, resignActive);
        auto* screen = show();
        screen->didSelectNote(Note::e);
        screen->didSelectNote(Note::g);
        screen->didReleaseNote(Note::g);
        // Clears the G release so only what the closing sends is compared.
        sampler_->noteOffs.clear();
        if (resignActive)
            NotificationCenter::defaultCenter().post(ApplicationNotification::willResignActive);
        else
            screen->onBack();
        // E, the key still held, is stopped in octaves 4, 5 and 6 (64, 76, 88); the released G is
        // not sent again.
        QCOMPARE(RecordingSampler::numbers(sampler_->noteOffs), (QList { 64, 76, 88 }));
    }

private:
    // The tone generator presented over a plain root screen, as the mode screen presents it.
    ToneGeneratorViewController* show()
    {
        // The root is made once per window, so repeated calls present each new screen over the
        // same root.
        if (!window_->rootViewController()) {
            window_->setRootViewController(new ViewController);
            window_->makeKeyAndVisible();
        }
        auto* screen = qobject_cast<ToneGeneratorViewController*>(
            Storyboard::named("Main").instantiateViewController(ToneGeneratorViewController::identifier));
        window_->rootViewController()->present(screen, false);
        // One second lets the presentation finish before the case acts.
        Scheduler::main().advance(1);
        return screen;
    }

    TemporarySettings settings_;
    // The sampler the factory made last, read by the checks after each note.
    std::shared_ptr<RecordingSampler> sampler_;
    std::unique_ptr<Window> window_;
};

QTEST_MAIN(ToneGeneratorTest)
#include "ToneGeneratorTest.moc"
