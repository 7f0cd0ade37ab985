/*
 * Checks that spellOut gives lower-case words for a number in QLocale's default locale, and that
 * spellOutCapitalized raises the first letter of each word, hyphenated parts included. init sets
 * US English before each test, and cleanupTestCase puts back the system locale after the last.
 */
#include "platform/NumberSpellOut.h"

#include <QLocale>
#include <QTest>

class NumberSpellOutTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void englishWords_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("capitalized");
        QTest::newRow("1") << 1 << "one"
                           << "One";
        QTest::newRow("21") << 21 << "twenty-one"
                            << "Twenty-One";
        QTest::newRow("25") << 25 << "twenty-five"
                            << "Twenty-Five";
        QTest::newRow("99") << 99 << "ninety-nine"
                            << "Ninety-Nine";
        QTest::newRow("123: several words") << 123 << "one hundred twenty-three"
                                            << "One Hundred Twenty-Three";
    }
    void englishWords()
    {
        QFETCH(int, number);
        QFETCH(QString, words);
        QFETCH(QString, capitalized);
        QCOMPARE(spellOut(number), words);
        QCOMPARE(spellOutCapitalized(number), capitalized);
        // Used as the %@ argument of a title, the capitalized form goes in unchanged after "Day ".
        QCOMPARE(QStringLiteral("Day %@").replace(QStringLiteral("%@"), spellOutCapitalized(number)),
            QStringLiteral("Day ") + capitalized);
    }

    // The words follow the current locale, also after it changes.
    void wordsFollowTheCurrentLocale()
    {
        // Switching to French and back within one test shows that each call follows the default
        // locale set just before it.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(spellOut(25), QStringLiteral("vingt-cinq"));
        QCOMPARE(spellOutCapitalized(25), QStringLiteral("Vingt-Cinq"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(spellOut(25), QStringLiteral("twenty-five"));
    }
};

QTEST_GUILESS_MAIN(NumberSpellOutTest)
#include "NumberSpellOutTest.moc"
