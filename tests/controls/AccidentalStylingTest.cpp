/*
 * Tests the styling of sharp and flat signs in AccidentalLabel, AccidentalButton and ColoredButton
 * titles. Signs are drawn in Meiryo-Bold: at 0.56 of the font size and raised by 0.44 of it when
 * superscript, or at full size on the baseline otherwise. Letters keep the control's colour and a
 * text font. Buttons retitle note names after awakeFromNib according to the "displayMode" setting.
 * A ColoredButton takes its background image, title colour and title inset from its training mode.
 * The fonts are registered once before any test, and the settings are reset before each one so a
 * mode written by one row cannot leak into the next.
 */
#include "TemporarySettings.h"
#include "controls/AccidentalButton.h"
#include "controls/AccidentalLabel.h"
#include "controls/Accidentals.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "ui_kit/ImageHelpers.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

// Sharp and flat signs drawn small and raised, note titles re-named into the naming style, and the
// colours of the mode buttons.
class AccidentalStylingTest final : public QObject {
    Q_OBJECT

    TemporarySettings settings;

    // Checks the character at `at` both as requested and as QFontInfo resolves it, so a sign font
    // that failed to register shows up here instead of passing on a fallback family.
    static void verifySign(const AttributedString& text, qsizetype at, double size, double raise)
    {
        const AttributedString::Attributes& sign = text.attributesAt(at);
        QCOMPARE(sign.font.family(), QStringLiteral("Meiryo-Bold"));
        QCOMPARE(QFontInfo(sign.font).family(), QStringLiteral("Meiryo-Bold"));
        QVERIFY(qFuzzyCompare(sign.font.pointSizeF(), size));
        // qFuzzyCompare cannot match values near zero, so 1 is added to both sides; with a raise
        // of 0.0 this compares 1 with 1.
        QVERIFY(qFuzzyCompare(1 + sign.baselineOffset, 1 + raise));
    }

private slots:
    void initTestCase() { registerBundleFonts(); }
    void init() { settings.reset(); }

    void signPositionsListFlatsThenSharps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("positions");
        // Positions list every flat first, then every sharp. In "C♯/D♭" the flat is at 4 and the
        // sharp at 1, giving {4, 1}; in "♯♭♯♭" the flats at 1 and 3 come before the sharps at 0
        // and 2. The ASCII look-alikes b and # are not signs.
        QTest::newRow("C♯/D♭") << QStringLiteral("C♯/D♭") << QList<qsizetype> { 4, 1 };
        QTest::newRow("alternating") << QStringLiteral("♯♭♯♭") << QList<qsizetype> { 1, 3, 0, 2 };
        QTest::newRow("no signs") << QStringLiteral("Start") << QList<qsizetype> {};
        QTest::newRow("empty") << QString() << QList<qsizetype> {};
        QTest::newRow("look-alike b and #") << QStringLiteral("Bb C#") << QList<qsizetype> {};
    }

    void signPositionsListFlatsThenSharps()
    {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, positions);
        QCOMPARE(Accidentals::signPositions(text), positions);
    }

    void labelStylesSigns_data()
    {
        QTest::addColumn<bool>("superscript");
        QTest::addColumn<double>("signSize");
        QTest::addColumn<double>("raise");
        // For the 20-point font, a superscript sign is 11.2 points and raised 8.8; otherwise it
        // stays 20 points with no raise.
        QTest::newRow("superscript") << true << 20 * 0.56 << 20 * 0.44;
        QTest::newRow("on the baseline (settings)") << false << 20.0 << 0.0;
    }

    void labelStylesSigns()
    {
        QFETCH(bool, superscript);
        QFETCH(double, signSize);
        QFETCH(double, raise);
        AccidentalLabel label;
        // Although the label's family is DejaVu Serif, the letters are expected in
        // SFCompactText-Medium at the label's 20 points.
        label.setFont(QFont(QStringLiteral("DejaVu Serif"), 20));
        label.setTextColor(QColor(10, 20, 30));
        label.setMakesAccidentalsSuperscript(superscript);
        label.setText(QStringLiteral("C♯/D♭"));

        // The plain text comes back unchanged; the styling lives only in attributedText.
        QCOMPARE(label.text(), QStringLiteral("C♯/D♭"));
        const AttributedString styled = *label.attributedText();
        QCOMPARE(styled.string(), QStringLiteral("C♯/D♭"));
        verifySign(styled, 4, signSize, raise);
        verifySign(styled, 1, signSize, raise);
        // Indices 0, 2 and 3 are C, / and D, which carry no raise and keep the full size.
        for (qsizetype letter : { 0, 2, 3 }) {
            const AttributedString::Attributes& a = styled.attributesAt(letter);
            QCOMPARE(a.font.family(), QStringLiteral("SFCompactText-Medium"));
            QCOMPARE(a.font.pointSizeF(), 20.0);
            QCOMPARE(a.baselineOffset, 0.0);
        }
        // The text colour reaches every character, the signs included.
        for (qsizetype i = 0; i < styled.length(); ++i)
            QCOMPARE(styled.attributesAt(i).color, QColor(10, 20, 30));
    }

    void labelRestylesOnEveryText()
    {
        AccidentalLabel label;
        label.setText(QStringLiteral("E♭"));
        label.setText(QStringLiteral("Fa"));
        QCOMPARE(label.attributedText()->string(), QStringLiteral("Fa"));
        // A single run shows that the sign run from the earlier "E♭" was dropped rather than
        // carried into the new text.
        QCOMPARE(label.attributedText()->runs().size(), 1);
    }

    void buttonStylesItsTitle()
    {
        AccidentalButton button;
        button.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        button.setTitleColor(QColor(Qt::red));
        button.setTitle(QStringLiteral("G♭"));

        const AttributedString styled = *button.attributedTitle(ControlState::normal);
        QCOMPARE(styled.string(), QStringLiteral("G♭"));
        // Unlike the label, a button's letters keep the button's own font, here DejaVu Sans at 24
        // points.
        QCOMPARE(styled.attributesAt(0).font, button.font());
        QCOMPARE(styled.attributesAt(0).baselineOffset, 0.0);
        // At 24 points, the sign is 13.44 points and raised 10.56.
        verifySign(styled, 1, 24 * 0.56, 24 * 0.44);
        QCOMPARE(styled.attributesAt(0).color, QColor(Qt::red));
        QCOMPARE(styled.attributesAt(1).color, QColor(Qt::red));
    }

    void titleWithoutSignsGetsOneFontAndColour()
    {
        AccidentalButton button;
        button.setTitleColor(QColor(Qt::green));
        button.setTitle(QStringLiteral("Start"));
        const QList<AttributedString::Run> runs = button.attributedTitle(ControlState::normal)->runs();
        // A title with no signs stays one run carrying the button's font and title colour.
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().text, QStringLiteral("Start"));
        QCOMPARE(runs.first().attributes.font, button.font());
        QCOMPARE(runs.first().attributes.color, QColor(Qt::green));
    }

    // The shadow and rim beneath a light title are made once per look of the title: a button whose
    // title, size or shadow changes paints as one made that way from the start.
    void lightTitleShadowFollowsTheTitle_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("title") << QStringLiteral("title");
        QTest::newRow("size") << QStringLiteral("size");
        QTest::newRow("shadow strength") << QStringLiteral("strength");
    }

    void lightTitleShadowFollowsTheTitle()
    {
        QFETCH(QString, change);
        const auto make = [](AccidentalButton& button, const QString& title, QSize size, double strength) {
            button.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
            button.setTitleColor(QColor(Qt::white));
            // The strength setter is called only when the value differs from the button's current
            // one.
            if (strength != button.titleShadowStrength())
                button.setTitleShadowStrength(strength);
            button.setTitle(title);
            button.resize(size);
        };
        // Each row changes exactly one thing from the first look of "C", 120×60 and strength 2:
        // the title becomes "D♯", the size 150×70, or the strength 4.
        const QString later = change == QLatin1String("title") ? QStringLiteral("D♯") : QStringLiteral("C");
        const QSize laterSize = change == QLatin1String("size") ? QSize(150, 70) : QSize(120, 60);
        const double laterStrength = change == QLatin1String("strength") ? 4 : 2;

        AccidentalButton changed;
        make(changed, QStringLiteral("C"), QSize(120, 60), 2);
        // Painting once makes the button build the shadow for its first look before the change is
        // applied.
        changed.grab();
        make(changed, later, laterSize, laterStrength);
        AccidentalButton fresh;
        make(fresh, later, laterSize, laterStrength);
        // The changed button must match, pixel for pixel, a button built in its final look from
        // the start.
        QCOMPARE(changed.grab().toImage(), fresh.grab().toImage());
    }

    void retitlesNoteNamesIntoTheNamingStyle_data()
    {
        QTest::addColumn<int>("displayMode"); // -1: unset
        QTest::addColumn<QString>("layoutTitle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("G♭ unset stays") << -1 << QStringLiteral("G♭") << QStringLiteral("G♭");
        // Modes 0 to 3 mean sharps, flats, solfège sharps and solfège flats. G♭ in sharps becomes
        // its enharmonic F♯. Titles that are not note names, such as Start or m3, are left as laid
        // out.
        QTest::newRow("G♭ in sharps") << 0 << QStringLiteral("G♭") << QStringLiteral("F♯");
        QTest::newRow("G♭ in solfège sharps") << 2 << QStringLiteral("G♭") << QStringLiteral("Fa♯");
        QTest::newRow("G♭ in solfège flats") << 3 << QStringLiteral("G♭") << QStringLiteral("Sol♭");
        QTest::newRow("F♯ in flats") << 1 << QStringLiteral("F♯") << QStringLiteral("G♭");
        QTest::newRow("Do in sharps") << 0 << QStringLiteral("Do") << QStringLiteral("C");
        QTest::newRow("Start stays") << 0 << QStringLiteral("Start") << QStringLiteral("Start");
        QTest::newRow("m3 stays") << 3 << QStringLiteral("m3") << QStringLiteral("m3");
    }

    void retitlesNoteNamesIntoTheNamingStyle()
    {
        QFETCH(int, displayMode);
        QFETCH(QString, layoutTitle);
        QFETCH(QString, expected);
        // Written into the settings defaults, which init resets before the next row.
        if (displayMode >= 0)
            settings.defaults().set(QStringLiteral("displayMode"), displayMode);

        AccidentalButton plain;
        ColoredButton colored;
        // The plain button and the ColoredButton, through the base pointer, must retitle the same
        // way.
        for (AccidentalButton* button : { &plain, static_cast<AccidentalButton*>(&colored) }) {
            button->setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
            button->setTitle(layoutTitle);
            // Retitling happens here, after the laid-out title was set, so the title is read and
            // renamed in that order.
            button->awakeFromNib();
            QCOMPARE(button->title(ControlState::normal), std::optional<QString>(expected));
            const AttributedString styled = *button->attributedTitle(ControlState::normal);
            QCOMPARE(styled.string(), expected);
            // Every sign in the renamed title is checked; for "Fa♯" that is only index 2.
            for (qsizetype sign : Accidentals::signPositions(expected))
                verifySign(styled, sign, 20 * 0.56, 20 * 0.44);
        }
    }

    void coloredButtonTakesItsModesLook_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QColor>("color");
        QTest::newRow("solvane") << 0 << QStringLiteral("button_solvane_bg") << QColor(49, 75, 17);
        QTest::newRow("intervals") << 1 << QStringLiteral("button_intervals_bg") << QColor(16, 47, 92);
        QTest::newRow("chords") << 2 << QStringLiteral("button_chords_bg") << QColor(72, 62, 15);
    }

    void coloredButtonTakesItsModesLook()
    {
        QFETCH(int, mode);
        QFETCH(QString, image);
        QFETCH(QColor, color);
        ColoredButton button;
        button.setTitleColor(QColor(Qt::white));
        button.setTitle(QStringLiteral("Start"));
        button.awakeFromNib();
        // The rows use raw values 0 to 2 only, each of which is expected to yield a mode.
        button.setTrainingMode(*TrainingMode::fromRawValue(mode));
        button.applyTrainingModeStyle();

        // The image must exist; otherwise two null images would compare equal and the next check
        // would pass for nothing.
        QVERIFY(!imageNamed(image).isNull());
        QCOMPARE(button.backgroundImage(ControlState::normal), imageNamed(image));
        for (const auto& run : button.attributedTitle(ControlState::normal)->runs())
            QCOMPARE(run.attributes.color, color);
        // The mode's look moves the title 7 points up.
        QCOMPARE(button.titleEdgeInsets(), QMarginsF(0, -7, 0, 0));

        // A new title keeps the mode's colour and signs.
        button.setTitle(QStringLiteral("A♭"));
        // Retitling after the mode is applied keeps the mode's colour on letters and signs, and
        // the sign font on the flat.
        const AttributedString retitled = *button.attributedTitle(ControlState::normal);
        QCOMPARE(retitled.attributesAt(0).color, color);
        QCOMPARE(retitled.attributesAt(1).color, color);
        QCOMPARE(retitled.attributesAt(1).font.family(), QStringLiteral("Meiryo-Bold"));
    }

    void recolouringLeavesAnUnstyledTitleAlone()
    {
        Button button;
        button.setTitle(QStringLiteral("Done"));
        button.setAttributedTitleColor(QColor(Qt::blue));
        // Recolouring a plain title creates no attributed title.
        QVERIFY(!button.attributedTitle(ControlState::normal));
    }
};

int main(int argc, char** argv)
{
    // The buttons are widgets, so a QApplication must exist before the test object runs.
    QApplication app(argc, argv);
    AccidentalStylingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AccidentalStylingTest.moc"
