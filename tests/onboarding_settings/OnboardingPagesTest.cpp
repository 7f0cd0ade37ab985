// The onboarding pages on their own terms: the name page's fields and Return key, the e-mail check
// on the way into the settings, the two lists and what they store, and the texts the onboarding
// localizes on the pages.

#include "ScreenFixtures.h"

#include "controls/AccidentalLabel.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/OnboardingStartViewController.h"
#include "onboarding_settings/OnboardingTableViewCell.h"
#include "onboarding_settings/OnboardingTableViewController.h"
#include "ui_kit/TableView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTranslator>

namespace {

// Taps the one row of a section; each choice sits in its own section, so rows are addressed as
// {section, 0}. A row that reaches above the visible band (offset to offset plus viewport height)
// or below it is scrolled to 8 points under the top edge first, since the cell is looked up only
// after that. A failed QVERIFY here returns from this helper alone; the test is still marked as
// failed.
void clickRow(TableView* table, int section)
{
    const QRectF rect = table->rectForRowAt({ section, 0 });
    if (rect.top() < table->contentOffset() || rect.bottom() > table->contentOffset() + table->viewport()->height())
        table->setContentOffset(rect.top() - 8);
    TableViewCell* cell = table->cellForRowAt({ section, 0 });
    QVERIFY(cell);
    OnboardingFixture::tap(table->viewport(), cell->geometry().center());
}

// Moves the onboarding to the page as the buttons would, without the input the pages wait for.
void goTo(OnboardingFixture& onboarding, int page)
{
    // Steps one page at a time and stops as soon as the target page is reached, so it never
    // overshoots. It lets 1.5 of fixture time pass after each step before checking the page again.
    while (onboarding.onboarding()->page() < page) {
        onboarding.onboarding()->advancePage();
        OnboardingFixture::advance(1.5);
    }
}

}

// Each slot builds its own fixture, so what one test stores is not read by another.
class OnboardingPagesTest final : public QObject {
    Q_OBJECT

private slots:
    // keyClicks types one character at a time, so each prefix reaches the field in turn.
    // "ada@example" is stored. Once ". org" has been typed in full the stored value is still
    // "ada@example", so neither "ada@example." nor any later prefix was kept.
    void malformedAddressIsNotStored()
    {
        OnboardingFixture onboarding;
        goTo(onboarding, 1);
        QLineEdit* email = onboarding.page<OnboardingNameViewController>(1)->emailField();
        UserDefaults& defaults = onboarding.settings.defaults();
        QTest::keyClicks(email, QStringLiteral("ada@example"));
        QCOMPARE(defaults.string(QStringLiteral("email")), QStringLiteral("ada@example"));
        // Typed on to something malformed: the last well-formed address stays.
        QTest::keyClicks(email, QStringLiteral(". org"));
        QCOMPARE(defaults.string(QStringLiteral("email")), QStringLiteral("ada@example"));
        email->clear();
        QTest::keyClicks(email, QStringLiteral("not an address"));
        QCOMPARE(defaults.string(QStringLiteral("email")), QStringLiteral("ada@example"));
        // The e-mail never moves the next button.
        QCOMPARE(View::alpha(onboarding.next()), 0.0);
    }

    // Calls the handler directly, without the page. A trailing newline and an inner space are each
    // enough to reject an address. After two rejections the key is absent rather than empty, and
    // the first well-formed value is stored as given.
    void malformedAddressAloneStoresNothing()
    {
        OnboardingFixture onboarding;
        onboarding.onboarding()->emailEntered(QStringLiteral("a@b.c\n"));
        onboarding.onboarding()->emailEntered(QStringLiteral("a b@c.d"));
        QVERIFY(!onboarding.settings.defaults().contains(QStringLiteral("email")));
        onboarding.onboarding()->emailEntered(QStringLiteral("a@b.c"));
        QCOMPARE(onboarding.settings.defaults().string(QStringLiteral("email")), QStringLiteral("a@b.c"));
    }

    void returnMovesFromNameToAddressToTheNextPage()
    {
        OnboardingFixture onboarding;
        goTo(onboarding, 1);
        auto* page = onboarding.page<OnboardingNameViewController>(1);
        // Return with nothing typed does nothing.
        QTest::keyClick(page->nameField(), Qt::Key_Return);
        QTest::keyClick(page->emailField(), Qt::Key_Return);
        OnboardingFixture::advance(1.5);
        QCOMPARE(onboarding.onboarding()->page(), 1);

        QTest::keyClicks(page->nameField(), QStringLiteral("Grace"));
        // Return in the name field does not leave the page, even with a name typed; only Return in
        // the e-mail field with a valid address goes on to page 2.
        QTest::keyClick(page->nameField(), Qt::Key_Return);
        OnboardingFixture::advance(1.5);
        QCOMPARE(onboarding.onboarding()->page(), 1);
        QTest::keyClicks(page->emailField(), QStringLiteral("grace@navy.mil"));
        QTest::keyClick(page->emailField(), Qt::Key_Return);
        OnboardingFixture::advance(1.5);
        QCOMPARE(onboarding.onboarding()->page(), 2);
        // The address is stored on the way to the next page.
        QCOMPARE(onboarding.settings.defaults().string(QStringLiteral("email")), QStringLiteral("grace@navy.mil"));
    }

    void pageWithoutDelegatesStoresNothing()
    {
        // A page built on its own outside the onboarding, shown with loadViewIfNeeded. After
        // typing and Return it has written neither "name" nor "email" into these settings.
        TemporarySettings settings;
        OnboardingNameViewController page;
        page.loadViewIfNeeded();
        QTest::keyClicks(page.nameField(), QStringLiteral("Ada"));
        QTest::keyClicks(page.emailField(), QStringLiteral("a@b.c"));
        QTest::keyClick(page.emailField(), Qt::Key_Return);
        QVERIFY(!settings.defaults().contains(QStringLiteral("name")));
        QVERIFY(!settings.defaults().contains(QStringLiteral("email")));
    }

    void instrumentListStoresTheLastChoice()
    {
        OnboardingFixture onboarding;
        goTo(onboarding, 2);
        auto* list = onboarding.page<OnboardingTableViewController>(2);
        // 31 instruments, with voice listed first as "Singer".
        QCOMPARE(list->rows().size(), 31);
        QCOMPARE(list->rows().first(), QStringLiteral("Singer"));
        QCOMPARE(list->rows().at(10), QStringLiteral("Bagpipes player"));
        QCOMPARE(View::alpha(onboarding.next()), 0.0);
        clickRow(list->tableView(), 1);
        // What is stored is the Instrument value, read back as a 64-bit integer, not the row
        // number; choosing any instrument shows the next button.
        QCOMPARE(onboarding.settings.defaults().integer(QStringLiteral("instrument")), qint64(Instrument::guitar));
        QCOMPARE(View::alpha(onboarding.next()), 1.0);
        clickRow(list->tableView(), 16);
        QCOMPARE(onboarding.settings.defaults().integer(QStringLiteral("instrument")), qint64(Instrument::bagpipes));
        // Choosing section 16 after section 1 leaves exactly one selected row, so the list takes a
        // single choice.
        QCOMPARE(list->tableView()->indexPathsForSelectedRows().size(), std::size_t(1));
        // The chosen card shows the choice in its colours.
        auto* cell = qobject_cast<OnboardingTableViewCell*>(list->tableView()->cellForRowAt({ 16, 0 }));
        QVERIFY(cell && cell->isSelected());
        // Lets 0.3 pass so the selected colours have been applied before the text colour is read.
        OnboardingFixture::advance(0.3);
        QCOMPARE(cell->label()->textColor(), OnboardingTableViewCell::selectedTextColor);
        // Scrolls back to the top so that section 1 has a cell again; the deselected card shows
        // white text.
        list->tableView()->setContentOffset(0);
        auto* first = qobject_cast<OnboardingTableViewCell*>(list->tableView()->cellForRowAt({ 1, 0 }));
        QVERIFY(first && !first->isSelected());
        QCOMPARE(first->label()->textColor(), QColor(Qt::white));
    }

    // Voice gets the "Sing" wording. Trumpet, no stored instrument, and an out-of-range value like
    // 99 all fall back to "Play".
    void goalsFollowTheInstrument_data()
    {
        QTest::addColumn<QVariant>("instrument");
        QTest::addColumn<QString>("third");
        QTest::newRow("singer") << QVariant(int(Instrument::voice)) << QStringLiteral("Sing more in-tune");
        QTest::newRow("trumpet") << QVariant(int(Instrument::trumpet)) << QStringLiteral("Play more in-tune");
        QTest::newRow("none") << QVariant() << QStringLiteral("Play more in-tune");
        QTest::newRow("out of range") << QVariant(99) << QStringLiteral("Play more in-tune");
    }
    void goalsFollowTheInstrument()
    {
        QFETCH(QVariant, instrument);
        QFETCH(QString, third);
        OnboardingFixture onboarding;
        // An invalid QVariant stands for "never chosen", so the key is left unset rather than
        // stored as empty.
        if (instrument.isValid())
            onboarding.settings.defaults().set(QStringLiteral("instrument"), instrument);
        goTo(onboarding, 3);
        auto* goals = onboarding.page<OnboardingTableViewController>(3);
        QCOMPARE(goals->rows(),
            QStringList({ QStringLiteral("Learn solvane"), QStringLiteral("Improve my aural skills"), third,
                QStringLiteral("Log practice sessions"), QStringLiteral("Be a better musician") }));
        // The third goal is section 2; its cell must show the same text as rows().
        auto* cell = qobject_cast<OnboardingTableViewCell*>(goals->tableView()->cellForRowAt({ 2, 0 }));
        QVERIFY(cell);
        QCOMPARE(cell->label()->text(), third);
    }

    void goalsKeepTheLastSelection()
    {
        OnboardingFixture onboarding;
        goTo(onboarding, 3);
        TableView* table = onboarding.page<OnboardingTableViewController>(3)->tableView();
        UserDefaults& defaults = onboarding.settings.defaults();
        // Taps section 4 and then section 0; the stored array holds them in that tap order.
        clickRow(table, 4);
        clickRow(table, 0);
        QCOMPARE(defaults.array(QStringLiteral("goals")),
            QVariantList({ QStringLiteral("Be a better musician"), QStringLiteral("Learn solvane") }));
        QCOMPARE(View::alpha(onboarding.next()), 1.0);
        // Deselecting leaves the stored goals as they were; the last one takes the next button away.
        clickRow(table, 4);
        // Deselecting does not shrink the stored array. The next button stays while any goal is
        // still selected and goes away only when none is.
        QCOMPARE(defaults.array(QStringLiteral("goals")).size(), 2);
        QCOMPARE(View::alpha(onboarding.next()), 1.0);
        clickRow(table, 0);
        QCOMPARE(defaults.array(QStringLiteral("goals")).size(), 2);
        QCOMPARE(View::alpha(onboarding.next()), 0.0);
    }

    void pageTextsAreLocalizedByTheOnboarding()
    {
        // A translation of one page text, as a translation file would give it.
        class OneText final : public QTranslator {
        public:
            // An empty return tells Qt to fall back to the source text, so every other string
            // stays in English.
            QString translate(const char* context, const char* source, const char*, int) const override
            {
                if (QLatin1String(context) == QLatin1String("velk") && QLatin1String(source) == "Welcome to Velk")
                    return QStringLiteral("Willkommen bei Velk");
                return {};
            }
            // isEmpty returns false so that Qt consults this translator.
            bool isEmpty() const override { return false; }
        } german;
        // The translator is installed only while the fixture is built. The title is still
        // translated after it is removed, so the text is set during construction.
        QCoreApplication::installTranslator(&german);
        OnboardingFixture onboarding;
        QCoreApplication::removeTranslator(&german);
        auto* start = onboarding.page<OnboardingStartViewController>(0);
        auto* title = start->view()->findChild<QLabel*>(QStringLiteral("titleLabel"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Willkommen bei Velk"));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(OnboardingPagesTest)
#include "OnboardingPagesTest.moc"
