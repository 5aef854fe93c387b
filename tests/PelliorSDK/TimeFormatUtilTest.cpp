/*
 * Pins down how TimeFormatUtil turns seconds and milliseconds into clock text, including rounding,
 * signs, NaN, infinities and values beyond 64 bits.
 */
#include "PelliorSDK/TimeFormatUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

TEST(TimeFormatUtil, ToHmsTable) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        bool sign;
        std::string expected;
    };
    // Input is rounded to whole milliseconds, then cut to whole seconds: 59.9996 becomes 60000 ms
    // and reads 00:01:00, while 59.4 stays at 59. The magnitude saturates at the largest unsigned
    // 64-bit millisecond count, 18446744073709551615, which is 5124095576030 h 25 min 51 s.
    const Case cases[] = {
        {3725.4, true, "01:02:05"},
        {-5, true, "-00:00:05"},
        {-5, false, "00:00:05"},
        {25 * 3600.0, true, "25:00:00"},
        {59.4, false, "00:00:59"},
        {59.9996, false, "00:01:00"},
        {0, true, "00:00:00"},
        {100 * 3600.0 + 1, false, "100:00:01"},
        {std::nan(""), true, "00:00:00"},
        {inf, true, "00:00:00"},
        {-inf, true, "00:00:00"},
        // Far beyond 64-bit milliseconds: saturates, never wraps or goes negative.
        {1e300, true, "5124095576030:25:51"},
        {-1e300, true, "-5124095576030:25:51"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeFormatUtil::ToHms(c.seconds, c.sign), c.expected) << c.seconds;
    EXPECT_EQ(TimeFormatUtil::ToHms(2.5f, true), "00:00:02");
}

TEST(TimeFormatUtil, MillisecondFormsAndWraps) {
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(TimeFormatUtil::ToHmsFromMilliseconds(int64_t{3725456}, false, true, 3), "01:02:05.456");
    // Fewer digits cut the fraction rather than round it (456 gives 4), and a request for 9 digits
    // is limited to 3.
    EXPECT_EQ(TimeFormatUtil::ToHmsFromMilliseconds(int64_t{3725456}, false, true, 1), "01:02:05.4");
    EXPECT_EQ(TimeFormatUtil::ToHmsFromMilliseconds(int64_t{3725456}, false, true, 9), "01:02:05.456");
    EXPECT_EQ(TimeFormatUtil::ToHmsFromMilliseconds(int64_t{-1500}, true, true, 2), "-00:00:01.50");
    // The most negative count has no positive twin in 64 bits.
    EXPECT_EQ(TimeFormatUtil::ToHmsFromMilliseconds(lowest, true), "-2562047788015:12:55");
    // A fractional count is rounded: 1499.5 becomes 1500 ms.
    EXPECT_EQ(TimeFormatUtil::ToHmsFromMilliseconds(1499.5, false, true), "00:00:01.500");
    EXPECT_EQ(TimeFormatUtil::ToHmsFromMilliseconds(std::nan(""), true, true), "00:00:00.000");
    EXPECT_EQ(TimeFormatUtil::ToHmsFromMilliseconds(1e30, false), "5124095576030:25:51");
    // 90061 s less one day of 86400 s leaves 3661 s, or 01:01:01.
    EXPECT_EQ(TimeFormatUtil::ToHmsWrap24(25 * 3600.0 + 61), "01:01:01");
    EXPECT_EQ(TimeFormatUtil::Wrap24FromMilliseconds(int64_t{90061001}, true), "01:01:01.001");
    // The sign is dropped and whole days removed: 2562047788015 h modulo 24 is 7.
    EXPECT_EQ(TimeFormatUtil::Wrap24FromMilliseconds(lowest, false), "07:12:55");
}
