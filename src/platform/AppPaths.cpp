/*
 * Resolves the program's folders, letting an environment variable replace the standard location.
 */
#include "platform/AppPaths.h"

#include <QStandardPaths>

namespace AppPaths {

namespace {

    QString directory(const char* variable, QStandardPaths::StandardLocation location)
    {
        const QString overridden = qEnvironmentVariable(variable);
        // An empty variable counts as unset, so the standard location is used.
        if (!overridden.isEmpty())
            return overridden;
        // The program's folder is a "velk" subfolder of the standard location.
        return QStandardPaths::writableLocation(location) + QStringLiteral("/velk");
    }

}

QString configDirectory()
{
    return directory("VELK_CONFIG_DIR", QStandardPaths::GenericConfigLocation);
}

QString dataDirectory()
{
    return directory("VELK_DATA_DIR", QStandardPaths::GenericDataLocation);
}

}
