#include "tests/archive/archive_location.h"

#include <atomic>
#include <cstdlib>
#include <libpq-fe.h>
#include <unistd.h>

namespace orvex::test {

PostgresAdminAnswer AskPostgresAdmin(const std::string& sql)
{
    // The libpq variables name the server, the user and the maintenance database.
    PGconn* connection = PQconnectdb("");
    PostgresAdminAnswer answer;
    if (PQstatus(connection) != CONNECTION_OK) {
        answer.error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
            answer.error = PQresultErrorMessage(result);
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
            answer.value = PQgetvalue(result, 0, 0);
        PQclear(result);
    }
    PQfinish(connection);
    return answer;
}

std::string RunPostgresAdmin(const std::string& sql)
{
    return AskPostgresAdmin(sql).error;
}

bool ArchiveLocation::PostgresAvailable()
{
    const char* host = std::getenv("PGHOST");
    return host && host[0];
}

ArchiveLocation::ArchiveLocation(ArchiveBackendKind kind)
{
    if (kind == ArchiveBackendKind::Sqlite) {
        location_ = dir_.file("archive.sqlite");
        return;
    }
    static std::atomic<int> counter{0};
    database_ = "orvex_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    RunPostgresAdmin("CREATE DATABASE " + database_);
    location_ = "postgresql:///" + database_;
}

ArchiveLocation::~ArchiveLocation()
{
    if (!database_.empty())
        RunPostgresAdmin("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
}

} // namespace orvex::test
