// A name the user typed is shown as written, whatever it holds: the onboarding's greeting and the
// summary's title draw it as text, never as markup that changes the layout or loads a file. Judged
// from what the X server shows.

#include "HangGuard.h"
#include "ScreenFixtures.h"

#include "TemporarySettings.h"
#include "controls/FittedLabel.h"
#include "controls/TextShadow.h"
#include "onboarding_settings/OnboardingNameLabelViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "training/SummaryViewController.h"
#include "ui_kit/ViewLayer.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// The label as the X server shows it.
QImage shown(QLabel* label)
{
    label->repaint();
    QCoreApplication::processEvents();
    QWindow* window = label->window()->windowHandle();
    const QImage whole = window->screen()->grabWindow(window->winId()).toImage();
    const double scale = whole.devicePixelRatio();
    const QRect rect(label->mapTo(label->window(), QPoint(0, 0)) * scale, label->size() * scale);
    return whole.copy(rect);
}

// The label's text drawn as plain text by a twin of its kind in its place: what the user must see.
QImage shownAsText(QLabel* label)
{
    QLabel* twin = qobject_cast<FittedLabel*>(label) ? new FittedLabel(label->parentWidget())
                                                     : new QLabel(label->parentWidget());
    twin->setTextFormat(Qt::PlainText);
    twin->setFont(label->font());
    twin->setStyleSheet(label->styleSheet());
    twin->setPalette(label->palette());
    twin->setAlignment(label->alignment());
    twin->setWordWrap(label->wordWrap());
    twin->setGeometry(label->geometry());
    twin->setText(label->text());
    // With the rim and shadow the label's letters cast, if any.
    if (const ViewLayer* layer = ViewLayer::find(label); layer && layer->shadowOpacity() > 0)
        addTextShadow(twin);
    label->hide();
    twin->show();
    const QImage image = shown(twin);
    delete twin;
    label->show();
    return image;
}

// Whether two pictures of the same place show the same: the blurred background behind the summary
// may differ by a few levels from one grab to the next, a letter drawn elsewhere by far more.
bool lookAlike(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24
                || std::abs(qBlue(p) - qBlue(q)) > 24)
                return false;
        }
    }
    return true;
}

}

class PlainTextNamesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // A picture that markup could pull in.
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder_.filePath(QStringLiteral("red.png"))));
        // The English lines of the summary, which address the user by name.
        qputenv("LC_ALL", "en");
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a larger font") << QStringLiteral("<font size=40>Ada");
        QTest::newRow("bold") << QStringLiteral("<b>Ada</b>");
        QTest::newRow("a local picture")
            << QStringLiteral("<img src=\"%1\">Ada").arg(folder_.filePath(QStringLiteral("red.png")));
        QTest::newRow("a line break") << QStringLiteral("Ada<br>Lovelace");
        QTest::newRow("a coloured span") << QStringLiteral("<span style=\"color:#ff0000\">Ada</span>");
    }

    void greetingShowsTheNameAsTyped_data() { names_data(); }
    void greetingShowsTheNameAsTyped()
    {
        QFETCH(QString, name);
        OnboardingFixture onboarding;
        QVERIFY(QTest::qWaitForWindowExposed(onboarding.window.get(), hangGuardMilliseconds));
        onboarding.typeNameAndGoToGreeting(name);
        QCOMPARE(onboarding.onboarding()->page(), 4);
        QLabel* greeting = onboarding.page<OnboardingNameLabelViewController>(4)->nameLabel();
        QCOMPARE(greeting->text(), QStringLiteral("Nice to meet you, %1!").arg(name));
        QVERIFY(lookAlike(shown(greeting), shownAsText(greeting)));
    }

    void summaryTitleShowsTheNameAsTyped_data() { names_data(); }
    void summaryTitleShowsTheNameAsTyped()
    {
        QFETCH(QString, name);
        ConsolingSummaryFixture summary;
        QVERIFY(summary.present(name));
        QLabel* title = summary.summary->titleLabel();
        // Every consolation line names the user.
        QVERIFY2(title->text().contains(name), qPrintable(title->text()));
        QVERIFY(lookAlike(shown(title), shownAsText(title)));
    }

private:
    QTemporaryDir folder_;
};

QTEST_MAIN(PlainTextNamesTest)
#include "PlainTextNamesTest.moc"
