#pragma once

#include <QString>

// Where the program keeps its files. Each folder can be moved by an environment variable
// (tests, or several simulated machines on one computer): VELK_CONFIG_DIR, VELK_DATA_DIR.
namespace AppPaths {

// Settings: $VELK_CONFIG_DIR, else <XDG config dir>/velk.
QString configDirectory();

// Database, cloud folder, pending notifications: $VELK_DATA_DIR, else <XDG data dir>/velk.
QString dataDirectory();

}
