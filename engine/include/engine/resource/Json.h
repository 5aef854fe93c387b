#pragma once
// JSON text to values and records and back, over nlohmann::json.
//
// Records take part through nlohmann's to_json/from_json found by argument
// dependent lookup (or the NLOHMANN_DEFINE_TYPE_* macros next to the record).
// Malformed text and values of the wrong shape are logged with what was being
// read; nothing is thrown.
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Json {
public:
    // Deeper nesting than this is refused as malformed: no data of the game
    // comes near it, and printing or comparing such a value recurses.
    static constexpr int kMaxDepth = 256;

    // what names the text in the log line ("resource 'AdConfigList'", a path).
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string_view what);

    // Texts that are not valid UTF-8 are written with U+FFFD in place of the
    // bad bytes (and a warning), never dropped.
    static std::string ToText(const nlohmann::json& value, bool pretty = false);

    // A whole number within [min, max], judged in its full width: get<int>()
    // would wrap 4294967297 to 1 before any range check saw it.
    static bool WholeNumberIn(const nlohmann::json& value, long long min, long long max, long long& out) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<unsigned long long>();
            if (max < 0 || u > static_cast<unsigned long long>(max)) return false;
            out = static_cast<long long>(u);
            return out >= min;
        }
        if (!value.is_number_integer()) return false;
        const auto n = value.get<long long>();
        if (n < min || n > max) return false;
        out = n;
        return true;
    }

    template <class T>
    static std::optional<T> FromJson(const nlohmann::json& value, std::string_view what) {
        try {
            return value.get<T>();
        } catch (const std::exception& e) {
            ReportShapeError(what, e.what());
            return std::nullopt;
        }
    }

    template <class T>
    static std::optional<T> FromText(std::string_view text, std::string_view what) {
        std::optional<nlohmann::json> value = Parse(text, what);
        if (!value) return std::nullopt;
        return FromJson<T>(*value, what);
    }

    // Empty when the record cannot be converted (logged); valid JSON text is
    // never empty, so callers can tell before writing anything.
    template <class T>
    static std::string ToText(const T& record, bool pretty = false) {
        try {
            return ToText(nlohmann::json(record), pretty);
        } catch (const std::exception& e) {
            ReportShapeError("a record being written", e.what());
            return std::string();
        }
    }

private:
    static void ReportShapeError(std::string_view what, const char* error);
};

}  // namespace engine
