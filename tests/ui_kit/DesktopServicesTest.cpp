/*
 * Checks DesktopServices while it only records: haptics, review requests, opened, refused and
 * unopened links and composed mails land in recorded() instead of reaching the desktop.
 * initTestCase points the XDG data and config variables at a private temporary folder, and init
 * resets the recording and the testing overrides before each test. Some cases build a home folder
 * with a desktop file and a mimeapps.list to check how a browser or mail program is found. Others
 * build a mailto link from a MailDraft and read it back with readMailto.
 */
#include "ui_kit/DesktopServices.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads a mailto: link back the way a mail program does: recipients from the path, fields from
// the query, every part percent-decoded as UTF-8 and CR LF read as a line feed.
MailDraft readMailto(const QUrl& url)
{
    // Works on the encoded bytes, so a '&', '=' or ',' inside the text, which the link must carry
    // percent-encoded, is not taken for a delimiter.
    const QByteArray link = url.toEncoded();
    // Drops the scheme prefix; mailtoTextRoundTrips checks the scheme before this is called.
    const QByteArray rest = link.mid(QByteArray("mailto:").size());
    const auto question = rest.indexOf('?');
    const QByteArray to = question < 0 ? rest : rest.left(question);
    const QByteArray query = question < 0 ? QByteArray() : rest.mid(question + 1);
    MailDraft draft;
    // Empty pieces are skipped, so a link with no recipients yields an empty list.
    for (const QByteArray& recipient : to.split(','))
        if (!recipient.isEmpty())
            draft.recipients << QUrl::fromPercentEncoding(recipient);
    for (const QByteArray& field : query.split('&')) {
        const auto equals = field.indexOf('=');
        // Turns CR LF back into a line feed, so "a%0D%0Ab" reads as "a\nb"; a lone CR is kept.
        const QString value = QUrl::fromPercentEncoding(field.mid(equals + 1)).replace(QStringLiteral("\r\n"), "\n");
        if (field.left(equals) == "subject")
            draft.subject = value;
        else if (field.left(equals) == "body")
            draft.body = value;
    }
    return draft;
}

// Creates the parent folders first, because the temporary home starts empty. A failed QVERIFY
// leaves only this helper, but the test is still marked failed.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

}

class DesktopServicesTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any test function.
    void initTestCase()
    {
        // Without a display of its own nothing reaches the desktop, even before a test asks.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        // The offscreen platform already puts the services in recording-only mode before any test
        // sets it.
        QVERIFY(DesktopServices::isRecordingOnly());
        // Nothing of the machine's own set-up may answer the mail-program question.
        QVERIFY(xdg_.isValid());
        // Each variable names a folder under xdg_ that is never created, so no system applications
        // or associations are seen.
        for (const char* variable : { "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS" })
            qputenv(variable, xdg_.filePath(QString::fromLatin1(variable)).toUtf8());
    }

    void init()
    {
        // Before each test: record only, let canSendMail look at the desktop set-up, let links
        // open, and empty the recording.
        DesktopServices::setRecordingOnly(true);
        DesktopServices::setCanSendMailForTesting(std::nullopt);
        // Links count as openable by default, so the scheme rows do not depend on a browser being
        // installed.
        DesktopServices::setCanOpenLinksForTesting(true);
        DesktopServices::recorded() = {};
    }

    void hapticsAndReviewRequestsAreRecorded()
    {
        DesktopServices::haptic(Haptic::lightImpact);
        DesktopServices::haptic(Haptic::success);
        DesktopServices::haptic(Haptic::error);
        DesktopServices::requestReview();
        DesktopServices::requestReview();
        // Haptics are recorded in the order they were asked for.
        QCOMPARE(DesktopServices::recorded().haptics,
            (std::vector<Haptic> { Haptic::lightImpact, Haptic::success, Haptic::error }));
        QCOMPARE(DesktopServices::recorded().reviewRequests, 2);
    }

    void onlyHttpsLinksAreOpened_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");
        // The scheme is compared case-insensitively. A link opens only when it is https and has a
        // host.
        QTest::newRow("https") << QUrl("https://example.org/apps?id=1") << true;
        QTest::newRow("HTTPS in capitals") << QUrl("HTTPS://example.org/") << true;
        QTest::newRow("http") << QUrl("http://example.org/") << false;
        QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QUrl("javascript:alert(1)") << false;
        QTest::newRow("mailto") << QUrl("mailto:someone@example.org") << false;
        QTest::newRow("https without a host") << QUrl("https:///path") << false;
        QTest::newRow("empty") << QUrl() << false;
    }
    void onlyHttpsLinksAreOpened()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        // Every link lands in exactly one of the two lists, matching the returned value.
        QCOMPARE(DesktopServices::openLink(url), opened);
        const auto& record = DesktopServices::recorded();
        QCOMPARE(record.openedLinks, opened ? std::vector<QUrl> { url } : std::vector<QUrl> {});
        QCOMPARE(record.refusedLinks, opened ? std::vector<QUrl> {} : std::vector<QUrl> { url });
    }

    void aLinkWithoutABrowserIsNotOpened()
    {
        // With no browser, an https link is not refused for its scheme; it is recorded as unopened
        // instead.
        DesktopServices::setCanOpenLinksForTesting(false);
        const QUrl url(QStringLiteral("https://example.org/"));
        QVERIFY(!DesktopServices::openLink(url));
        const auto& record = DesktopServices::recorded();
        QVERIFY(record.openedLinks.empty());
        QVERIFY(record.refusedLinks.empty());
        QCOMPARE(record.unopenedLinks, std::vector<QUrl> { url });
    }

    // Which desktop files make a browser for https: links, in the user's applications folder.
    void browserIsFoundInTheDesktopSetUp_data()
    {
        QTest::addColumn<QByteArray>("desktopFile");
        QTest::addColumn<QByteArray>("mimeapps");
        QTest::addColumn<bool>("canOpen");
        const QByteArray declares = "[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\n"
                                    "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n";
        const QByteArray plain = "[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\n";
        const QByteArray mailOnly = plain + "MimeType=x-scheme-handler/mailto;\n";
        QTest::newRow("nothing installed") << QByteArray() << QByteArray() << false;
        QTest::newRow("an application declares https") << declares << QByteArray() << true;
        // A plain desktop file with no MimeType still counts once mimeapps.list associates it with
        // https.
        QTest::newRow("associated in mimeapps.list")
            << plain << QByteArray("[Added Associations]\nx-scheme-handler/https=browser.desktop;\n") << true;
        QTest::newRow("a mail program only") << mailOnly << QByteArray() << false;
        // A TryExec naming a program that cannot be found removes the entry.
        QTest::newRow("its program is missing") << declares + "TryExec=velk-no-such-browser\n" << QByteArray() << false;
    }
    void browserIsFoundInTheDesktopSetUp()
    {
        QFETCH(QByteArray, desktopFile);
        QFETCH(QByteArray, mimeapps);
        QFETCH(bool, canOpen);
        // Clears the override so the desktop files written below decide.
        DesktopServices::setCanOpenLinksForTesting(std::nullopt);
        QTemporaryDir home;
        // Each row gets its own home and overrides what initTestCase set; the data and config dirs
        // still point at folders that do not exist.
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        if (!desktopFile.isEmpty())
            writeFile(home.filePath("data/applications/browser.desktop"), desktopFile);
        if (!mimeapps.isEmpty())
            writeFile(home.filePath("config/mimeapps.list"), mimeapps);
        QCOMPARE(DesktopServices::canOpenLinks(), canOpen);
        const QUrl url(QStringLiteral("https://example.org/"));
        // openLink agrees with canOpenLinks in every row.
        QCOMPARE(DesktopServices::openLink(url), canOpen);
    }

    void mailtoTextRoundTrips_data()
    {
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("spaces and ampersands") << QStringList { "support@example.org" } << "Questions & answers"
                                               << "Rock & roll = fun?";
        QTest::newRow("line feeds") << QStringList { "support@example.org" } << "Feedback"
                                    << "First line\nSecond line\n\nAfter a blank line\n";
        QTest::newRow("non-ASCII letters") << QStringList { "support@example.org" } << "Übung für Gehörbildung"
                                           << "Ça marche très bien. 音楽 🎵 Fa♯";
        // '+', '%', '#', '?', '=' and '&' in recipients and text must all survive the trip.
        QTest::newRow("URL delimiters in the text")
            << QStringList { "a+b@example.org", "c@example.org" } << "100% #1 ?x=y"
            << "a=b&c=d%20e+f/g?h#i";
        QTest::newRow("no subject, no body") << QStringList { "support@example.org" } << ""
                                             << "";
    }
    void mailtoTextRoundTrips()
    {
        QFETCH(QStringList, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const MailDraft draft { recipients, subject, body };
        const QUrl url = DesktopServices::mailtoUrl(draft);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        const QByteArray link = url.toEncoded();
        // The encoded link holds no raw space, line break or '#'.
        for (char raw : { ' ', '\n', '\r', '#' })
            QVERIFY2(!link.contains(raw), link.constData());
        // Every byte is printable ASCII from 33 to 126, so non-ASCII letters must be
        // percent-encoded; as a signed char, a byte of 128 or more compares below 32.
        QVERIFY(std::all_of(link.begin(), link.end(), [](char c) { return c > 32 && c < 127; }));
        // Reading the link back must give a draft equal to the one it was built from.
        QCOMPARE(readMailto(url), draft);
    }

    void mailBodyLineBreaksAreCrLfAndTheSubjectStaysOneLine()
    {
        // The subject's line feed becomes a space (%20). The body's lone LF and its existing CR LF
        // both become %0D%0A, with no doubled CR.
        const QUrl url = DesktopServices::mailtoUrl({ { "support@example.org" }, "Two\nlines", "a\nb\r\nc" });
        QCOMPARE(url.toEncoded(), QByteArray("mailto:support@example.org?subject=Two%20lines&body=a%0D%0Ab%0D%0Ac"));
    }

    void composedMailIsRecordedOnlyWhenAMailProgramExists_data()
    {
        QTest::addColumn<bool>("canSend");
        QTest::newRow("a mail program") << true;
        QTest::newRow("no mail program: cannot send mail") << false;
    }
    void composedMailIsRecordedOnlyWhenAMailProgramExists()
    {
        QFETCH(bool, canSend);
        // Forces the answer, so the result does not depend on the machine.
        DesktopServices::setCanSendMailForTesting(canSend);
        const MailDraft draft { { "support@example.org" }, "Hello", "Body" };
        QCOMPARE(DesktopServices::canSendMail(), canSend);
        // composeMail returns canSend and records the draft only when it succeeds.
        QCOMPARE(DesktopServices::composeMail(draft), canSend);
        QCOMPARE(
            DesktopServices::recorded().mails, canSend ? std::vector<MailDraft> { draft } : std::vector<MailDraft> {});
    }

    // Which desktop files make a mail program, in the user's applications folder.
    void mailProgramIsFoundInTheDesktopSetUp_data()
    {
        QTest::addColumn<QByteArray>("desktopFile");
        QTest::addColumn<QByteArray>("mimeapps");
        QTest::addColumn<bool>("canSend");
        const QByteArray declares = "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %u\n"
                                    "MimeType=text/plain;x-scheme-handler/mailto;\n";
        const QByteArray plain = "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %u\n";
        // An association in the [Default Applications] group.
        const QByteArray associated = "[Default Applications]\nx-scheme-handler/mailto=mail.desktop\n";
        QTest::newRow("nothing installed") << QByteArray() << QByteArray() << false;
        QTest::newRow("an application declares mailto") << declares << QByteArray() << true;
        QTest::newRow("associated in mimeapps.list") << plain << associated << true;
        // An association naming mail.desktop counts only when that file exists.
        QTest::newRow("associated but not installed") << QByteArray() << associated << false;
        QTest::newRow("neither declared nor associated") << plain << QByteArray() << false;
        // An entry marked Hidden does not count.
        QTest::newRow("hidden") << declares + "Hidden=true\n" << QByteArray() << false;
        QTest::newRow("its program is missing") << declares + "TryExec=velk-no-such-mail-program\n"
                                                << QByteArray() << false;
        // A MimeType under a [Desktop Action] group does not count; only the [Desktop Entry] group
        // is read for it.
        QTest::newRow("declared in another group only")
            << plain + "[Desktop Action x]\nMimeType=x-scheme-handler/mailto;\n"
            << QByteArray() << false;
    }
    void mailProgramIsFoundInTheDesktopSetUp()
    {
        QFETCH(QByteArray, desktopFile);
        QFETCH(QByteArray, mimeapps);
        QFETCH(bool, canSend);
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        if (!desktopFile.isEmpty())
            writeFile(home.filePath("data/applications/mail.desktop"), desktopFile);
        if (!mimeapps.isEmpty())
            writeFile(home.filePath("config/mimeapps.list"), mimeapps);
        QCOMPARE(DesktopServices::canSendMail(), canSend);
    }

private:
    // Lives as long as the test object, so the XDG paths set in initTestCase stay valid for every
    // test.
    QTemporaryDir xdg_;
};

QTEST_MAIN(DesktopServicesTest)
#include "DesktopServicesTest.moc"
