#include "station/maidenhead.h"

#include <algorithm>
#include <array>

namespace orvex::station {

namespace {

// Each pair of characters cuts the square before it into this many steps, longitude first.
struct LocatorPair
{
    char first; // 'A' or '0'
    int steps;
    double longitudeDegrees; // width of one step
    double latitudeDegrees; // height of one step
};

constexpr std::array<LocatorPair, 4> kPairs{{
    {'A', 18, 20.0, 10.0},
    {'0', 10, 2.0, 1.0},
    {'A', 24, 2.0 / 24, 1.0 / 24},
    {'0', 10, 2.0 / 240, 1.0 / 240},
}};

// Returns the step a character stands for in a pair, or -1.
int StepOf(QChar character, const LocatorPair& pair)
{
    const int step = character.toUpper().unicode() - pair.first;
    return step >= 0 && step < pair.steps ? step : -1;
}

} // namespace

std::optional<GeoPosition> PositionOfLocator(QStringView locator)
{
    const QStringView text = locator.trimmed();
    if (text.size() != 4 && text.size() != 6 && text.size() != 8)
        return std::nullopt;
    GeoPosition corner{-90.0, -180.0};
    const LocatorPair* last = nullptr;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const LocatorPair& pair = kPairs[static_cast<std::size_t>(i / 2)];
        const int longitudeStep = StepOf(text[i], pair);
        const int latitudeStep = StepOf(text[i + 1], pair);
        if (longitudeStep < 0 || latitudeStep < 0)
            return std::nullopt;
        corner.longitude += longitudeStep * pair.longitudeDegrees;
        corner.latitude += latitudeStep * pair.latitudeDegrees;
        last = &pair;
    }
    return GeoPosition{corner.latitude + last->latitudeDegrees / 2, corner.longitude + last->longitudeDegrees / 2};
}

QString LocatorOf(const GeoPosition& position)
{
    // The north pole and the date line belong to the last square, not to one past it.
    double longitude = std::clamp(position.longitude + 180.0, 0.0, 359.999999);
    double latitude = std::clamp(position.latitude + 90.0, 0.0, 179.999999);
    QString locator;
    for (std::size_t i = 0; i < 3; ++i) {
        const LocatorPair& pair = kPairs[i];
        const int longitudeStep = std::min(static_cast<int>(longitude / pair.longitudeDegrees), pair.steps - 1);
        const int latitudeStep = std::min(static_cast<int>(latitude / pair.latitudeDegrees), pair.steps - 1);
        longitude -= longitudeStep * pair.longitudeDegrees;
        latitude -= latitudeStep * pair.latitudeDegrees;
        const char first = i == 2 ? 'a' : pair.first;
        locator += QChar(first + longitudeStep);
        locator += QChar(first + latitudeStep);
    }
    return locator;
}

} // namespace orvex::station
