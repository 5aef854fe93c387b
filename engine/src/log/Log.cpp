/*
 * Keeps a history of log lines and passes each new one to an optional sink and, when echo is on,
 * to stderr. Lines written through WriteHeld while no sink is set are also put aside, and SetSink
 * replays them to the next sink installed.
 */
#include "engine/log/Log.h"

#include <cstdio>

#include "engine/core/RecycledHistory.h"

namespace engine {
namespace {

constexpr size_t kMaxKeptLines = 20000;
constexpr size_t kMaxHeldLines = 200;

struct LogState {
    RecycledHistory<LogLine> lines{kMaxKeptLines};
    std::function<void(const LogLine&)> sink;
    std::vector<LogLine> held;
    bool echo = false;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text, std::string_view more) {
    LogState& s = State();
    LogLine& line = s.lines.Next();
    line.level = level;
    // Assigning first discards whatever text the entry from Next still holds.
    line.text.assign(text);
    line.text.append(more);
    if (s.sink) s.sink(line);
    if (s.echo) std::fprintf(stderr, "[%s] %s\n", ToString(level), line.text.c_str());
}

void Log::Write(LogLevel level, std::string_view text) { Write(level, text, {}); }

void Log::WriteHeld(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Once 200 lines are held, further ones are not put aside but still reach the history through
    // Write.
    if (!s.sink && s.held.size() < kMaxHeldLines) s.held.push_back(LogLine{level, std::string(text)});
    Write(level, text);
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Info(std::string_view text, std::string_view more) { Write(LogLevel::Info, text, more); }
void Log::Warning(std::string_view text, std::string_view more) { Write(LogLevel::Warning, text, more); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

const std::vector<LogLine>& Log::Lines() { return State().lines.Items(); }
void Log::ClearLines() {
    State().lines.Clear();
    State().held.clear();
}

bool Log::Contains(std::string_view fragment) { return Count(fragment) > 0; }

// Counts lines, not occurrences: a line with the fragment twice adds one, and an empty fragment
// matches every line.
size_t Log::Count(std::string_view fragment) {
    size_t n = 0;
    for (const LogLine& l : State().lines.Items())
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void Log::SetSink(std::function<void(const LogLine&)> sink) {
    LogState& s = State();
    s.sink = std::move(sink);
    if (!s.sink) return;
    // Moved to a local first, so a sink that itself calls WriteHeld or ClearLines cannot change
    // the list being replayed. Setting an empty sink returns before this and leaves the held lines
    // for the next one.
    std::vector<LogLine> held = std::move(s.held);
    s.held.clear();
    for (const LogLine& line : held) s.sink(line);
}
void Log::SetEcho(bool echo) { State().echo = echo; }

}  // namespace engine
