// A name as long as the name field takes is shown whole wherever the program addresses the user (the
// onboarding's greeting, the summary's title), in the narrowest window the program allows: wrapped,
// broken inside a word too long for a line, and set smaller where the lines would not fit. Judged
// from what the X server shows: no line cut at the top or bottom, no letter cut at the sides.

#include "HangGuard.h"
#include "OnScreen.h"
#include "ScreenFixtures.h"

#include "controls/FittedLabel.h"
#include "onboarding_settings/OnboardingNameLabelViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "training/SummaryViewController.h"

#include <QLineEdit>

#include <cmath>

namespace {

// More than any name field takes, cut to length by typing it into the real field.
QString severalWords()
{
    return QStringLiteral("Maximiliane Wilhelmina Bartholomea Konstanze Friederike Augusta Leopoldine Theodora "
                          "Adelheid Charlotte Henriette Wilhelmine");
}

QString oneWord()
{
    return QString(QStringLiteral("Wolfeschlegelsteinhausenbergerdorffvoralternwarengewissenhaft")).repeated(3);
}

// The label's area as the X server shows it.
QImage shownArea(QLabel* label)
{
    settle();
    const QImage window = onScreen(*label->window());
    const double scale = window.devicePixelRatio();
    return window.copy(QRect(label->mapTo(label->window(), QPoint(0, 0)) * scale, label->size() * scale));
}

// The label's light letters: what its text brightens against the same place without the text.
QRect lettersIn(QLabel* label)
{
    const QString text = label->text();
    const QImage with = shownArea(label);
    label->setText(QString());
    const QImage without = shownArea(label);
    label->setText(text);
    QRect letters;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (qGray(with.pixel(x, y)) - qGray(without.pixel(x, y)) > 40)
                letters |= QRect(x, y, 1, 1);
        }
    }
    return letters;
}

// The whole text is there: its letters keep clear of every edge of the label, so none is cut, and
// they reach over at least as many lines as the text needs at the size it was set in.
void verifyShownWhole(FittedLabel* label)
{
    QVERIFY(label->isVisible());
    const QRect letters = lettersIn(label);
    QVERIFY2(!letters.isEmpty(), "no letters shown");
    const QRect inside = QRect(QPoint(0, 0), label->size()).adjusted(1, 1, -1, -1);
    QVERIFY2(inside.contains(letters),
        qPrintable(QStringLiteral("letters at %1,%2 %3x%4 in a label of %5x%6")
                       .arg(letters.x())
                       .arg(letters.y())
                       .arg(letters.width())
                       .arg(letters.height())
                       .arg(label->width())
                       .arg(label->height())));
    const QFontMetricsF metrics(label->fittedFont());
    const int lines = int(std::ceil(metrics.horizontalAdvance(label->text()) / label->width()));
    const double least = (lines - 1) * metrics.lineSpacing() + metrics.xHeight();
    QVERIFY2(letters.height() >= least,
        qPrintable(QStringLiteral("letters %1 px high, %2 lines need %3").arg(letters.height()).arg(lines).arg(least)));
}

}

class LongNamesOnScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The English lines of the summary, which address the user by name.
        qputenv("LC_ALL", "en");
    }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("several words") << severalWords();
        QTest::newRow("one long word") << oneWord();
    }

    void greetingShowsTheWholeName_data() { names_data(); }
    void greetingShowsTheWholeName()
    {
        QFETCH(QString, typed);
        OnboardingFixture onboarding;
        onboarding.window->resize(Window::minimumSize);
        QVERIFY(QTest::qWaitForWindowExposed(onboarding.window.get(), hangGuardMilliseconds));
        const QString name = onboarding.typeNameAndGoToGreeting(typed);
        QCOMPARE(name.size(), OnboardingNameViewController::maximumNameLength);
        QCOMPARE(onboarding.onboarding()->page(), 4);
        auto* page = onboarding.page<OnboardingNameLabelViewController>(4);
        FittedLabel* greeting = page->nameLabel();
        QCOMPARE(greeting->text(), QStringLiteral("Nice to meet you, %1!").arg(name));
        verifyShownWhole(greeting);
        // The message beneath keeps clear of the greeting and of the buttons.
        auto* message = page->view()->findChild<QLabel*>(QStringLiteral("messageLabel"));
        QVERIFY(message);
        QVERIFY(message->geometry().top() >= greeting->geometry().bottom());
        QVERIFY(page->view()->mapTo(onboarding.window.get(), message->geometry().bottomLeft()).y()
            < onboarding.next()->geometry().top());
    }

    void summaryTitleShowsTheWholeName_data() { names_data(); }
    void summaryTitleShowsTheWholeName()
    {
        QFETCH(QString, typed);
        const QString name = typed.left(OnboardingNameViewController::maximumNameLength);
        ConsolingSummaryFixture shown;
        QVERIFY(shown.present(name, Window::minimumSize));
        auto* title = qobject_cast<FittedLabel*>(shown.summary->titleLabel());
        QVERIFY(title);
        // Every consolation line names the user.
        QVERIFY2(title->text().contains(name), qPrintable(title->text()));
        verifyShownWhole(title);
    }
};

QTEST_MAIN(LongNamesOnScreenTest)
#include "LongNamesOnScreenTest.moc"
