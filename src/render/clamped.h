// Double-to-integer conversion that cannot leave the integer's range.
#pragma once
#include <cstdint>

// Truncates toward zero after clamping into [low, high]; not-a-number gives
// low. low and high must be whole numbers within the range of int32_t.
inline int32_t truncClamped(double value, double low, double high)
{
    if (value > high) {
        return static_cast<int32_t>(high);
    }
    if (value >= low) {
        return static_cast<int32_t>(value);
    }
    return static_cast<int32_t>(low);
}
