#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Log;
using engine::LogLevel;
using engine::LogLine;

// A line of two pieces reads as one, in the kept lines and at the sink; once
// the kept lines have come round, a line written over a dropped one's
// storage holds only its own text.
TEST(Log, TwoPieceLinesAndLinesKeptOverDroppedOnesReadAsWritten) {
    Log::ClearLines();
    std::vector<std::string> sunk;
    Log::SetSink([&](const LogLine& line) { sunk.push_back(line.text); });
    Log::Info("✅ Event Sent: ", "object_hit");
    Log::Warning("queued: ", "");
    ASSERT_EQ(sunk, (std::vector<std::string>{"✅ Event Sent: object_hit", "queued: "}));
    Log::SetSink({});
    EXPECT_EQ(Log::Lines()[1].level, LogLevel::Warning);

    for (int i = 0; i < 30000; ++i) Log::Info("a long line that does not fit in a short string, number ", std::to_string(i));
    Log::Error("x");
    Log::Write(LogLevel::Info, "y", "z");
    const auto& lines = Log::Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 3].text, "a long line that does not fit in a short string, number 29999");
    EXPECT_EQ(lines[lines.size() - 2].text, "x");
    EXPECT_EQ(lines[lines.size() - 2].level, LogLevel::Error);
    EXPECT_EQ(lines.back().text, "yz");
    EXPECT_EQ(lines.back().level, LogLevel::Info);
    EXPECT_EQ(Log::Count("number 2999"), 10u) << "29990 to 29999; 2999 went with an oldest half";
    EXPECT_FALSE(Log::Contains("Event Sent")) << "dropped with the oldest half";
    Log::ClearLines();
    EXPECT_TRUE(Log::Lines().empty());
}
