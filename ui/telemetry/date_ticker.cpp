#include "ui/telemetry/date_ticker.h"

#include <cmath>

namespace orvex::ui {

namespace {

constexpr double kDay = 86400.0;
// QCustomPlot's month and year steps are whole months and years of 30.4375 days each.
constexpr double kMonth = 28 * kDay;
constexpr double kYear = 365 * kDay;

bool IsMultipleOf(double step, double unit)
{
    const double units = step / unit;
    return std::abs(units - std::round(units)) < 1e-9 * units;
}

} // namespace

DateTicker::DateTicker()
{
    setDateTimeSpec(Qt::UTC);
    setDateTimeFormat(formatFor(1.0));
}

QString DateTicker::formatFor(double tickStepSeconds)
{
    if (tickStepSeconds >= kYear)
        return QStringLiteral("yyyy");
    if (tickStepSeconds >= kMonth)
        return QStringLiteral("yyyy-MM");
    // A step of 2.5 minutes puts ticks on half minutes: they need their seconds.
    if (tickStepSeconds >= kDay && IsMultipleOf(tickStepSeconds, kDay))
        return QStringLiteral("yyyy-MM-dd");
    if (tickStepSeconds >= 60 && IsMultipleOf(tickStepSeconds, 60))
        return QStringLiteral("yyyy-MM-dd\nhh:mm");
    if (tickStepSeconds >= 1 && IsMultipleOf(tickStepSeconds, 1))
        return QStringLiteral("yyyy-MM-dd\nhh:mm:ss");
    return QStringLiteral("yyyy-MM-dd\nhh:mm:ss.zzz");
}

double DateTicker::getTickStep(const QCPRange& range)
{
    const double step = QCPAxisTickerDateTime::getTickStep(range);
    setDateTimeFormat(formatFor(step));
    return step;
}

} // namespace orvex::ui
