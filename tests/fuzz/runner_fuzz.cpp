// The runner's command line: one word a line, after optional "#!" lines of
// a demo's header. Parsed as the runner parses them:
//  - nothing is thrown;
//  - a refusal is one line of UTF-8;
//  - every accepted value lies in its documented range.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/RunnerOptions.h"
#include "engine/math/TextUtil.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Ends the process with abort, which the fuzzer reports as a crash and keeps the input for. Unlike
// assert, it still works when NDEBUG is defined.
void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "runner_fuzz: %s\n", what);
    std::abort();
}

void CheckRefusal(bool accepted, const std::string& error) {
    if (accepted) return;
    Require(!error.empty(), "a refusal without a line");
    Require(error.find('\n') == std::string::npos && error.find('\r') == std::string::npos,
            "a refusal of more than one line");
    Require(engine::TextUtil::IsValidUtf8(error), "a refusal that is not UTF-8");
}

void CheckRanges(const bearworld::RunnerOptions& o) {
    using namespace bearworld;
    // With help asked for, none of the ranges below are required to hold.
    if (o.help) return;
    Require(!o.frames || (*o.frames >= 0 && *o.frames <= kMaxFrames), "--frames out of range");
    Require(!o.seconds || (std::isfinite(*o.seconds) && *o.seconds >= 0 && *o.seconds <= kMaxSeconds),
            "--seconds out of range");
    // The bounds are narrowed to float before comparing: 0.1 as a float is slightly above 0.1 as a
    // double, so a value exactly on a limit could otherwise fail.
    Require(o.frameTime >= static_cast<float>(kMinFrameTime) && o.frameTime <= static_cast<float>(kMaxFrameTime),
            "--frame-time out of range");
    // Two values in range can still make too long a run together: 10 seconds at 0.02 a frame are
    // 500 frames, and that quotient is what must stay under the cap.
    Require(!o.seconds || *o.seconds / o.frameTime <= static_cast<double>(kMaxFrames), "a run past the frame cap");
    Require(!(o.frames && o.seconds), "--frames and --seconds together");
    Require(o.ads == "fill" || o.ads == "nofill" || o.ads == "never", "--ads out of range");
    Require(o.network == "online" || o.network == "offline", "--network out of range");
    Require(o.consent == "allowed" || o.consent == "required-accept" || o.consent == "required-decline",
            "--consent out of range");
    Require(!o.date || o.date->year >= 1970, "--date out of range");
    for (const auto& [key, value] : o.settings) {
        engine::SettingsEntry entry;
        std::string problem;
        Require(engine::SettingsStore::ParseEntry(key, value, entry, problem), "a --set the store refuses");
    }
    // An empty name passes. The cast matters because isalnum is undefined for negative char
    // values, which bytes above 127 can be.
    for (char c : o.demo)
        Require(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_', "--demo is not a plain name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartInput();
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string header;
    std::vector<std::string> words;
    for (std::string line; std::getline(lines, line);) {
        // Header lines count only before the first word: "#!a", "b", "#!c" give the header "#!a"
        // and the words "b" and "#!c". An empty line is a word too, and ends the header.
        if (words.empty() && line.rfind("#!", 0) == 0) header += line + "\n";
        else words.push_back(line);
    }
    try {
        bearworld::RunnerOptions o;
        std::string error;
        const bool accepted = bearworld::ParseOptions(words, o, error);
        CheckRefusal(accepted, error);
        if (!accepted) return 0;
        CheckRanges(o);
        if (header.empty()) return 0;
        error.clear();
        // The header is applied to the options already parsed, so the ranges are checked again on
        // the combined result, including rules that span two options.
        const bool merged = bearworld::ApplyDemoHeader(header, "fuzz", o, error);
        CheckRefusal(merged, error);
        if (merged) CheckRanges(o);
    } catch (...) {
        // Only a thrown exception arrives here; a failed Require aborts without unwinding.
        Require(false, "an exception escaped");
    }
    return 0;
}
