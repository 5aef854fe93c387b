/*
 * Reads one cosmetic from a JSON object, stopping at the first bad value with false and a reason
 * in `problem`. Each value's kind is checked before it is read, because the library throws on a
 * mismatch.
 */
#include "Scripts/CosmeticData.h"

#include <nlohmann/json.hpp>

bool CosmeticData::FromJson(const nlohmann::json& e, CosmeticData& out, std::string& problem) {
    if (!e.is_object()) return problem = "not an object", false;
    for (const char* key : {"name", "mesh", "material"}) {
        if (e.contains(key) && !e[key].is_string()) return problem = std::string("'") + key + "' is not text", false;
    }
    // Without a "type" the caller's value in `out` stays, while the other fields fall back to
    // empty text or locked.
    if (e.contains("type")) {
        if (!e["type"].is_number_integer()) return problem = "'type' is not a whole number", false;
        int t = e["type"].get<int>();
        // The range check keeps the cast below to categories 0 to 2.
        if (t < 0 || t > 2) return problem = "'type' names no cosmetic category", false;
        out.type = static_cast<CosmeticType>(t);
    }
    if (e.contains("isUnlock") && !e["isUnlock"].is_boolean()) return problem = "'isUnlock' is not true or false", false;
    out.name = e.value("name", std::string());
    out.mesh = e.value("mesh", std::string());
    out.material = e.value("material", std::string());
    out.isUnlock = e.value("isUnlock", false);
    return true;
}
