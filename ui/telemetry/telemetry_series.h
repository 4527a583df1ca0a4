#pragma once

#include "decode/telemetry_table.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace orvex::ui {

// One value that the plot can draw: a numeric field of the TRX or OBC beacon.
struct SeriesId
{
    FrameKind kind = FrameKind::Trx;
    std::size_t field = 0; // index into the kind's beacon fields

    const BeaconField& beaconField() const;
    // "trx/battery_mV": how the choice is remembered between runs.
    QString key() const;
    // "OBC battery (mV)": the legend's and the chooser's text.
    QString title() const;
    QString unit() const;

    friend bool operator==(const SeriesId&, const SeriesId&) = default;
};

// Every value that can be plotted, TRX fields first, each kind in payload order.
std::vector<SeriesId> PlottableSeries();

// Returns the value a key() names, or nothing for a key of no plottable field.
std::optional<SeriesId> SeriesFromKey(const QString& key);

// Keys to values, dropping unknown keys and repeats; for settings written by other versions.
std::vector<SeriesId> SeriesFromKeys(const QStringList& keys);
QStringList KeysOf(const std::vector<SeriesId>& series);

} // namespace orvex::ui
