/*
 * Turns the command line into a RunnerOptions, or into a one-line refusal. Declare binds the
 * option table to a CLI11 app: plain text and flags land straight in the RunnerOptions, while
 * numbers, dates, sizes and KEY=VALUE pairs wait in Texts. ParseOptions then converts and
 * range-checks those, tests which options go together, and stops at the first problem.
 * ApplyDemoHeader sends a timeline's header through the same parser and merges the result into
 * options already filled from the command line, so it has to come second.
 */
#include "RunnerOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "WindowInput.h"
#include "engine/math/TextUtil.h"
#include "engine/store/SettingsStore.h"

namespace bearworld {

namespace {

// The values as typed; checked once CLI11 has sorted the words out.
struct Texts {
    // Empty means the option was not given: ParseOptions refuses an option typed with an empty
    // value before it reads these.
    std::string frames, seconds, frameTime, seed, date, size, windowSize, traceEvery;
    std::vector<std::string> settings, remote;
};

// Declares every option on `app`. The same table serves parsing and --help.
void Declare(CLI::App& app, RunnerOptions& o, Texts& t) {
    // CLI11 keeps references to the fields of `o` and `t` and writes them while parsing, so both
    // must live until the parse is over. A field whose option is absent keeps its default.
    app.name("bearworld");
    app.description(
        "Plays the game headless at a fixed frame time, driven by an optional input timeline.\n"
        "With neither --scene, --input nor --demo it plays the whole game from an empty data folder\n"
        "(--demo whole-game); --demo main-road plays the short road with the tutorial done.\n"
        "With --window a person plays it live in a window, from the first scene (or the --scene given),\n"
        "or watches --demo NAME play there; the run ends when the window is closed.");
    app.set_help_flag("-h,--help", "this list of options");
    auto text = [&](const char* name, std::string& into, const char* type, const char* what) {
        app.add_option(name, into, what)->type_name(type);
    };
    // CLI11 lets an option bound to a vector take several words at once. Here each occurrence
    // takes exactly one and repeats add up: `--watch A --watch B` gives two entries, and in
    // `--watch A B` the B is left over.
    auto list = [&](const char* name, std::vector<std::string>& into, const char* type, const char* what) {
        app.add_option(name, into, what)->type_name(type)->expected(1)->allow_extra_args(false)->take_all();
    };
    text("--scene", o.scene, "NAME|INDEX", "start in this scene (a name or a build index) instead of build index 0");
    text("--frames", t.frames, "N", "run this many frames (0 to 100000000)");
    text("--seconds", t.seconds, "S", "run this many seconds (0 to 86400)");
    text("--frame-time", t.frameTime, "S", "the fixed frame time in seconds (0.0001 to 1; default 1/60)");
    text("--input", o.inputFile, "FILE", "play this input timeline (format at the top of app/InputTimeline.h)");
    text("--demo", o.demo, "NAME",
         "play the bundled timeline content/demo/NAME.txt (whole-game, main-road, level_1..level_4, arena)");
    text("--data", o.dataDir, "DIR", "the data folder (default $BEARWORLD_DATA, else the user's data home)");
    app.add_flag("--fresh", o.fresh, "empty the data folder before the run starts");
    list("--set", t.settings, "KEY=VALUE", "store this setting before the run starts (repeatable)");
    text("--seed", t.seed, "N", "the random seed (a whole number, default 1)");
    text("--date", t.date, "YYYY-MM-DD", "the local date of the run (default 2026-01-01)");
    text("--log", o.logFile, "FILE", "write every log line to this file");
    app.add_flag("--quiet", o.quiet, "print nothing on the console");
    text("--events", o.eventsFile, "FILE", "write every analytics event and user property, one JSON object a line");
    text("--report", o.reportFile, "FILE", "write JSON at exit: scene, frames, times, settings, watched objects");
    list("--watch", o.watch, "OBJECT", "put this object's pose in the report (repeatable)");
    text("--trace", o.traceFile, "FILE",
         "write the watched objects' position, rotation, activity, parent and body velocity, one JSON line a frame");
    text("--trace-every", t.traceEvery, "N", "trace every Nth frame only (1 to 100000000, default 1)");
    text("--network", o.network, "online|offline", "the device's reachability at the start (default online)");
    list("--remote", t.remote, "KEY=VALUE", "a value on the simulated remote configuration (repeatable)");
    text("--ads", o.ads, "fill|nofill|never|late|failshow",
         "how the simulated ad network answers loads (default fill; late: fills 3 s after the request; "
         "failshow: fills, and every shown ad fails after it opened)");
    text("--consent", o.consent, "allowed|required-accept|required-decline",
         "where the device is and what the user answers to the consent form (default allowed)");
    app.add_flag("--window", o.window,
                 "play live in a window at the display's rate (keys below); progress is kept in the data folder");
    text("--window-size", t.windowSize, "WxH", "the window's size in pixels (default 1280x720)");
    text("--content", o.contentDir, "DIR", "the content folder (default the one the runner was built with)");
    text("--size", t.size, "WxH", "the screen size in pixels (1 to 8192 each; default 1920x1080); screen canvases scale to it");
    text("--screenshot", o.screenshot, "FILE", "draw the last frame and write it as a PNG");
    app.add_flag("--overview", o.overview,
                 "take the --screenshot picture from straight above the scene, all its solid ground in view");
    text("--shots", o.shotsDir, "DIR", "draw a picture at each line of the run's account, into this folder");
    app.footer("\n" + KeyMapText());
    // Words that no option claims are collected instead of thrown, so that ParseOptions can refuse
    // them in its own words.
    app.allow_extras();
}

// The whole text has to be the number: "5s" stops strtod at the 's' and is refused. "nan" and
// "1e999", which overflows to infinity, fail the finite test. `out` may be written even when the
// result is false.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Digits only, since strtoull would accept "-1" and wrap it to a huge number. Twenty characters
// are as many as the largest 64-bit value has; a twenty-digit number beyond it is caught through
// errno, which is cleared first because strtoull leaves it alone on success.
bool ParseWhole(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
    errno = 0;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && out <= max;
}

bool ParseDate(const std::string& text, engine::DateTime& out) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    // With every other position known to be a digit, the stoi calls below cannot throw.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)), d = std::stoi(text.substr(8, 2));
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before it indexes kDays, and `leap` adds one day to February:
    // 2024-02-29 passes (28 + 1), while 2100-02-29 fails because 2100 divides by 100 but not by
    // 400. `out` is untouched until the date has passed.
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap)) return false;
    out = engine::DateTime{};
    out.year = y;
    out.month = m;
    out.day = d;
    return true;
}

// Whatever was typed, a refusal stays one line of UTF-8.
std::string Quoted(const std::string& v) { return "'" + engine::TextUtil::Escaped(v) + "'"; }

bool ValidUtf8(const std::string& text) { return engine::TextUtil::EscapeInvalidUtf8(text) == text; }

// Splits at the first '=', so "a=b=c" gives the key "a" and the value "b=c". "a=" is an empty
// value, but "=b" has no key and is refused. Pairs are appended in the order typed, and a repeated
// key stays in the list twice.
bool KeyValue(const char* option, const std::string& v, std::vector<std::pair<std::string, std::string>>& into,
              std::string& error) {
    size_t eq = v.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = std::string(option) + " takes KEY=VALUE, not " + Quoted(v);
        return false;
    }
    if (!ValidUtf8(v)) {
        error = std::string(option) + " " + Quoted(v) + " is not valid UTF-8 text";
        return false;
    }
    into.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    return true;
}

// The match is exact, upper and lower case included.
bool OneOf(const char* option, const std::string& v, std::initializer_list<const char*> allowed, std::string& error) {
    for (const char* a : allowed)
        if (v == a) return true;
    std::string names;
    size_t i = 0;
    for (const char* a : allowed) {
        // The separator goes before each name but the first, " or " before the last: three names
        // read "a, b or c", two read "a or b".
        names += (i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ") + std::string(a);
        ++i;
    }
    error = std::string(option) + " takes " + names + ", not " + Quoted(v);
    return false;
}

// CLI11's words for a missing or repeated value, in this runner's.
std::string OneLine(const CLI::ParseError& e) {
    std::string what = e.what();
    // CLI11 puts the option's name before a colon. With no colon, find gives npos and the whole
    // text is taken.
    std::string option = what.substr(0, what.find(':'));
    if (what.find("missing") != std::string::npos) return option + " needs a value";
    if (what.find("At Most") != std::string::npos) return option + " is given more than once";
    // Anything else is still one line of UTF-8, whatever the words held.
    return engine::TextUtil::Escaped(what);
}

}  // namespace

// Exactly kMaxFrames still passes. A day at 1/60 s is about 5.2 million frames and fits; a day at
// 0.0001 s is about 864 million and does not. `frameTime` must be above zero.
bool WithinFrameCap(const std::string& what, double seconds, float frameTime, std::string& error) {
    const double frames = seconds / static_cast<double>(frameTime);
    if (frames <= static_cast<double>(kMaxFrames)) return true;
    error = what + " at a frame time of " + engine::TextUtil::FormatNumber(frameTime) + " s is more than " +
            std::to_string(kMaxFrames) + " frames";
    return false;
}

std::string UsageText() {
    RunnerOptions o;
    Texts t;
    CLI::App app;
    Declare(app, o, t);
    return app.help();
}

// Fills `o` as it goes, so after a false return it may hold some of the new values. After --help
// it returns true with `help` set and none of the checks below run, so a caller looks at `help`
// before the rest.
bool ParseOptions(const std::vector<std::string>& args, RunnerOptions& o, std::string& error) {
    Texts t;
    CLI::App app;
    Declare(app, o, t);
    // CLI11's vector overload of parse takes the words last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError, so this handler has to stand before the general one
        // or asking for help would count as a mistake.
        o.help = true;
        return true;
    } catch (const CLI::ParseError& e) {
        error = OneLine(e);
        return false;
    }
    if (!app.remaining().empty()) {
        error = "unknown argument " + Quoted(app.remaining().front());
        return false;
    }
    // An option directly followed by another takes no value from it, and
    // an empty value is no value.
    for (CLI::Option* opt : app.get_options()) {
        for (const std::string& v : opt->results()) {
            // Flags expect no value and are passed over. A single dash is let through, so that
            // "--seconds -1" reaches the range check and gets the message that names the limits.
            if (opt->get_expected_min() > 0 && (v.empty() || v.rfind("--", 0) == 0)) {
                error = opt->get_name() + " needs a value";
                return false;
            }
        }
    }

    double n = 0;
    unsigned long long whole = 0;
    // From here on, non-empty text means the option was given.
    if (!t.frames.empty()) {
        if (!ParseWhole(t.frames, kMaxFrames, whole)) {
            error = "--frames takes a whole number from 0 to " + std::to_string(kMaxFrames) + ", not " + Quoted(t.frames);
            return false;
        }
        o.frames = static_cast<long>(whole);
    }
    if (!t.traceEvery.empty()) {
        // ParseWhole knows only an upper limit, so zero is ruled out here; the trace uses this
        // number as a divisor.
        if (!ParseWhole(t.traceEvery, kMaxFrames, whole) || whole < 1) {
            error = "--trace-every takes a whole number from 1 to " + std::to_string(kMaxFrames) + ", not " +
                    Quoted(t.traceEvery);
            return false;
        }
        o.traceEvery = static_cast<long>(whole);
    }
    if (!t.seconds.empty()) {
        if (!ParseNumber(t.seconds, n) || n < 0 || n > kMaxSeconds) {
            error = "--seconds takes a number of seconds from 0 to 86400, not " + Quoted(t.seconds);
            return false;
        }
        o.seconds = n;
    }
    if (!t.frameTime.empty()) {
        // Compared as a double, before the narrowing: 0.0001 as a float is slightly below
        // kMinFrameTime, and the lowest permitted value would be refused.
        if (!ParseNumber(t.frameTime, n) || n < kMinFrameTime || n > kMaxFrameTime) {
            error = "--frame-time takes seconds from 0.0001 to 1, not " + Quoted(t.frameTime);
            return false;
        }
        o.frameTime = static_cast<float>(n);
    }
    // With the largest 64-bit value as the limit, only the overflow check inside ParseWhole can
    // turn a run of digits down.
    if (!t.seed.empty() && !ParseWhole(t.seed, UINT64_MAX, o.seed)) {
        error = "--seed takes a whole number from 0 to 18446744073709551615, not " + Quoted(t.seed);
        return false;
    }
    if (!t.date.empty()) {
        engine::DateTime d;
        if (!ParseDate(t.date, d)) {
            error = "--date takes a date YYYY-MM-DD from 1970-01-01 on, not " + Quoted(t.date);
            return false;
        }
        o.date = d;
    }
    for (const std::string& v : t.settings) {
        if (!KeyValue("--set", v, o.settings, error)) return false;
        // A whole number is stored as one: outside 32 bits it would turn
        // into a float and read back as another number.
        const std::string& value = o.settings.back().second;
        // Skips one leading sign and no more: "-5" is checked from its second character, while
        // "--5" and "3.5" do not count as whole numbers and go on to ParseEntry. An empty value or
        // a lone sign does too.
        size_t digits = value.find_first_not_of("+-") == 1 ? 1 : 0;
        if (value.size() > digits && value.find_first_not_of("0123456789", digits) == std::string::npos) {
            errno = 0;
            long long n = std::strtoll(value.c_str(), nullptr, 10);
            // errno covers numbers too long even for 64 bits. 2147483647 passes, 2147483648 does
            // not.
            if (errno != 0 || n < INT32_MIN || n > INT32_MAX) {
                error = "--set " + Quoted(v) + ": whole numbers run from -2147483648 to 2147483647";
                return false;
            }
        }
        // What the store would refuse (a number beyond the float range) is
        // refused here, before the run touches anything.
        engine::SettingsEntry entry;
        std::string problem;
        // Only the verdict counts: `entry` is dropped, and the pair stays in `o.settings` as text.
        if (!engine::SettingsStore::ParseEntry(o.settings.back().first, value, entry, problem)) {
            error = "--set " + Quoted(v) + ": " + problem;
            return false;
        }
    }
    if (!t.windowSize.empty()) {
        unsigned long long w = 0, h = 0;
        size_t x = t.windowSize.find('x');
        // Both halves must be whole numbers around the first lower-case 'x'. "1280x" has an empty
        // half, and "1280x720x2" leaves "720x2", which is not all digits. ParseWhole enforces the
        // upper limit; the lower one is compared once both halves are read.
        if (x == std::string::npos || !ParseWhole(t.windowSize.substr(0, x), kMaxWindowSide, w) ||
            !ParseWhole(t.windowSize.substr(x + 1), kMaxWindowSide, h) || w < kMinWindowSide || h < kMinWindowSide) {
            error = "--window-size takes WIDTHxHEIGHT, each from 64 to 16384 pixels, not " + Quoted(t.windowSize);
            return false;
        }
        o.windowWidth = static_cast<int>(w);
        o.windowHeight = static_cast<int>(h);
    }
    // Values for the remote configuration get no number check; any UTF-8 text will do.
    for (const std::string& v : t.remote)
        if (!KeyValue("--remote", v, o.remote, error)) return false;
    // The defaults pass through these lists as well, so a changed default in RunnerOptions has to
    // appear here too.
    if (!OneOf("--ads", o.ads, {"fill", "nofill", "never", "late", "failshow"}, error) ||
        !OneOf("--consent", o.consent, {"allowed", "required-accept", "required-decline"}, error) ||
        !OneOf("--network", o.network, {"online", "offline"}, error))
        return false;
    if (!o.demo.empty()) {
        // The name becomes part of a path, content/demo/NAME.txt. Without dots and slashes it
        // cannot point into another folder.
        bool plain = o.demo.size() <= 64 && std::all_of(o.demo.begin(), o.demo.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
        if (!plain) {
            error = "--demo takes a name of letters, digits, '-' and '_', not " + Quoted(o.demo);
            return false;
        }
        if (!o.inputFile.empty()) {
            error = "--demo and --input cannot be used together";
            return false;
        }
    }
    if (!t.size.empty()) {
        unsigned long long w = 0, h = 0;
        size_t x = t.size.find('x');
        // Zero passes ParseWhole, so it is tested separately: "0x10" reads as width 0 and height
        // 10 and is refused.
        if (x == std::string::npos || !ParseWhole(t.size.substr(0, x), kMaxScreenSide, w) ||
            !ParseWhole(t.size.substr(x + 1), kMaxScreenSide, h) || w == 0 || h == 0) {
            error = "--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxScreenSide) + ", not " + Quoted(t.size);
            return false;
        }
        o.screenWidth = static_cast<int>(w);
        o.screenHeight = static_cast<int>(h);
    }
    // This asks whether each was given, not what it holds: "--frames 0 --seconds 0" is refused
    // too.
    if (o.frames && o.seconds) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    // Left until the end because it needs the final frame time, wherever --frame-time stood among
    // the words. --frames was held to the same cap when it was read.
    if (o.seconds && !WithinFrameCap("--seconds " + t.seconds, *o.seconds, o.frameTime, error)) return false;
    return true;
}

// `o` stays unchanged until the whole header has been accepted, so a refusal leaves the command
// line's options as they were.
bool ApplyDemoHeader(const std::string& text, const std::string& demo, RunnerOptions& o, std::string& error) {
    std::vector<std::string> words;
    std::istringstream lines(text);
    // The header ends at the first line that does not start with "#!"; later ones are not read.
    // Words are split at white space and quotes mean nothing, so a value cannot contain a space.
    for (std::string line; std::getline(lines, line) && line.rfind("#!", 0) == 0;) {
        std::istringstream in(line.substr(2));
        for (std::string w; in >> w;) words.push_back(w);
    }
    if (words.empty()) return true;
    for (const std::string& w : words) {
        // The option must be a word of its own: "--set a=1" is accepted, "--set=a=1" is not. Words
        // without the two dashes are left to ParseOptions.
        if (w.rfind("--", 0) == 0 && w != "--scene" && w != "--set" && w != "--fresh") {
            error = "demo '" + demo + "': its header may set --scene, --set and --fresh, not " + Quoted(w);
            return false;
        }
    }
    // Parsed into a separate set, so that the defaults of options the header leaves out cannot
    // overwrite what the command line chose.
    RunnerOptions d;
    if (!ParseOptions(words, d, error)) {
        error = "demo '" + demo + "': " + error;
        return false;
    }
    if (o.scene.empty()) o.scene = d.scene;
    // A header with a=1 and a command line with a=2 give a=1, a=2: both stay, the typed one later.
    o.settings.insert(o.settings.begin(), d.settings.begin(), d.settings.end());
    // A folder named with --data is not emptied on a timeline's say-so. A --fresh typed by the
    // user stands either way.
    if (d.fresh && o.dataDir.empty()) o.fresh = true;
    return true;
}

}  // namespace bearworld
