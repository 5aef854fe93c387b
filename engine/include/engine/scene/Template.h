#pragma once
// Object templates: an object tree as data (content/templates/<name>.json),
// copied with Object::Instantiate.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"

namespace engine {

class Template {
public:
    Template(std::string name, nlohmann::json definition)
        : name_(std::move(name)), definition_(std::move(definition)) {}
    const std::string& Name() const { return name_; }
    const nlohmann::json& Definition() const { return definition_; }

    // Loaded once and kept; null with a log line when missing or malformed.
    static TemplateRef Load(std::string_view name);
    static void ClearCache();

private:
    std::string name_;
    nlohmann::json definition_;
};

}  // namespace engine
