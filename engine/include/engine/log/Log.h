#pragma once
// The log sink: every info, warning and error line of the engine and the game
// goes through here. Tests read the captured lines; the runner prints them or
// writes them to a file.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : uint8_t { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);
    // A line of two pieces, joined where the line is kept: no string is
    // built for it on the way, and once the kept lines have come round, no
    // allocation is made for a line no longer than those before it.
    static void Write(LogLevel level, std::string_view text, std::string_view more);
    static void Info(std::string_view text, std::string_view more);
    static void Warning(std::string_view text, std::string_view more);
    // A line the user must see even when it comes before the runner has
    // connected its sink (the settings store's recovery lines): while no
    // sink is set it is also held, and the next sink gets it first. Held
    // lines are dropped with ClearLines().
    static void WriteHeld(LogLevel level, std::string_view text);

    // Lines kept in memory (tests read them). Capture is on by default and
    // bounded: the oldest lines are dropped past the limit.
    static const std::vector<LogLine>& Lines();
    static void ClearLines();
    static bool Contains(std::string_view fragment);
    static size_t Count(std::string_view fragment);

    // One extra sink (the runner's console or file). Empty function = none.
    // A new sink first receives the held lines, in order.
    static void SetSink(std::function<void(const LogLine&)> sink);
    // Echo lines to standard error (off by default; tests keep it off).
    static void SetEcho(bool echo);
};

const char* ToString(LogLevel level);

}  // namespace engine
