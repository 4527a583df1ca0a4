#pragma once

#include "archive/archive.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::share {

// The SatNOGS DB's telemetry list as GET answers it, in either of its two shapes:
//  - a bare JSON array of rows, the next page given only in the Link header
//    (<URL>; rel="next"), asked as ?page=N;
//  - cursor pagination: {"next": URL or null, "previous": ..., "results": [rows]}, with the same
//    Link header.
// Each row holds "frame" (hex, either case: the bytes a station received), "timestamp" (UTC,
// "2026-12-13T09:41:26.845000Z", or without the fraction when it is zero), "observer"
// ("CALL-GRIDSQUARE") and "norad_cat_id", among others.

struct TelemetryPage
{
    QList<QJsonValue> rows;
    std::optional<QUrl> next; // resolved against the page's own address
    std::string error; // the body is neither shape; empty otherwise
};

// Reads a page's body and its Link header; pageUrl is the address the page was asked at.
TelemetryPage ReadTelemetryPage(const QByteArray& body, const QByteArray& linkHeader, const QUrl& pageUrl);

// The rel="next" address of a Link header, or nothing.
std::optional<QString> NextLink(const QByteArray& linkHeader);

enum class RowVerdict {
    Taken, // the satellite's frame for the NORAD ID asked for
    Other, // another satellite's row, or a frame that is not the satellite's
    Malformed, // not a row, or a bad frame, time or observer
};

struct TelemetryRow
{
    RowVerdict verdict = RowVerdict::Malformed;
    archive::PulledReception reception; // when taken
};

// Reads one row of a pull for noradId.
TelemetryRow ReadTelemetryRow(const QJsonValue& row, std::uint32_t noradId);

// "2026-12-13T09:41:26.845000Z" or "2026-12-13T09:41:26Z" (also with "+00:00" for the Z) as ms
// since 1970 UTC, the fraction cut to milliseconds; nothing when it is neither.
std::optional<std::int64_t> ParseDbTimestamp(std::string_view text);

// The call sign of an observer "CALL-GRIDSQUARE": all before its last '-', or all of it.
std::string CallSignOfObserver(std::string_view observer);

// Whether unescaped frame bytes are the satellite's, as a capture's import tells them.
bool IsSatelliteBytes(std::string_view frame);

} // namespace orvex::share
