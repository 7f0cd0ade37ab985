#pragma once

#include <sqlite3.h>

// The database engine's functions, from its library opened the first time data is read or written
// rather than linked: the program's first frame does not wait for the library to be loaded.
struct SqliteLibrary {
    decltype(&::sqlite3_bind_blob) bind_blob;
    decltype(&::sqlite3_bind_double) bind_double;
    decltype(&::sqlite3_bind_int64) bind_int64;
    decltype(&::sqlite3_bind_null) bind_null;
    decltype(&::sqlite3_bind_text) bind_text;
    decltype(&::sqlite3_busy_timeout) busy_timeout;
    decltype(&::sqlite3_clear_bindings) clear_bindings;
    decltype(&::sqlite3_close_v2) close_v2;
    decltype(&::sqlite3_column_blob) column_blob;
    decltype(&::sqlite3_column_bytes) column_bytes;
    decltype(&::sqlite3_column_double) column_double;
    decltype(&::sqlite3_column_int64) column_int64;
    decltype(&::sqlite3_column_text) column_text;
    decltype(&::sqlite3_column_type) column_type;
    decltype(&::sqlite3_db_config) db_config;
    decltype(&::sqlite3_db_readonly) db_readonly;
    decltype(&::sqlite3_db_release_memory) db_release_memory;
    decltype(&::sqlite3_errmsg) errmsg;
    decltype(&::sqlite3_errstr) errstr;
    decltype(&::sqlite3_exec) exec;
    decltype(&::sqlite3_finalize) finalize;
    decltype(&::sqlite3_get_autocommit) get_autocommit;
    decltype(&::sqlite3_last_insert_rowid) last_insert_rowid;
    decltype(&::sqlite3_open_v2) open_v2;
    decltype(&::sqlite3_prepare_v3) prepare_v3;
    decltype(&::sqlite3_reset) reset;
    decltype(&::sqlite3_sleep) sleep;
    decltype(&::sqlite3_sql) sql;
    decltype(&::sqlite3_step) step;
    decltype(&::sqlite3_system_errno) system_errno;
};

// The engine's functions, its library opened on the first call (from any thread); a library that
// cannot be opened, or lacks one of them, is an installation error that ends the program.
[[nodiscard]] const SqliteLibrary& sqlite();
