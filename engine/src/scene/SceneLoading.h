#pragma once
// The engine side of scene loading: pending loads, their progress and the
// switch in step 2 of the frame.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneManager.h"

namespace engine {

class SceneLoading {
public:
    static void Reset();
    static void Step();
    static std::shared_ptr<AsyncLoad> Queue(const LoadRequest& request);
    // Builds and activates at once; false when the scene cannot be read.
    static bool LoadNow(const std::string& name, int buildIndex, LoadMode mode);
    static bool ReadSceneFile(const std::string& name, nlohmann::json& out, std::string& file);
};

// Deeper object trees and larger builds are refused: no level comes near
// either, and a template that includes others could otherwise multiply.
inline constexpr int kMaxObjectDepth = 128;
inline constexpr int kMaxObjectsPerBuild = 100000;

// Builds an object tree from its definition (no creation steps yet), which
// must lie inside build.document. References are collected and resolved by
// ResolveReferences.
struct SceneBuild {
    std::string file;
    SceneHandle scene = 0;
    // The definition being built from. Objects keep a pointer into it (for
    // copies) that shares its ownership, never a copy of their subtree.
    std::shared_ptr<const nlohmann::json> document;
    // Templates being expanded, outermost first: an inclusion of one of them
    // would never end.
    std::vector<std::string> templates;
    int depth = 0;
    int objects = 0;
    std::vector<std::function<void()>> resolvers;
    // Finds the object a reference path names.
    std::function<Object*(const std::string&)> resolveBase;
    int errors = 0;
    // While a template instance is built under another name or below a
    // parent: the template's own root name and the instance's path, so that
    // the template's paths to itself reach this copy (innermost last).
    std::vector<std::pair<std::string, std::string>> renames;
    // Template instances' merged definitions, by the instance's own
    // definition as text: every copy of an outer template places its inner
    // instances with the same definitions, so all of them share one merged
    // definition each, and memory stays linear in the files however deep
    // templates place others.
    std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> expanded;
};
Object* BuildObject(const nlohmann::json& def, Object* parent, SceneHandle scene, SceneBuild& build,
                    const std::string& parentPath);
// Reads a data section through a field visitor, with the same checks and
// log lines as component fields; false when anything was wrong.
bool ReadFields(const nlohmann::json& data, const std::string& where, const std::function<void(FieldVisitor&)>& fields);
// Section handlers of the engine's own modules.
void RegisterEngineSections();

// Resolves the collected references against the roots given.
void ResolveReferences(SceneBuild& build);
// A path from any root of the build's scene, inactive objects included.
Object* FindInScene(SceneHandle scene, std::string_view path);

}  // namespace engine
