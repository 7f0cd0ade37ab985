/*
 * Implements DesktopServices over one shared State: the record plus the test overrides for
 * recording-only mode and the two capability answers. Without an override, the capability checks
 * scan desktop files and mimeapps.list files in the standard data and config locations on every
 * call; nothing is cached. openLink() and composeMail() record a request before handing it to the
 * desktop, and in recording-only mode hand nothing over. mailtoUrl() assembles the encoded link by
 * hand and parses it strictly.
 */
#include "ui_kit/DesktopServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <map>

namespace {

const QString mailtoType = QStringLiteral("x-scheme-handler/mailto");
const QString httpsType = QStringLiteral("x-scheme-handler/https");

struct State {
    DesktopServices::Record record;
    std::optional<bool> recordingOnly;
    std::optional<bool> canSendMailAnswer;
    std::optional<bool> canOpenLinksAnswer;
};

State& state()
{
    // Created on first use and shared by every call; it has no locking.
    static State instance;
    return instance;
}

// The groups of a desktop entry or mimeapps.list file: group name -> key -> value.
using KeyFile = std::map<QString, std::map<QString, QString>>;

KeyFile readKeyFile(const QString& path)
{
    KeyFile groups;
    // A missing or unreadable file gives an empty map.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream stream(&file);
    QString group;
    // Desktop files are small; a damaged or huge one is read no further than this.
    for (int lines = 0; !stream.atEnd() && lines < 5000; ++lines) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Key lines before any group header land under the empty group name.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const auto equals = line.indexOf(u'=');
        // Lines without '=' or starting with it are dropped; emplace keeps the first value when a
        // key repeats.
        if (equals > 0)
            groups[group].emplace(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

// "a;b;" gives ["a", "b"]; an empty value gives an empty list.
QStringList listValue(const QString& value) { return value.split(u';', Qt::SkipEmptyParts); }

struct Application {
    bool usable = false;
    QStringList mimeTypes;
};

bool canRun(const QString& tryExec)
{
    // No TryExec means the application counts as runnable; an absolute path must be an executable
    // file, any other name is searched on the PATH.
    if (tryExec.isEmpty())
        return true;
    if (QDir::isAbsolutePath(tryExec))
        return QFileInfo(tryExec).isExecutable();
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

// The installed applications by desktop-file id, the user's own first (they hide the system's).
std::map<QString, Application> installedApplications()
{
    std::map<QString, Application> applications;
    for (const QString& dataDir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = dataDir + QStringLiteral("/applications");
        QDirIterator files(folder, { QStringLiteral("*.desktop") }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // Files in subfolders have ids with the folder names joined by dashes.
            const QString id = QDir(folder).relativeFilePath(path).replace(u'/', u'-');
            // The first file found for an id wins, so a later folder cannot replace it.
            if (applications.count(id))
                continue;
            const KeyFile file = readKeyFile(path);
            const auto entry = file.find(QStringLiteral("Desktop Entry"));
            Application application;
            // A file without a Desktop Entry group is still kept, as unusable, so it still hides
            // later files with its id.
            if (entry != file.end()) {
                const auto& keys = entry->second;
                const auto value = [&keys](const char* key) {
                    const auto found = keys.find(QString::fromLatin1(key));
                    return found == keys.end() ? QString() : found->second;
                };
                // Usable needs Type exactly "Application", Hidden not "true", and a runnable
                // TryExec.
                application.usable = value("Type") == QStringLiteral("Application")
                    && value("Hidden") != QStringLiteral("true") && canRun(value("TryExec"));
                application.mimeTypes = listValue(value("MimeType"));
            }
            applications.emplace(id, application);
        }
    }
    return applications;
}

// The applications that mimeapps.list files name for the type, as defaults or added associations.
QStringList associatedApplications(const QString& type)
{
    QStringList lists;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        lists << dir + QStringLiteral("/applications/mimeapps.list");
    QStringList ids;
    for (const QString& path : lists) {
        const KeyFile file = readKeyFile(path);
        for (const char* group : { "Default Applications", "Added Associations" }) {
            const auto found = file.find(QString::fromLatin1(group));
            if (found == file.end())
                continue;
            const auto entry = found->second.find(type);
            if (entry != found->second.end())
                ids << listValue(entry->second);
        }
    }
    return ids;
}

// Whether an installed application handles the type (x-scheme-handler/<scheme>): one that declares
// it, or one that a mimeapps.list associates with it.
bool desktopHasHandler(const QString& type)
{
    // The whole scan runs again on each call.
    const auto applications = installedApplications();
    for (const auto& [id, application] : applications) {
        if (application.usable && application.mimeTypes.contains(type))
            return true;
    }
    // A listed id counts only when its desktop file was found and is usable.
    for (const QString& id : associatedApplications(type)) {
        const auto found = applications.find(id);
        if (found != applications.end() && found->second.usable)
            return true;
    }
    return false;
}

// `keep` names extra characters left unencoded, as "@" for addresses.
QByteArray encoded(const QString& text, const QByteArray& keep = {}) { return QUrl::toPercentEncoding(text, keep); }

}

namespace DesktopServices {

void haptic(Haptic kind) { state().record.haptics.push_back(kind); }

void requestReview() { ++state().record.reviewRequests; }

bool openLink(const QUrl& url)
{
    const bool https = url.isValid() && url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty();
    if (!https) {
        // Refused before the desktop is asked at all.
        state().record.refusedLinks.push_back(url);
        return false;
    }
    if (!canOpenLinks()) {
        state().record.unopenedLinks.push_back(url);
        return false;
    }
    state().record.openedLinks.push_back(url);
    // The link is recorded as opened before the desktop tries it, so a failing openUrl() still
    // leaves it in openedLinks and returns false.
    return isRecordingOnly() || QDesktopServices::openUrl(url);
}

bool canOpenLinks()
{
    // A test's answer replaces the desktop scan.
    if (const auto answer = state().canOpenLinksAnswer)
        return *answer;
    return desktopHasHandler(httpsType);
}

bool canSendMail()
{
    if (const auto answer = state().canSendMailAnswer)
        return *answer;
    return desktopHasHandler(mailtoType);
}

bool composeMail(const MailDraft& draft)
{
    // With no mail program the draft is not recorded at all.
    if (!canSendMail())
        return false;
    state().record.mails.push_back(draft);
    return isRecordingOnly() || QDesktopServices::openUrl(mailtoUrl(draft));
}

QUrl mailtoUrl(const MailDraft& draft)
{
    QByteArrayList recipients;
    for (const QString& recipient : draft.recipients)
        recipients << encoded(recipient.trimmed(), "@");
    QByteArrayList fields;
    if (!draft.subject.isEmpty()) {
        QString subject = draft.subject;
        // CR LF is replaced first, so that one break gives one space rather than two.
        subject.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        fields << "subject=" + encoded(subject);
    }
    if (!draft.body.isEmpty()) {
        QString body = draft.body;
        // Every kind of break becomes "\n", then each "\n" becomes CR LF: "a\rb\r\nc" gives
        // "a\r\nb\r\nc".
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        body.replace(u'\n', QStringLiteral("\r\n"));
        fields << "body=" + encoded(body);
    }
    // Recipients are joined by commas; with none the link starts "mailto:" and goes straight to
    // the fields.
    QByteArray link = "mailto:" + recipients.join(',');
    if (!fields.isEmpty())
        link += '?' + fields.join('&');
    // The bytes are already percent-encoded, so strict parsing takes them as they are.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

Record& recorded() { return state().record; }

void setRecordingOnly(bool on) { state().recordingOnly = on; }

bool isRecordingOnly()
{
    if (const auto on = state().recordingOnly)
        return *on;
    // Without an override, only the offscreen and minimal platforms switch recording-only on.
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

// std::nullopt removes the override, and the desktop is scanned again.
void setCanSendMailForTesting(std::optional<bool> answer) { state().canSendMailAnswer = answer; }

void setCanOpenLinksForTesting(std::optional<bool> answer) { state().canOpenLinksAnswer = answer; }

}
