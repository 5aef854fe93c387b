#include "PelliorSDK/TimeFormatUtil.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr uint64_t kMsPerSecond = 1000;
constexpr uint64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr uint64_t kMsPerHour = 60 * kMsPerMinute;

// |value| without the overflow of negating the most negative number.
uint64_t Magnitude(int64_t value) {
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// A finite, non-negative count of milliseconds as a whole number, rounded
// half away from zero, saturating at the largest 64-bit value.
uint64_t WholeMilliseconds(double ms) {
    double rounded = std::floor(ms + 0.5);
    // 2^64 is exactly representable; anything at or above it saturates.
    if (rounded >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(rounded);
}

std::string Format(uint64_t ms, bool negative, bool wrap24, bool withMs, int digits) {
    uint64_t hours = ms / kMsPerHour;
    if (wrap24) hours %= 24;
    unsigned minutes = static_cast<unsigned>((ms / kMsPerMinute) % 60);
    unsigned secs = static_cast<unsigned>((ms / kMsPerSecond) % 60);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%s%02" PRIu64 ":%02u:%02u", negative ? "-" : "", hours, minutes, secs);
    std::string out(buf, static_cast<size_t>(std::max(n, 0)));
    if (withMs) {
        char frac[8];
        std::snprintf(frac, sizeof frac, "%03u", static_cast<unsigned>(ms % 1000));
        out += '.';
        out.append(frac, static_cast<size_t>(std::clamp(digits, 1, 3)));
    }
    return out;
}

}  // namespace

std::string TimeFormatUtil::ToHms(double seconds, bool allowNegativeSign) {
    if (!std::isfinite(seconds)) return "00:00:00";
    uint64_t ms = WholeMilliseconds(std::fabs(seconds) * 1000.0);
    return Format(ms, seconds < 0 && allowNegativeSign, false, false, 3);
}

std::string TimeFormatUtil::ToHms(float seconds, bool allowNegativeSign) {
    return ToHms(static_cast<double>(seconds), allowNegativeSign);
}

std::string TimeFormatUtil::ToHmsWrap24(double seconds) {
    if (!std::isfinite(seconds)) return "00:00:00";
    return Format(WholeMilliseconds(std::fabs(seconds) * 1000.0), false, true, false, 3);
}

std::string TimeFormatUtil::ToHmsFromMilliseconds(int64_t milliseconds, bool allowNegativeSign,
                                                  bool includeMilliseconds, int millisecondDigits) {
    return Format(Magnitude(milliseconds), milliseconds < 0 && allowNegativeSign, false, includeMilliseconds,
                  millisecondDigits);
}

std::string TimeFormatUtil::ToHmsFromMilliseconds(double milliseconds, bool allowNegativeSign,
                                                  bool includeMilliseconds, int millisecondDigits) {
    if (!std::isfinite(milliseconds)) return includeMilliseconds ? "00:00:00.000" : "00:00:00";
    return Format(WholeMilliseconds(std::fabs(milliseconds)), milliseconds < 0 && allowNegativeSign, false,
                  includeMilliseconds, millisecondDigits);
}

std::string TimeFormatUtil::Wrap24FromMilliseconds(int64_t milliseconds, bool includeMilliseconds) {
    return Format(Magnitude(milliseconds), false, true, includeMilliseconds, 3);
}
