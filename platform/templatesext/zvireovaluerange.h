// The arithmetic of the value controls (slider, range slider, dial): a value in a range
// `from`..`to` (either way round), its position as a fraction of the range, the
// position as drawn (flipped for vertical and for mirrored horizontal controls), and
// snapping to whole steps from `from`.
#pragma once

namespace ZVireoValueRange {

// The value held inside the range (from and to may be in either order). NaN stays NaN.
double clamp(double value, double from, double to);

// (value - from) / (to - from), held in [0, 1]; 0 for an empty range or a NaN result.
double position(double value, double from, double to);

// The position along the control as laid out: 1 - position for a vertical control
// (from at the bottom) and for a mirrored horizontal one, else the position.
double visualPosition(double position, bool horizontal, bool mirrored);

// The value at a position (0..1) of the range.
double valueAt(double position, double from, double to);

// The value moved to the nearest whole step from `from`, held in the range; the value
// itself when the step is not a positive finite number.
double snap(double value, double from, double to, double stepSize);

// A position moved to the nearest step position.
double snapPosition(double position, double from, double to, double stepSize);

}  // namespace ZVireoValueRange
