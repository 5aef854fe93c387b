#pragma once
// Durations as hours, minutes and seconds of two digits each, separated by
// colons ("01:02:05"); hours are not wrapped unless the name says so and
// take more digits from 100 on.
//
// Inputs of any size are safe: values that are not finite numbers read as
// zero, and magnitudes beyond what whole milliseconds can hold in 64 bits
// saturate at that limit instead of overflowing.
#include <cstdint>
#include <string>

class TimeFormatUtil {
public:
    // The magnitude brought to whole milliseconds (halves away from zero),
    // then cut to whole seconds; "-" in front for a negative input when
    // allowed.
    static std::string ToHms(double seconds, bool allowNegativeSign = false);
    static std::string ToHms(float seconds, bool allowNegativeSign = false);
    // Hours 0..23, no sign.
    static std::string ToHmsWrap24(double seconds);
    // With includeMilliseconds: "." and the first 1 to 3 digits of the
    // three-digit milliseconds.
    static std::string ToHmsFromMilliseconds(int64_t milliseconds, bool allowNegativeSign = false,
                                             bool includeMilliseconds = false, int millisecondDigits = 3);
    static std::string ToHmsFromMilliseconds(double milliseconds, bool allowNegativeSign = false,
                                             bool includeMilliseconds = false, int millisecondDigits = 3);
    static std::string Wrap24FromMilliseconds(int64_t milliseconds, bool includeMilliseconds = false);
};
