#pragma once

#include <QImage>

namespace orvex::images {

// Returns the main window's photograph: a small cubic satellite with solar cells and deployed
// antennas above the Earth's limb, against a starry sky. Drawn without randomness beyond a
// fixed-seed generator, so every run gives the same pixels.
QImage DrawSatellitePhotograph(int width, int height);

} // namespace orvex::images
