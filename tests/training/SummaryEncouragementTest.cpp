/*
 * Checks the English praise and consolation texts for each index with and without a name, then
 * which locale environment variables make the provider pick those texts over a single plain line.
 * The three variables are saved once before all tests, unset before each test and written back at
 * the end, so each row starts with no locale set. The settings are reset before each test, so a
 * name stored by one test never reaches the next.
 */
#include "training/EncouragementProvider.h"

#include "TemporarySettings.h"

#include <QSet>
#include <QTest>

namespace {

// The order is shared: index i pairs with saved_[i] and with values[i] in localeChoosesTheTexts,
// and the rows show LC_ALL winning over LANG and LC_MESSAGES winning over LANG.
const char* const localeVariables[] = { "LC_ALL", "LC_MESSAGES", "LANG" };

}

// The praise and consolation lines of the summary: the texts, the name in them, and the locale
// that chooses between the playful English texts and the translated line.
class SummaryEncouragementTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One entry per variable, in localeVariables order; an unset variable is saved as an empty
        // array.
        for (const char* variable : localeVariables)
            saved_.append(qgetenv(variable));
    }

    void init()
    {
        // Drops the name stored by localeChoosesTheTexts;
        // withoutAStoredNameTheTextsLeaveTheAddressOut depends on no name being stored.
        settings_.reset();
        // Only the variables a row sets then decide the locale; the "nothing set" row depends on
        // this.
        for (const char* variable : localeVariables)
            qunsetenv(variable);
    }

    void cleanupTestCase()
    {
        // Three is the number of entries in localeVariables, and saved_ holds them in the same
        // order.
        for (int i = 0; i < 3; ++i)
            qputenv(localeVariables[i], saved_[i]);
    }

    // A name of only spaces counts as no name ("0 blank name"), and indices without "named" rows
    // give the same text whatever name is passed.
    void praiseTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 named") << 0 << "Ana"
                                 << "Nice job, Ana!";
        QTest::newRow("0 no name") << 0 << ""
                                   << "Nice job!";
        QTest::newRow("0 blank name") << 0 << "  "
                                      << "Nice job!";
        QTest::newRow("1") << 1 << "Ana"
                           << "You're pitch perfect!";
        QTest::newRow("2 named") << 2 << "Ana"
                                 << "You're killing it, Ana!";
        QTest::newRow("2 no name") << 2 << ""
                                   << "You're killing it!";
        QTest::newRow("3") << 3 << "Ana"
                           << "You're an aural aficionado!";
        QTest::newRow("4") << 4 << "Ana"
                           << "You're a natural!";
        QTest::newRow("5") << 5 << "Ana"
                           << "You're a wiz!";
        QTest::newRow("6") << 6 << "Ana"
                           << "Vardolin would be jealous.";
        QTest::newRow("7") << 7 << "Ana"
                           << "Better than sax!";
        QTest::newRow("8") << 8 << "Ana"
                           << "Guac `n roll.";
        QTest::newRow("9") << 9 << ""
                           << "Too hot to Tellick.";
    }

    void praiseTexts()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QTEST(EncouragementProvider::englishPraise(index, name), "text");
    }

    void consolationTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 named") << 0 << "Ana"
                                 << "Keep trying, Ana!";
        QTest::newRow("0 no name") << 0 << ""
                                   << "Keep trying!";
        QTest::newRow("1") << 1 << "Ana"
                           << "You got this next time, Ana!";
        QTest::newRow("2") << 2 << "Ana"
                           << "Practice makes perfect, Ana!";
        QTest::newRow("3") << 3 << "Ana"
                           << "Keep practicing, Ana!";
        QTest::newRow("4") << 4 << "Ana"
                           << "Keep going, Ana!";
        QTest::newRow("5") << 5 << "Ana"
                           << "Don't give up, Ana!";
        QTest::newRow("6 no name") << 6 << ""
                                   << "Don't fret!";
    }

    void consolationTexts()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QTEST(EncouragementProvider::englishConsolation(index, name), "text");
    }

    // Only the identifier "en" itself chooses the playful texts: English with a region does not,
    // although it is the same language.
    void localeChoosesTheTexts_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("playful");
        QTest::newRow("LANG en") << QByteArray() << QByteArray() << QByteArray("en") << true;
        QTest::newRow("LANG en.UTF-8") << QByteArray() << QByteArray() << QByteArray("en.UTF-8") << true;
        // The encoding suffix does not matter ("en.UTF-8" is playful) but a region does, so
        // "en_US.UTF-8" gets the plain line.
        QTest::newRow("LANG en_US.UTF-8") << QByteArray() << QByteArray() << QByteArray("en_US.UTF-8") << false;
        QTest::newRow("LANG en_GB") << QByteArray() << QByteArray() << QByteArray("en_GB") << false;
        QTest::newRow("LANG de_DE") << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8") << false;
        QTest::newRow("LC_ALL en over LANG de") << QByteArray("en") << QByteArray() << QByteArray("de_DE") << true;
        QTest::newRow("LC_ALL de over LANG en") << QByteArray("de_DE") << QByteArray() << QByteArray("en") << false;
        QTest::newRow("LC_MESSAGES en over LANG fr") << QByteArray() << QByteArray("en") << QByteArray("fr_FR") << true;
        // The "C" locale and an empty environment both get the plain line.
        QTest::newRow("C") << QByteArray() << QByteArray() << QByteArray("C") << false;
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false;
    }

    void localeChoosesTheTexts()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(bool, playful);
        // An empty value leaves its variable unset, since init already removed all three.
        const QByteArray values[] = { lcAll, lcMessages, lang };
        for (int i = 0; i < 3; ++i) {
            if (!values[i].isEmpty())
                qputenv(localeVariables[i], values[i]);
        }
        // The expected playful sets below are built with "Ana", so the stored name has to match.
        settings_.defaults().set("name", "Ana");

        QSet<QString> praises;
        QSet<QString> consolations;
        // The set comparison relies on 400 calls drawing each text at least once, and on no other
        // text ever appearing.
        for (int i = 0; i < 400; ++i) {
            praises.insert(EncouragementProvider::praise());
            consolations.insert(EncouragementProvider::consolation());
        }
        if (!playful) {
            // Outside "en", every call gives one fixed line without the stored name.
            QCOMPARE(praises, QSet<QString> { "Great job!" });
            QCOMPARE(consolations, QSet<QString> { "Don't give up!" });
            return;
        }
        // Every text turns up, each with the stored name.
        QSet<QString> allPraises;
        for (int i = 0; i < EncouragementProvider::praiseCount; ++i)
            allPraises.insert(EncouragementProvider::englishPraise(i, "Ana"));
        QSet<QString> allConsolations;
        for (int i = 0; i < EncouragementProvider::consolationCount; ++i)
            allConsolations.insert(EncouragementProvider::englishConsolation(i, "Ana"));
        QCOMPARE(praises, allPraises);
        QCOMPARE(consolations, allConsolations);
    }

    // With LANG "en" and no stored name, a text built in its named form would show as e.g. "Nice
    // job, !"; the check looks for that gap.
    void withoutAStoredNameTheTextsLeaveTheAddressOut()
    {
        qputenv("LANG", "en");
        for (int i = 0; i < 100; ++i) {
            QVERIFY(!EncouragementProvider::praise().contains(", !"));
            QVERIFY(!EncouragementProvider::consolation().contains(", !"));
        }
    }

private:
    // One instance serves every test function; init resets it.
    TemporarySettings settings_;
    QList<QByteArray> saved_;
};

QTEST_MAIN(SummaryEncouragementTest)
#include "SummaryEncouragementTest.moc"
