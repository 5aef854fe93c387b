/*
 * Guarded conversion between JSON text and nlohmann values, with problems logged instead of
 * thrown. Text is scanned for bracket nesting before the parser sees it, and writing falls back to
 * replacement characters when a string is not valid UTF-8.
 */
#include "engine/resource/Json.h"

#include "engine/log/Log.h"

namespace engine {
namespace {

// Deepest nesting of arrays and objects, brackets inside strings excluded.
int NestingDepth(std::string_view text) {
    // Given [{"a":"]["}] the depth goes 1, 2, the brackets in the string are passed over, and the
    // result is 2.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the escaped character keeps \" from ending the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets take this below zero; the parser rejects such text.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::optional<nlohmann::json> Json::Parse(std::string_view text, std::string_view what) {
    if (NestingDepth(text) > kMaxDepth) {
        Log::Error("Json: malformed JSON in " + std::string(what) + ": nested deeper than " +
                   std::to_string(kMaxDepth) + " levels");
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        Log::Error("Json: malformed JSON in " + std::string(what) + ": " + e.what());
        return std::nullopt;
    }
}

std::string Json::ToText(const nlohmann::json& value, bool pretty) {
    const int indent = pretty ? 2 : -1;
    // The strict dump throws on invalid UTF-8, so the lossy one runs just for values that need it.
    try {
        return value.dump(indent);
    } catch (const nlohmann::json::type_error&) {
        Log::Warning("Json: text that is not valid UTF-8 was written with replacement characters");
        return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

void Json::ReportShapeError(std::string_view what, const char* error) {
    Log::Error("Json: " + std::string(what) + " does not have the expected shape: " + error);
}

}  // namespace engine
