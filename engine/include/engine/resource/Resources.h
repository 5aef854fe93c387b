#pragma once
// Resources loaded by name from the content folder.
//
// A missing or malformed resource is logged with its name and what was wrong,
// and answers nothing. Names that would leave the content folder are refused.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Resources {
public:
    static void SetContentFolder(std::string_view dir);
    static const std::string& ContentFolder();

    // "languages/english" reads <content>/languages/english.txt, else
    // english.json there. A leading UTF-8 byte order mark is dropped. out is
    // cleared first and stays empty on failure.
    static bool LoadText(std::string_view name, std::string& out);

    // A data asset: <content>/<name>.json, else <content>/data/<name>.json.
    static std::optional<nlohmann::json> LoadJson(std::string_view name);
};

}  // namespace engine
