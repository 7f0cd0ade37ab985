/*
 * Table-driven test of EmailAddress::isWellFormed: each row gives a text and whether the whole of
 * it is accepted as exactly one address.
 */
#include "onboarding_settings/EmailAddress.h"

#include <QTest>

// The check every e-mail address passes before it is stored or written to.
class EmailAddressTest final : public QObject {
    Q_OBJECT

private slots:
    void wholeTextMustBeOneAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wellFormed");
        // A domain of a single label, with no dot, is accepted.
        QTest::newRow("local part, at, one-label domain") << QStringLiteral("a@b") << true;
        QTest::newRow("usual address") << QStringLiteral("ada.lovelace+velk@example.org") << true;
        QTest::newRow("upper case") << QStringLiteral("ADA@EXAMPLE.ORG") << true;
        QTest::newRow("symbols of the local part") << QStringLiteral("o'neil!#$%&*/=?^_`{|}~-@x.io") << true;
        QTest::newRow("hyphen inside a label") << QStringLiteral("a@my-host.example") << true;
        // A 63-character label passes and a 64-character one is refused, so the label length limit
        // sits exactly at 63.
        QTest::newRow("63-character label")
            << QStringLiteral("a@") + QString(63, u'x') + QStringLiteral(".com") << true;
        QTest::newRow("64-character label")
            << QStringLiteral("a@") + QString(64, u'x') + QStringLiteral(".com") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("domain ends in a dot") << QStringLiteral("a@b.") << false;
        QTest::newRow("space in the local part") << QStringLiteral("a b@c.d") << false;
        QTest::newRow("no at sign") << QStringLiteral("ab.c") << false;
        QTest::newRow("two at signs") << QStringLiteral("a@b@c") << false;
        QTest::newRow("label starts with a hyphen") << QStringLiteral("a@-b.c") << false;
        // A trailing line feed or carriage return, a second address on a new line, and a CRLF
        // followed by another header line are all refused, so a match must span the whole text and
        // not stop at a line end.
        QTest::newRow("followed by a line feed") << QStringLiteral("a@b.c\n") << false;
        QTest::newRow("line feed inside") << QStringLiteral("a@b.c\nx@y.z") << false;
        QTest::newRow("carriage return at the end") << QStringLiteral("a@b.c\r") << false;
        QTest::newRow("leading space") << QStringLiteral(" a@b.c") << false;
        QTest::newRow("header after the address") << QStringLiteral("a@b.c\r\nBcc: x@y.z") << false;
        // An umlaut in the domain is refused, so only ASCII domains pass.
        QTest::newRow("non-ASCII domain") << QStringLiteral("a@bücher.de") << false;
    }
    void wholeTextMustBeOneAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, wellFormed);
        QCOMPARE(EmailAddress::isWellFormed(text), wellFormed);
    }
};

QTEST_GUILESS_MAIN(EmailAddressTest)
#include "EmailAddressTest.moc"
