#pragma once

#include <QString>

#include <optional>

namespace orvex::station {

// What a typed station field holds: its value, or why it cannot be taken.
template <class Value> struct FieldReading
{
    std::optional<Value> value;
    QString problem; // empty when the text is acceptable (an empty field gives no value and no problem)
};

// Reads a latitude: decimal degrees, north positive, with a '.' or ',' as decimal point and an
// optional N or S after the number ("48.1375", "-33.4489", "33.4489 S").
FieldReading<double> ReadLatitude(const QString& text);
// Reads a longitude likewise, east positive, with an optional E or W.
FieldReading<double> ReadLongitude(const QString& text);

// Reads a call sign by CheckCallSign, the rule the command line's --station keeps: one
// word of letters, digits, '/' and '-', at most 45 characters (what a telemetry server takes as
// a source), returned trimmed and in capitals.
FieldReading<QString> ReadCallSign(const QString& text);

// Reads a telemetry server's address: http:// or https:// and a host.
FieldReading<QString> ReadServer(const QString& text);

// Where frames are shared unless the user names another server (share::kDefaultServer).
QString DefaultServer();

} // namespace orvex::station
