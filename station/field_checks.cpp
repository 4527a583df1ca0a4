/*
 * Reads the text typed into the station fields and returns a value, a problem to show, or neither
 * for an empty field. Latitude and longitude go through ReadDegrees, told apart by a Hemispheres
 * entry; a call sign is judged by CheckCallSign and a server's address by QUrl.
 */
#include "station/field_checks.h"

#include "share/share_settings.h"
#include "station/call_sign.h"

#include <QUrl>

#include <cmath>

namespace orvex::station {

namespace {

// What sets one axis apart from the other, for the reading and for its messages.
struct Hemispheres
{
    const char* name; // "latitude"
    double limit;
    QChar positive; // N or E
    QChar negative; // S or W
    const char* range; // "from -90 (south) to 90 (north)"
    const char* example;
};

const Hemispheres kLatitude{"latitude", 90.0, u'N', u'S', "from -90 (south) to 90 (north)", "48.1375 or -33.4489"};
const Hemispheres kLongitude{"longitude", 180.0, u'E', u'W', "from -180 (west) to 180 (east)", "11.575 or -70.6693"};

FieldReading<double> ReadDegrees(const QString& typed, const Hemispheres& kind)
{
    QString text = typed.trimmed().toUpper();
    // A lone "S" gets past this test, is empty once the letter is cut off, and is refused as no
    // number.
    if (text.isEmpty())
        return {};
    double sign = 1.0;
    if (text.endsWith(kind.positive) || text.endsWith(kind.negative)) {
        // "33.4489 S" becomes "33.4489" with sign -1, so -33.4489.
        sign = text.endsWith(kind.negative) ? -1.0 : 1.0;
        text.chop(1);
        text = text.trimmed();
        // "-33 S" would say south twice, or north.
        if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
            text.clear();
    }
    // A comma is a decimal point here, so "1,234.5" turns into "1.234.5" and is refused rather
    // than read as 1234.5.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool isNumber = false;
    const double value = text.toDouble(&isNumber) * sign;
    // A NaN compares false with the limit and would pass the range test, so it is stopped here.
    if (!isNumber || !std::isfinite(value)) {
        return {std::nullopt,
            QStringLiteral("The %1 '%2' is not a number of degrees, e.g. %3.")
                .arg(QLatin1String(kind.name), typed.trimmed(), QLatin1String(kind.example))};
    }
    if (std::abs(value) > kind.limit) {
        return {std::nullopt,
            QStringLiteral("The %1 %2 is out of range: it goes %3.")
                .arg(QLatin1String(kind.name), typed.trimmed(), QLatin1String(kind.range))};
    }
    return {value, {}};
}

} // namespace

QString DefaultServer()
{
    return QString::fromUtf8(share::kDefaultServer.data(), static_cast<qsizetype>(share::kDefaultServer.size()));
}

FieldReading<double> ReadLatitude(const QString& text)
{
    return ReadDegrees(text, kLatitude);
}

FieldReading<double> ReadLongitude(const QString& text)
{
    return ReadDegrees(text, kLongitude);
}

FieldReading<QString> ReadCallSign(const QString& typed)
{
    const CallSignCheck check = CheckCallSign(typed.toStdString());
    const QString text = QString::fromStdString(check.callSign);
    const QString fault = QString::fromStdString(CallSignFaultText(check));
    switch (check.fault) {
    case CallSignFault::None:
        return {text, {}};
    case CallSignFault::Empty:
        return {};
    // Leaves the long text out: "The call sign is 46 characters long; at most 45 are taken."
    case CallSignFault::TooLong:
        return {std::nullopt, QStringLiteral("The call sign %1.").arg(fault)};
    case CallSignFault::Blank:
    case CallSignFault::Character:
        break;
    }
    return {std::nullopt, QStringLiteral("The call sign '%1' %2.").arg(text, fault)};
}

FieldReading<QString> ReadServer(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty()) {
        return {std::nullopt,
            QStringLiteral("The server '%1' is not a web address: it starts with https:// and a "
                           "host, e.g. %2")
                .arg(text, DefaultServer())};
    }
    // The trimmed text is returned, not the form QUrl makes of it.
    return {text, {}};
}

} // namespace orvex::station
