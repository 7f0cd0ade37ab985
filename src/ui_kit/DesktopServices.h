#pragma once

#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

// Feedback the phone would give through its vibration motor.
enum class Haptic { success, error, lightImpact };

// A support mail to hand to the user's mail program.
struct MailDraft {
    QStringList recipients;
    QString subject;
    QString body;

    friend bool operator==(const MailDraft&, const MailDraft&) = default;
};

// What the desktop offers in place of the phone's feedback, review, link and mail services. Every
// request is recorded, so tests can check what a screen asked for; in recording-only mode nothing
// reaches the desktop at all. Main thread only.
namespace DesktopServices {

// Nothing to feel on a desktop; recorded only.
void haptic(Haptic kind);
// Recorded only: the program never nags for a review.
void requestReview();
// Opens an https link in the user's browser. Anything else (http, file:, javascript:, a link
// without a host) is refused: recorded as refused, and false comes back. False too when the desktop
// has no browser for https: links; the caller then tells the user and shows the link.
bool openLink(const QUrl& url);
// Whether the desktop has a program that handles https: links (found as for mail below).
bool canOpenLinks();
// Whether the desktop has a program that handles mailto: links (an installed application that
// declares the scheme or is associated with it in mimeapps.list).
bool canSendMail();
// Hands the draft to the mail program as a mailto: link. False when there is no mail program or it
// could not be started; the caller then tells the user that mail cannot be sent.
bool composeMail(const MailDraft& draft);
// The draft as a mailto: link: every field percent-encoded as UTF-8, line breaks of the body as
// CR LF; line breaks in the subject become spaces, so that it stays one header line.
QUrl mailtoUrl(const MailDraft& draft);

struct Record {
    std::vector<Haptic> haptics;
    int reviewRequests = 0;
    std::vector<QUrl> openedLinks;
    std::vector<QUrl> refusedLinks;
    // Links that no browser was there to open.
    std::vector<QUrl> unopenedLinks;
    // The drafts handed to the mail program.
    std::vector<MailDraft> mails;
};
// Everything requested so far; tests read and clear it.
Record& recorded();
// Tests: record, never reach the desktop. Also the default when the program runs without a
// display of its own (the offscreen and minimal platforms), so that no test can launch a browser.
void setRecordingOnly(bool on);
[[nodiscard]] bool isRecordingOnly();
// Tests: the answer canSendMail() gives; none asks the desktop again.
void setCanSendMailForTesting(std::optional<bool> answer);
// Tests: the answer canOpenLinks() gives; none asks the desktop again.
void setCanOpenLinksForTesting(std::optional<bool> answer);

}
