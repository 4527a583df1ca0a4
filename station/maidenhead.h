#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace orvex::station {

// A place on the Earth in decimal degrees, north and east positive.
struct GeoPosition
{
    double latitude = 0;
    double longitude = 0;
};

// Returns the centre of the square a Maidenhead locator names: two letters A to R (fields of
// 20° of longitude by 10° of latitude), two digits (squares of 2° by 1°), then optionally two
// letters A to X (subsquares of 5' by 2.5') and two more digits; letters in either case, blanks
// around it ignored ("JN58", "JN58td", "FN31pr42"). Nothing when the text is not a locator.
std::optional<GeoPosition> PositionOfLocator(QStringView locator);

// Returns the six-character locator of the subsquare that holds a position ("FN31pr"), the
// field letters upper-case and the subsquare letters lower-case, as amateurs write it.
QString LocatorOf(const GeoPosition& position);

} // namespace orvex::station
