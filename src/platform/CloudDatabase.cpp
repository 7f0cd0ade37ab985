/*
 * Keeps the one private cloud database the program shares, and lets callers look up a record's
 * fields. Threads may ask for the database at once: a mutex guards it.
 */
#include "platform/CloudDatabase.h"

#include "platform/AppPaths.h"
#include "platform/FolderCloudDatabase.h"

#include <mutex>

namespace {

std::mutex databaseMutex;
std::shared_ptr<CloudDatabase> currentDatabase;

}

const CloudValue* CloudRecord::field(const QString& key) const
{
    const auto found = fields.find(key);
    return found == fields.end() ? nullptr : &found->second;
}

std::shared_ptr<CloudDatabase> CloudDatabase::privateCloudDatabase()
{
    std::lock_guard lock(databaseMutex);
    // The database is created on first request and again after setPrivateCloudDatabase(nullptr).
    // Every caller until then gets the same instance.
    if (!currentDatabase) {
        QString folder = qEnvironmentVariable("VELK_CLOUD_DIR");
        if (folder.isEmpty())
            folder = AppPaths::dataDirectory() + QStringLiteral("/cloud");
        // The folder index file always lives in the data directory, even when VELK_CLOUD_DIR moves
        // the records elsewhere.
        currentDatabase = std::make_shared<FolderCloudDatabase>(
            folder, AppPaths::dataDirectory() + QStringLiteral("/cloud-folder-index.json"));
    }
    return currentDatabase;
}

void CloudDatabase::setPrivateCloudDatabase(std::shared_ptr<CloudDatabase> database)
{
    std::lock_guard lock(databaseMutex);
    currentDatabase = std::move(database);
}
