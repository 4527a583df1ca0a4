#pragma once

#include "tests/support/temp_dir.h"

#include <string>

namespace orvex::test {

enum class ArchiveBackendKind { Sqlite, Postgres };

// A fresh, empty archive for one test: an SQLite file in a temporary folder, or a new database
// on the PostgreSQL server that pg_virtualenv started for the test run (it sets PGHOST and the
// other libpq variables). The database is dropped again at the end.
class ArchiveLocation
{
public:
    explicit ArchiveLocation(ArchiveBackendKind kind);
    ~ArchiveLocation();
    ArchiveLocation(const ArchiveLocation&) = delete;
    ArchiveLocation& operator=(const ArchiveLocation&) = delete;

    // A path, or a postgresql:// URI.
    const std::string& location() const { return location_; }
    const TempDir& dir() const { return dir_; }

    // Whether a test server is there; the PostgreSQL cases skip themselves otherwise.
    static bool PostgresAvailable();

private:
    TempDir dir_;
    std::string database_;
    std::string location_;
};

// What SQL run on the test server's maintenance database gave: libpq's error, empty on success,
// and the first column of the answer's row when it has exactly one.
struct PostgresAdminAnswer
{
    std::string error;
    std::string value;
};
PostgresAdminAnswer AskPostgresAdmin(const std::string& sql);

// Runs SQL on the test server's maintenance database; returns libpq's error, empty on success.
std::string RunPostgresAdmin(const std::string& sql);

} // namespace orvex::test
