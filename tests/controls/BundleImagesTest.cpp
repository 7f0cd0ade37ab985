/*
 * Checks that every image the screens ask for by name is in the image list and in the app bundle
 * at both 1x and 2x. listedImages reads the list file whose path is the VELK_IMAGE_LIST macro, and
 * themeCount counts the theme names in it. imagesTheScreensName builds names the way the screens
 * do: one per theme, six per training mode, a fixed set, and the key images in four naming styles.
 * The data-driven test then runs once for each distinct name from both sources.
 */
#include "platform/Bundle.h"
#include "model/Note.h"
#include "model/TrainingMode.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextStream>

namespace {

// The names in the image list of the sources, in order.
QStringList listedImages()
{
    QFile file(QStringLiteral(VELK_IMAGE_LIST));
    // If the list cannot be opened, the result is empty: themeCount is then 0, and every named
    // image fails everyNamedImageIsListed.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList names;
    QTextStream in(&file);
    // The list is read as UTF-8 so that names holding ♯ or ♭ compare equal to the QString literals
    // built below.
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        // Trimming drops trailing spaces and carriage returns, which would otherwise break the
        // exact contains() checks.
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names << line;
    }
    return names;
}

int themeCount()
{
    // The anchored pattern matches whole names such as theme0 or theme12 but not theme_dark. It is
    // static, so it is compiled only once.
    static const QRegularExpression theme(QStringLiteral("^theme\\d+$"));
    // This counts theme names rather than taking the highest index. Gaps in the numbering
    // therefore show up in oneThemePerPickerButton, which asks for theme0 up to theme(count-1).
    return int(listedImages().filter(theme).size());
}

// Every image the screens look up by name, formed the way the screens form them.
QStringList imagesTheScreensName()
{
    QStringList names;
    for (int i = 0; i < themeCount(); ++i)
        names << QStringLiteral("theme%1").arg(i);
    for (TrainingMode mode : TrainingMode::all()) {
        // Each mode adds six names: the button image plain and with _compressed, progressbar_ plus
        // the asset key, the learn_ and stats_ images, and star_ plus the asset key.
        names << mode.imageName(QStringLiteral("button_")) << mode.imageName(QStringLiteral("button_")) + "_compressed"
              << QStringLiteral("progressbar_") + mode.assetKey() << mode.imageName(QStringLiteral("learn_"))
              << mode.imageName(QStringLiteral("stats_")) << QStringLiteral("star_") + mode.assetKey();
    }
    names << "button_unselectable_bg_compressed"
          << "star_tiny"
          << "forward_arrow"
          << "lock"
          << "correct_green"
          << "incorrect_red"
          << "onboarding_cell_selected"
          << "onboarding_cell_unselected"
          << "confetti"
          << "triangle"
          << "star"
          << "diamond";
    QStringList keys;
    // Each note gives its name in all four display modes. Spellings shared between modes (C in
    // both sharps and flats) are collapsed by removeDuplicates below. The bare image uses the flat
    // name and goes straight into names.
    for (Note note : Note::all()) {
        for (DisplayMode style :
            { DisplayMode::sharps, DisplayMode::flats, DisplayMode::solfegeSharps, DisplayMode::solfegeFlats })
            keys << QStringLiteral("keyboard_keys_") + note.name(style);
        names << QStringLiteral("keyboard_keys_") + note.flatName() + QStringLiteral("_bare");
    }
    keys.removeDuplicates();
    // Only keys is made unique; names may still repeat, which the seen set in
    // imagesExistAtBothScales_data handles.
    return names + keys;
}

}

// Every image of the screens is in the bundle at 1x and 2x.
class BundleImagesTest final : public QObject {
    Q_OBJECT

private slots:
    void oneThemePerPickerButton()
    {
        // The settings screen tints its switches for themes up to index 10.
        QVERIFY(themeCount() >= 11);
        for (int i = 0; i < themeCount(); ++i)
            QVERIFY(listedImages().contains(QStringLiteral("theme%1").arg(i)));
    }

    void keyImagesCoverTheFourNamingStyles()
    {
        const QStringList names = imagesTheScreensName().filter(QStringLiteral("keyboard_keys_"));
        // 46 is 34 styled names after duplicates are removed, plus 12 bare names, one per note.
        QCOMPARE(names.size(), 34 + 12);
        // Sol♭ can only come from the solfège-flats style, and G♭_bare shows that bare names use
        // the flat spelling.
        QVERIFY(names.contains(QStringLiteral("keyboard_keys_Sol♭")));
        QVERIFY(names.contains(QStringLiteral("keyboard_keys_G♭_bare")));
    }

    void everyNamedImageIsListed()
    {
        const QStringList listed = listedImages();
        for (const QString& name : imagesTheScreensName())
            QVERIFY2(listed.contains(name), qPrintable(name));
    }

    void imagesExistAtBothScales_data()
    {
        QTest::addColumn<QString>("name");
        QSet<QString> seen;
        // Screen names come first, then listed ones. Listed images that no screen names are
        // checked too.
        for (const QString& name : imagesTheScreensName() + listedImages()) {
            // The seen set keeps the first occurrence, so QTest never gets two rows with the same
            // tag.
            if (!seen.contains(name)) {
                seen.insert(name);
                // The row tag is the image name, so a failure says which image is at fault.
                QTest::newRow(qPrintable(name)) << name;
            }
        }
    }

    void imagesExistAtBothScales()
    {
        QFETCH(QString, name);
        const std::optional<QString> plain = Bundle::main().path(name, QStringLiteral("png"));
        const std::optional<QString> sharp = Bundle::main().path(name + QStringLiteral("@2x"), QStringLiteral("png"));
        // An empty optional means the bundle has no such png, and the test stops here.
        QVERIFY(plain);
        QVERIFY(sharp);
        const QImage one(*plain);
        const QImage two(*sharp);
        QVERIFY(!one.isNull());
        QVERIFY(!two.isNull());
        // For example, a 20x10 image needs a 40x20 @2x version.
        QCOMPARE(two.size(), one.size() * 2);
        bool drawn = false;
        // Rows are scanned until the first pixel with alpha above zero. Only the 1x image is
        // scanned, and a fully transparent one fails.
        for (int y = 0; y < one.height() && !drawn; ++y) {
            for (int x = 0; x < one.width() && !drawn; ++x)
                drawn = qAlpha(one.pixel(x, y)) > 0;
        }
        QVERIFY2(drawn, "the image is not empty");
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    BundleImagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BundleImagesTest.moc"
