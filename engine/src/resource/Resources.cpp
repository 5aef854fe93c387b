/*
 * Finds content by name under one process-wide folder and loads it as text or JSON. A load builds
 * a list of candidate relative paths, takes the first that is a regular file, then reads it; the
 * JSON path hands the text on to Json::Parse. SetContentFolder has to come before the first load,
 * because an empty folder makes every load fail. Failures are logged and reach the caller as false
 * or nullopt.
 */
#include "engine/resource/Resources.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/log/Log.h"
#include "engine/resource/Json.h"
#include "engine/store/FileSystem.h"

namespace engine {
namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

// The error_code overload keeps a missing or unreachable path from throwing; it counts as no file.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The first existing file among folder/<name><suffix> for each pattern, or
// empty. The name has been checked by Files::Join.
std::string FindFile(std::string_view kind, std::string_view name, const std::vector<std::string>& relatives) {
    if (Folder().empty()) {
        Log::Error("Resources: cannot load " + std::string(kind) + " '" + std::string(name) +
                   "': no content folder is set");
        return {};
    }
    std::string tried;
    for (const std::string& relative : relatives) {
        // An empty result means the join was refused, and that ends the search at once instead of
        // moving to the next candidate.
        std::string path = Files::Join(Folder(), relative);
        if (path.empty()) {
            Log::Error("Resources: refused " + std::string(kind) + " '" + std::string(name) +
                       "': the name leaves the content folder");
            return {};
        }
        if (IsFile(path)) return path;
        tried += (tried.empty() ? "" : ", ") + relative;
    }
    Log::Error("Resources: " + std::string(kind) + " '" + std::string(name) + "' not found in '" + Folder() +
               "' (looked for " + tried + ")");
    return {};
}

}  // namespace

void Resources::SetContentFolder(std::string_view dir) { Folder() = std::string(dir); }

const std::string& Resources::ContentFolder() { return Folder(); }

// Order decides between files: "notes" tries notes.txt, then notes.json, while "notes.txt" tries
// itself first, then notes.txt.txt and notes.txt.json. When nothing is found, out is left empty.
// The name must not be a view into out, which is cleared before the name is copied.
bool Resources::LoadText(std::string_view name, std::string& out) {
    out.clear();
    const std::string base(name);
    std::vector<std::string> relatives;
    if (EndsWith(base, ".txt") || EndsWith(base, ".json")) relatives.push_back(base);
    relatives.push_back(base + ".txt");
    relatives.push_back(base + ".json");
    std::string path = FindFile("text resource", name, relatives);
    if (path.empty()) return false;
    if (!Files::ReadText(path, out)) {
        Log::Error("Resources: text resource '" + base + "' could not be read");
        return false;
    }
    // Files saved by some editors start with a byte order mark, which would
    // otherwise become part of the first key.
    if (out.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
    return true;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view name) {
    const std::string base(name);
    // For "units" this tries units.json, then data/units.json, so a file at the top of the folder
    // hides one of the same name in data.
    std::string path = FindFile("data asset", name, {base + ".json", "data/" + base + ".json"});
    if (path.empty()) return std::nullopt;
    std::string text;
    if (!Files::ReadText(path, text)) {
        Log::Error("Resources: data asset '" + base + "' could not be read");
        return std::nullopt;
    }
    return Json::Parse(text, "data asset '" + base + "' (" + path + ")");
}

}  // namespace engine
