#pragma once

#include <qcustomplot.h>

namespace orvex::ui {

// Time ticks (UTC) whose labels say as much as their spacing needs: the year and month while
// the ticks are months apart, the date while they are days apart, then the time of day to the
// minute, the second or the millisecond, so that a year and a single pass both read well.
class DateTicker : public QCPAxisTickerDateTime
{
public:
    DateTicker();

    // The label format for ticks this many seconds apart.
    static QString formatFor(double tickStepSeconds);

protected:
    double getTickStep(const QCPRange& range) override;
};

} // namespace orvex::ui
