// The units a shape's drawing and its hit test share, so both read a shape's
// frame and rotation alike.
#pragma once

namespace vuro::pieces {

inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// Negative and NaN sizes draw nothing.
inline double size_or_zero(double value) { return value > 0 ? value : 0; }

}  // namespace vuro::pieces
