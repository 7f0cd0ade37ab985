#pragma once

#include <QString>

#include <functional>
#include <optional>

// The application's resource folder: "Resources/" beside the executable (a build), else share/velk/
// beside the executable's bin/ folder (an installation), or the folder that VELK_BUNDLE_DIR names.
class Bundle final {
public:
    static Bundle& main();

    explicit Bundle(QString resourcePath);

    [[nodiscard]] const QString& resourcePath() const { return resourcePath_; }

    // The path of the resource "name.type", or nothing when the bundle has no such file.
    [[nodiscard]] std::optional<QString> path(const QString& name, const QString& type) const;

    // Like path(), for a resource the installation must contain: a missing one stops the program.
    [[nodiscard]] QString requiredPath(const QString& name, const QString& type) const;

private:
    QString resourcePath_;
};

// Something the program cannot work without has failed: prints "velk: <message>" on stderr, shows
// it through the message presenter when one is installed, and stops the program with a non-zero
// exit code once the user has seen it. Only the first of several such stops is printed, and the
// program always ends on the main thread: a worker thread hands the stop over and waits there.
[[noreturn]] void fatalError(const QString& message);

// Something the user must know that the program got over (a damaged file kept aside): prints
// "velk: <message>" on stderr and hands it to the message presenter on the main queue, at once or
// once one is installed.
void noticeToUser(const QString& message);

// Shows a message to the user beyond stderr (a message box, where there is a display); called on
// the main thread. For a stop (`fatal`) it returns once the user has seen the message, and the
// program then ends. The application installs it: this layer links no widgets.
using MessagePresenter = std::function<void(const QString& message, bool fatal)>;
void setMessagePresenter(MessagePresenter presenter);

// A broken installation: fatalError() with "installation error: " before the message.
[[noreturn]] void installationError(const QString& message);

// Whether a worker thread has handed a stop to the main thread; the main thread's own waits call
// finishFatalError() when it is set, rather than wait for a thread that will never finish.
[[nodiscard]] bool fatalErrorPending();
// Main thread: ends the program now if a stop is pending.
void finishFatalError();
