/*
 * Pure functions between a value in a range and its fraction; snapPosition() chains valueAt(),
 * snap() and position().
 */
#include "zvireovaluerange.h"

#include <algorithm>
#include <cmath>

namespace ZVireoValueRange {

double clamp(double value, double from, double to)
{
    if (std::isnan(value))
        return value;
    // std::clamp needs the lower bound first, so a range such as 10..0 is put in order.
    const double lo = std::min(from, to), hi = std::max(from, to);
    if (std::isnan(lo) || std::isnan(hi))
        return value;
    return std::clamp(value, lo, hi);
}

double position(double value, double from, double to)
{
    const double span = to - from;
    if (span == 0 || std::isnan(span))
        return 0;
    const double p = (clamp(value, from, to) - from) / span;
    if (std::isnan(p))
        return 0;
    return std::clamp(p, 0.0, 1.0);
}

double visualPosition(double position, bool horizontal, bool mirrored)
{
    if (!horizontal || mirrored)
        return 1.0 - position;
    return position;
}

double valueAt(double position, double from, double to)
{
    return from + std::clamp(position, 0.0, 1.0) * (to - from);
}

double snap(double value, double from, double to, double stepSize)
{
    if (!(stepSize > 0) || !std::isfinite(stepSize) || std::isnan(value))
        return clamp(value, from, to);
    const double dir = to >= from ? 1.0 : -1.0;
    // For 10..0 with step 3, value 5 gives -5 / -3, rounded to 2 steps, so 4.
    const double steps = std::round((value - from) / (stepSize * dir));
    // Whole steps can overshoot: 0..10 with step 4 turns 10 into 3 steps, 12, held at 10.
    return clamp(from + steps * stepSize * dir, from, to);
}

double snapPosition(double pos, double from, double to, double stepSize)
{
    return position(snap(valueAt(pos, from, to), from, to, stepSize), from, to);
}

}  // namespace ZVireoValueRange
