/*
 * Identifies plottable beacon fields and turns them into stored keys, titles and units. A SeriesId
 * holds only a kind and an index, and looks everything else up in that kind's field list. Reading
 * keys back goes through the list of plottable fields, so a key that is accepted leads to a field
 * that can be drawn.
 */
#include "ui/telemetry/telemetry_series.h"

#include "ui/telemetry/telemetry_text.h"

#include <algorithm>

namespace orvex::ui {

namespace {

// Every kind other than Trx gets the OBC fields, so a SeriesId is meaningful for these two kinds
// only.
std::span<const BeaconField> FieldsOf(FrameKind kind)
{
    return kind == FrameKind::Trx ? TrxBeaconFields() : ObcBeaconFields();
}

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "obc temperature (°C)" under "OBC" reads "OBC temperature (°C)": the kind is not said twice.
QString HeadingWithoutKind(const QString& heading, const QString& kindTitle)
{
    // The space belongs to the prefix, so only the whole word is cut: a heading starting with
    // "obcx" would stay as it is.
    const QString repeated = kindTitle + QLatin1Char(' ');
    return heading.startsWith(repeated, Qt::CaseInsensitive) ? heading.mid(repeated.size()) : heading;
}

} // namespace

const BeaconField& SeriesId::beaconField() const
{
    // The index is not checked here; it must come from the field list of the same kind, as in
    // PlottableSeries.
    return FieldsOf(kind)[field];
}

QString SeriesId::key() const
{
    // The key holds the column's name and not its index, so a stored choice still fits when fields
    // change places.
    return Utf8(FrameKindName(kind)) + QLatin1Char('/') + Utf8(beaconField().column);
}

QString SeriesId::title() const
{
    const QString kindTitle = KindTitle(kind);
    return kindTitle + QLatin1Char(' ') + HeadingWithoutKind(FieldHeading(beaconField()), kindTitle);
}

QString SeriesId::unit() const
{
    return Utf8(beaconField().unit);
}

std::vector<SeriesId> PlottableSeries()
{
    std::vector<SeriesId> series;
    for (const FrameKind kind : {FrameKind::Trx, FrameKind::Obc}) {
        const auto fields = FieldsOf(kind);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (IsPlottable(fields[i]))
                series.push_back({kind, i});
        }
    }
    return series;
}

std::optional<SeriesId> SeriesFromKey(const QString& key)
{
    // Searching by comparing keys keeps key() the one place that defines their form.
    for (const SeriesId& series : PlottableSeries()) {
        if (series.key() == key)
            return series;
    }
    return std::nullopt;
}

std::vector<SeriesId> SeriesFromKeys(const QStringList& keys)
{
    std::vector<SeriesId> series;
    for (const QString& key : keys) {
        const std::optional<SeriesId> found = SeriesFromKey(key);
        // A repeated key keeps its first place: A, B, A gives A, B.
        if (found && std::find(series.begin(), series.end(), *found) == series.end())
            series.push_back(*found);
    }
    return series;
}

QStringList KeysOf(const std::vector<SeriesId>& series)
{
    QStringList keys;
    for (const SeriesId& one : series)
        keys << one.key();
    return keys;
}

} // namespace orvex::ui
