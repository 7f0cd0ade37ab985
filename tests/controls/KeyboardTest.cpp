/*
 * Tests Keyboard: which key image it shows for each naming style, which keys it enables, and the
 * order of select, release and finish reports to its delegate for mouse, touch, cancelled touch, a
 * lost window and keyboard focus. RecordingDelegate writes each report as a string. ShownKeyboard
 * shows a keyboard wired to such a delegate. A key's tag is its semitones above C, and it indexes
 * buttons(), keyImageViews() and the highlight views. init resets the settings and puts the
 * Scheduler on its virtual clock.
 */
#include "controls/Keyboard.h"
#include "TemporarySettings.h"
#include "controls/KeyboardDelegate.h"
#include "platform/Scheduler.h"
#include "ui_kit/Button.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/ImageView.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTest>

#include <memory>

namespace {

// Writes down every report in order: "select C♯", "release C♯", "finish".
struct RecordingDelegate final : KeyboardDelegate {
    QStringList reports;
    // Reports always use the sharp name, whatever the display mode, so the expected strings here
    // hold in every test.
    void didSelectNote(Note note) override { reports.append(QStringLiteral("select ") + note.sharpName()); }
    void didReleaseNote(Note note) override { reports.append(QStringLiteral("release ") + note.sharpName()); }
    void didFinishTouch() override { reports.append(QStringLiteral("finish")); }
};

// For example, C is 0, E is 4 and G is 7.
int tagOf(Note note) { return note.semitonesAboveC(); }

// The centre of the part of a key that no other key covers (the lower part of a white key).
QPoint pointOn(const Keyboard& keyboard, Note note)
{
    // Key geometry is in the coordinates of the keyboard's view, and mapTo turns it into
    // coordinates on the keyboard widget for QTest. 10 px above the bottom of a white key is below
    // the black keys.
    const QRect key = keyboard.buttons()[tagOf(note)]->geometry();
    return keyboard.view()->mapTo(&keyboard, QPoint(key.center().x(), key.bottom() - 10));
}

QList<int> highlightedTags(const Keyboard& keyboard)
{
    QList<int> tags;
    for (ImageView* highlight : keyboard.selectedKeyImageViews()) {
        // Only highlights at full alpha count as shown.
        if (View::alpha(highlight) == 1)
            tags.append(View::tag(highlight));
    }
    // Sorting makes the result independent of the order in which keys were selected.
    std::sort(tags.begin(), tags.end());
    return tags;
}

// A keyboard on screen at the phone's width, reporting to a recording delegate.
struct ShownKeyboard {
    Keyboard keyboard;
    RecordingDelegate delegate;

    ShownKeyboard()
    {
        keyboard.setDelegate(&delegate);
        // The keyboard is shown at 398x213.
        keyboard.resize(398, 213);
        keyboard.show();
    }
};

}

class KeyboardTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        settings_.reset();
        Scheduler::main().useVirtualClock();
    }

    void keyImagesFollowTheNamingStyle_data()
    {
        QTest::addColumn<bool>("showsNoteNames");
        QTest::addColumn<QVariant>("displayMode");
        QTest::addColumn<QString>("fsharpImage");
        QTest::addColumn<QString>("cImage");
        const QVariant unset;
        // Without note names, F♯ still shows the flat-named bare image G♭_bare, even with display
        // mode 0.
        QTest::newRow("bare keys are named in flats even with sharps")
            << false << QVariant(0) << QStringLiteral("keyboard_keys_G♭_bare")
            << QStringLiteral("keyboard_keys_C_bare");
        QTest::newRow("bare keys, solfège") << false << QVariant(2) << QStringLiteral("keyboard_keys_G♭_bare")
                                            << QStringLiteral("keyboard_keys_C_bare");
        QTest::newRow("names in sharps") << true << QVariant(0) << QStringLiteral("keyboard_keys_F♯")
                                         << QStringLiteral("keyboard_keys_C");
        // The unset row leaves displayMode absent, and flats are expected.
        QTest::newRow("names in flats when unset")
            << true << unset << QStringLiteral("keyboard_keys_G♭") << QStringLiteral("keyboard_keys_C");
        QTest::newRow("names in solfège sharps")
            << true << QVariant(2) << QStringLiteral("keyboard_keys_Fa♯") << QStringLiteral("keyboard_keys_Do");
        QTest::newRow("names in solfège flats")
            << true << QVariant(3) << QStringLiteral("keyboard_keys_Sol♭") << QStringLiteral("keyboard_keys_Do");
    }
    void keyImagesFollowTheNamingStyle()
    {
        QFETCH(bool, showsNoteNames);
        QFETCH(QVariant, displayMode);
        QFETCH(QString, fsharpImage);
        QFETCH(QString, cImage);
        // An invalid QVariant means the setting is not written at all.
        if (displayMode.isValid())
            settings_.defaults().set(QStringLiteral("displayMode"), displayMode);
        Keyboard keyboard;
        keyboard.setShowsNoteNames(showsNoteNames);
        keyboard.updateKeys();

        const QImage expectedFsharp = imageNamed(fsharpImage);
        // A missing bundle image would give a null image on both sides, so its presence is checked
        // first.
        QVERIFY2(!expectedFsharp.isNull(), qPrintable(fsharpImage + QStringLiteral(" is not in the bundle")));
        QCOMPARE(keyboard.keyImageViews()[tagOf(Note::fsharp)]->image(), expectedFsharp);
        QCOMPARE(keyboard.keyImageViews()[tagOf(Note::c)]->image(), imageNamed(cImage));
    }

    void aStyleChangeShowsAtTheNextUpdate()
    {
        settings_.defaults().set(QStringLiteral("displayMode"), 2);
        Keyboard keyboard;
        keyboard.setShowsNoteNames(true);
        keyboard.updateKeys();
        ImageView* fsharp = keyboard.keyImageViews()[tagOf(Note::fsharp)];
        QCOMPARE(fsharp->image(), imageNamed(QStringLiteral("keyboard_keys_Fa♯")));

        settings_.defaults().set(QStringLiteral("displayMode"), 1);
        // Changing the setting alone leaves the shown image as it was; only updateKeys reads it
        // again.
        QCOMPARE(fsharp->image(), imageNamed(QStringLiteral("keyboard_keys_Fa♯")));
        keyboard.updateKeys();
        QCOMPARE(fsharp->image(), imageNamed(QStringLiteral("keyboard_keys_G♭")));
    }

    void onlyEnabledKeysShowAndPlay()
    {
        ShownKeyboard shown;
        Keyboard& keyboard = shown.keyboard;
        // C, E and G are tags 0, 4 and 7.
        keyboard.setEnabledNotes({ Note::c, Note::e, Note::g });
        keyboard.updateKeys();

        QList<int> visible;
        for (ImageView* key : keyboard.keyImageViews()) {
            if (View::alpha(key) == 1)
                visible.append(View::tag(key));
            else
                QCOMPARE(View::alpha(key), 0.0);
        }
        std::sort(visible.begin(), visible.end());
        QCOMPARE(visible, (QList<int> { 0, 4, 7 }));
        for (Button* button : keyboard.buttons())
            QCOMPARE(View::isUserInteractionEnabled(button), visible.contains(View::tag(button)));

        for (Note ignored : { Note::d, Note::fsharp, Note::b }) {
            QTest::mouseClick(&keyboard, Qt::LeftButton, {}, pointOn(keyboard, ignored));
            QVERIFY(keyboard.selectedNotes().isEmpty());
        }
        QCOMPARE(shown.delegate.reports, QStringList());
        QTest::mouseClick(&keyboard, Qt::LeftButton, {}, pointOn(keyboard, Note::e));
        // A click on an enabled key with select on release reports release, then select, then
        // finish.
        QCOMPARE(shown.delegate.reports,
            (QStringList { QStringLiteral("release E"), QStringLiteral("select E"), QStringLiteral("finish") }));
    }

    void aDisabledBlackKeyDoesNotPlayTheWhiteKeyBeneath()
    {
        ShownKeyboard shown;
        Keyboard& keyboard = shown.keyboard;
        keyboard.setEnabledNotes({ Note::c, Note::d });
        keyboard.updateKeys();
        const QRect csharp = keyboard.buttons()[tagOf(Note::csharp)]->geometry();
        // The left edge of the C♯ key lies over the C key.
        const QPoint overC = keyboard.view()->mapTo(&keyboard, QPoint(csharp.left() + 3, csharp.center().y()));
        QVERIFY(keyboard.buttons()[tagOf(Note::c)]->geometry().contains(overC));

        QTest::mouseClick(&keyboard, Qt::LeftButton, {}, overC);
        // The disabled black key takes the click, and C beneath it is not played.
        QCOMPARE(shown.delegate.reports, QStringList());
    }

    void mouseReportsInTheirOrder_data()
    {
        QTest::addColumn<bool>("selectOnTouchDown");
        QTest::addColumn<bool>("releaseOnTheKey");
        QTest::addColumn<QStringList>("afterPress");
        QTest::addColumn<QStringList>("afterRelease");
        const QStringList none;
        // Select on release: nothing at press, then release, select and finish when released on
        // the key.
        QTest::newRow("select on release, released on the key")
            << false << true << none << QStringList { "release D♯", "select D♯", "finish" };
        // Dragged off the key, only the release is reported, with no select and no finish.
        QTest::newRow("select on release, dragged off") << false << false << none << QStringList { "release D♯" };
        // Select on touch-down reports select at press, then repeats it with release and finish.
        QTest::newRow("select on touch-down, released on the key")
            << true << true << QStringList { "select D♯" } << QStringList { "select D♯", "release D♯", "finish" };
        QTest::newRow("select on touch-down, dragged off")
            << true << false << QStringList { "select D♯" } << QStringList { "select D♯", "release D♯" };
    }
    void mouseReportsInTheirOrder()
    {
        QFETCH(bool, selectOnTouchDown);
        QFETCH(bool, releaseOnTheKey);
        QFETCH(QStringList, afterPress);
        QFETCH(QStringList, afterRelease);
        ShownKeyboard shown;
        Keyboard& keyboard = shown.keyboard;
        keyboard.setSelectOnTouchDown(selectOnTouchDown);
        const QRect dsharp = keyboard.buttons()[tagOf(Note::dsharp)]->geometry();
        const QPoint onKey = keyboard.view()->mapTo(&keyboard, dsharp.center());

        QTest::mousePress(&keyboard, Qt::LeftButton, {}, onKey);
        QCOMPARE(shown.delegate.reports, afterPress);
        // In both modes the key is selected and highlighted from the press on.
        QCOMPARE(keyboard.selectedNotes(), QList<Note> { Note::dsharp });
        QCOMPARE(highlightedTags(keyboard), QList<int> { tagOf(Note::dsharp) });

        // The lower part of A lies well away from D♯.
        const QPoint release = releaseOnTheKey ? onKey : pointOn(keyboard, Note::a);
        // The move comes before the release, so the keyboard sees the pointer leave the key.
        QTest::mouseMove(&keyboard, release);
        QTest::mouseRelease(&keyboard, Qt::LeftButton, {}, release);
        QCOMPARE(shown.delegate.reports, afterRelease);
        QVERIFY(keyboard.selectedNotes().isEmpty());
        QCOMPARE(highlightedTags(keyboard), QList<int>());
    }

    void severalFingersHoldSeveralKeys()
    {
        ShownKeyboard shown;
        Keyboard& keyboard = shown.keyboard;
        keyboard.setSelectOnTouchDown(true);
        // The unique_ptr owns the touch device and deletes it when the test ends.
        const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
        QPointingDevice* screen = device.get();

        QTest::touchEvent(&keyboard, screen).press(1, pointOn(keyboard, Note::g));
        // Each QTest touch event must list every point still down, so finger 1 is sent as
        // stationary.
        QTest::touchEvent(&keyboard, screen).stationary(1).press(2, pointOn(keyboard, Note::c));
        // Selected notes keep press order (G, then C), while the highlighted tags come back sorted
        // as 0 and 7.
        QCOMPARE(keyboard.selectedNotes(), (QList<Note> { Note::g, Note::c }));
        QCOMPARE(highlightedTags(keyboard), (QList<int> { 0, 7 }));
        // A second finger on a key already held reports nothing.
        QTest::touchEvent(&keyboard, screen).stationary(1).stationary(2).press(3, pointOn(keyboard, Note::g));
        QCOMPARE(shown.delegate.reports, (QStringList { "select G", "select C" }));

        // Lifting finger 1 frees G even though finger 3 lies on it; only C stays selected, and
        // finish is reported.
        QTest::touchEvent(&keyboard, screen).release(1, pointOn(keyboard, Note::g)).stationary(2).stationary(3);
        QCOMPARE(keyboard.selectedNotes(), QList<Note> { Note::c });
        QCOMPARE(shown.delegate.reports.mid(2), (QStringList { "release G", "finish" }));
    }

    void aCancelledTouchOrALostWindowReleasesOffTheKey_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("touch cancelled") << true;
        QTest::newRow("window no longer active") << false;
    }
    void aCancelledTouchOrALostWindowReleasesOffTheKey()
    {
        QFETCH(bool, cancel);
        ShownKeyboard shown;
        Keyboard& keyboard = shown.keyboard;
        // The window must be active so that the second case can take that away.
        keyboard.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&keyboard));
        const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
        QPointingDevice* screen = device.get();
        QTest::touchEvent(&keyboard, screen).press(1, pointOn(keyboard, Note::e));
        // A mouse press on F is held alongside the touch on E.
        QTest::mousePress(&keyboard, Qt::LeftButton, {}, pointOn(keyboard, Note::f));
        QCOMPARE(keyboard.selectedNotes(), (QList<Note> { Note::e, Note::f }));

        QWidget other;
        if (cancel) {
            QTouchEvent cancelled(QEvent::TouchCancel, screen);
            // A touch cancel releases only the touched E. The mouse's F stays held, and no finish
            // follows.
            QApplication::sendEvent(&keyboard, &cancelled);
            QCOMPARE(keyboard.selectedNotes(), QList<Note> { Note::f });
            QCOMPARE(shown.delegate.reports, QStringList { "release E" });
        } else {
            other.show();
            other.activateWindow();
            // Once another window is active, both keys are released, F before E, with no finish.
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(keyboard.selectedNotes().isEmpty());
            QCOMPARE(highlightedTags(keyboard), QList<int>());
            QCOMPARE(shown.delegate.reports, (QStringList { "release F", "release E" }));
        }
    }

    void theKeyboardFocusPlaysAKey()
    {
        ShownKeyboard shown;
        Keyboard& keyboard = shown.keyboard;
        keyboard.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&keyboard));
        Button* a = keyboard.buttons()[tagOf(Note::a)];
        // Tab focus reason, as a user moving focus with the keyboard would give.
        a->setFocus(Qt::TabFocusReason);

        QTest::keyPress(a, Qt::Key_Space);
        QCOMPARE(keyboard.selectedNotes(), QList<Note> { Note::a });
        QTest::keyRelease(a, Qt::Key_Space);
        // Space on the focused key acts as a click with select on release.
        QCOMPARE(shown.delegate.reports, (QStringList { "release A", "select A", "finish" }));

        // A keyboard that takes no touches takes no keys either.
        View::setUserInteractionEnabled(&keyboard, false);
        QTest::keyPress(a, Qt::Key_Space);
        QTest::keyRelease(a, Qt::Key_Space);
        // The count stays at 3: with interaction off, the keys report nothing.
        QCOMPARE(shown.delegate.reports.size(), 3);
        QVERIFY(keyboard.selectedNotes().isEmpty());

        keyboard.setEnabledNotes({ Note::c });
        keyboard.updateKeys();
        // A key that is no longer enabled can no longer take focus.
        QCOMPARE(a->focusPolicy(), Qt::NoFocus);
    }

private:
    // Reset in init, so a displayMode written by one test does not reach the next.
    TemporarySettings settings_;
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
