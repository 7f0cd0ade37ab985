#pragma once

#include <QString>

#include <optional>

// The application's resource folder: "Resources/" beside the executable, or the folder that
// VELK_BUNDLE_DIR names.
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

// A broken installation: prints the message and stops the program with a non-zero exit code.
[[noreturn]] void installationError(const QString& message);
