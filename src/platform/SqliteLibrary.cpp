/*
 * Loads the database engine's shared library at run time and fills an SqliteLibrary with function
 * pointers looked up by their exported names. sqlite() builds that table on its first call and
 * returns the same one on every later call. A library that fails to load, or lacks any of the
 * names looked up, goes to installationError.
 */
#include "platform/SqliteLibrary.h"

#include "platform/Bundle.h"

#include <QString>

#include <type_traits>

#include <dlfcn.h>

const SqliteLibrary& sqlite()
{
    // Opened once and never closed: connections may be open until the program ends.
    static const SqliteLibrary library = [] {
        // RTLD_NOW resolves all of the library's symbols while it loads, so a broken installation
        // fails here rather than at some later call. RTLD_LOCAL keeps its symbols out of the
        // lookups of libraries loaded afterwards.
        void* handle = dlopen(VELK_SQLITE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            installationError(
                QStringLiteral("the database library cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror())));
        // Value-initialised, so every member is null until its lookup succeeds.
        SqliteLibrary functions {};
        // function is deduced as a reference to one member, so the cast takes that member's own
        // pointer type and each lookup fills the matching field.
        const auto find = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (!function)
                installationError(QStringLiteral("the database library %1 has no function %2")
                                      .arg(QString::fromLatin1(VELK_SQLITE_LIBRARY), QString::fromLatin1(name)));
        };
        find(functions.bind_blob, "sqlite3_bind_blob");
        find(functions.bind_double, "sqlite3_bind_double");
        find(functions.bind_int64, "sqlite3_bind_int64");
        find(functions.bind_null, "sqlite3_bind_null");
        find(functions.bind_text, "sqlite3_bind_text");
        find(functions.busy_timeout, "sqlite3_busy_timeout");
        find(functions.clear_bindings, "sqlite3_clear_bindings");
        find(functions.close_v2, "sqlite3_close_v2");
        find(functions.column_blob, "sqlite3_column_blob");
        find(functions.column_bytes, "sqlite3_column_bytes");
        find(functions.column_double, "sqlite3_column_double");
        find(functions.column_int64, "sqlite3_column_int64");
        find(functions.column_text, "sqlite3_column_text");
        find(functions.column_type, "sqlite3_column_type");
        find(functions.db_config, "sqlite3_db_config");
        find(functions.db_readonly, "sqlite3_db_readonly");
        find(functions.db_release_memory, "sqlite3_db_release_memory");
        find(functions.errmsg, "sqlite3_errmsg");
        find(functions.errstr, "sqlite3_errstr");
        find(functions.exec, "sqlite3_exec");
        find(functions.finalize, "sqlite3_finalize");
        find(functions.get_autocommit, "sqlite3_get_autocommit");
        find(functions.last_insert_rowid, "sqlite3_last_insert_rowid");
        find(functions.open_v2, "sqlite3_open_v2");
        find(functions.prepare_v3, "sqlite3_prepare_v3");
        find(functions.reset, "sqlite3_reset");
        find(functions.sleep, "sqlite3_sleep");
        find(functions.sql, "sqlite3_sql");
        find(functions.step, "sqlite3_step");
        find(functions.system_errno, "sqlite3_system_errno");
        return functions;
    }();
    return library;
}
