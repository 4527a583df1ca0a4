#pragma once

#include "archive/backend.h"
#include "archive/sqlite/connection.h"

#include <cstdint>

namespace orvex::archive::sqlite {

// Takes a capture's receptions out (ArchiveBackend::forget), inside the caller's write transaction.
std::uint64_t ForgetReceptions(Connection& db, const ForgetBatch& batch);

} // namespace orvex::archive::sqlite
