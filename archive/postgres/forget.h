#pragma once

#include "archive/backend.h"
#include "archive/postgres/connection.h"

#include <cstdint>

namespace orvex::archive::postgres {

// Takes a capture's receptions out (ArchiveBackend::forget), inside the caller's transaction.
std::uint64_t ForgetReceptions(Connection& db, const ForgetBatch& batch);

} // namespace orvex::archive::postgres
