/*
 * Turns fields, cells, times and frame kinds into the text and numbers that the tables and the
 * plot show. Cells come in two forms: CellText gives display text and CellValue a number for
 * drawing, and both check that the cell has a value before reading it.
 */
#include "ui/telemetry/telemetry_text.h"

#include "ui/windows1252_text.h"

#include <string>

namespace orvex::ui {

namespace {

// Returns the unit as a column name ends with it: "°C" ends "temperature_C", "512 B" ends
// "free_memory_512B".
QString UnitSuffixOfColumn(const QString& unit)
{
    // Only the degree sign and spaces are dropped, as column names carry neither.
    QString suffix = unit;
    suffix.remove(QChar(0x00B0)).remove(QLatin1Char(' '));
    return QLatin1Char('_') + suffix;
}

} // namespace

QString FieldHeading(const BeaconField& field)
{
    QString name = QString::fromUtf8(field.column.data(), static_cast<qsizetype>(field.column.size()));
    const QString unit = QString::fromUtf8(field.unit.data(), static_cast<qsizetype>(field.unit.size()));
    if (unit.isEmpty())
        return name.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString suffix = UnitSuffixOfColumn(unit);
    // The suffix has to go before underscores become spaces, since it starts with one:
    // "temperature_C" with "°C" loses "_C" and reads "temperature (°C)". A column that does not
    // end in its unit keeps its whole name.
    if (name.endsWith(suffix))
        name.chop(suffix.size());
    return name.replace(QLatin1Char('_'), QLatin1Char(' ')) + QStringLiteral(" (") + unit + QLatin1Char(')');
}

QString CellText(const TelemetryColumn& column, std::size_t row)
{
    if (!column.has(row))
        return {};
    switch (column.field().type) {
    case FieldValueType::Text:
        return FromWindows1252(column.text(row));
    case FieldValueType::Hundredths: {
        std::string text;
        // The raw number is passed on undivided, as AppendHundredths places the decimals itself.
        AppendHundredths(column.number(row), text);
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    case FieldValueType::Integer:
    case FieldValueType::Rssi:
        break;
    }
    return QString::number(column.number(row));
}

std::optional<double> CellValue(const TelemetryColumn& column, std::size_t row)
{
    // Text fields are ruled out first, so number() is not called for them.
    if (!IsPlottable(column.field()) || !column.has(row))
        return std::nullopt;
    const auto number = static_cast<double>(column.number(row));
    // Hundredths are scaled to the unit: a stored 2345 is drawn at 23.45.
    return column.field().type == FieldValueType::Hundredths ? number / 100.0 : number;
}

bool IsPlottable(const BeaconField& field)
{
    return field.type != FieldValueType::Text;
}

QString IsoTimeText(std::int64_t milliseconds)
{
    // kUnknownTime is a marker and not a moment, so it must not reach the formatter.
    if (milliseconds == kUnknownTime)
        return {};
    std::string text;
    AppendIsoTime(milliseconds, text);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString KindTitle(FrameKind kind)
{
    // Without a default branch, compilers that check switches over enums can point out a kind that
    // was added but not handled.
    switch (kind) {
    case FrameKind::Trx:
        return QStringLiteral("TRX");
    case FrameKind::Obc:
        return QStringLiteral("OBC");
    case FrameKind::Message:
        return QStringLiteral("Messages");
    case FrameKind::NoPayload:
        break;
    }
    return QStringLiteral("No payload");
}

} // namespace orvex::ui
