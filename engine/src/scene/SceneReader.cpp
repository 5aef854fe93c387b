// Reads object trees from scene and template data. Every number is checked
// here, before any engine module sees it: the physics and navigation
// libraries take NaN and absurd values silently or crash on them.
#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <utility>

#include "SceneLoading.h"
#include "core/World.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Template.h"

namespace engine {

using nlohmann::json;

namespace {

// A stream prints six significant digits and switches to exponents, so 0.00001 reads "1e-05" in a
// log line, where std::to_string would give "0.000010".
std::string Num(double d) {
    std::ostringstream out;
    out << d;
    return out.str();
}

// Feeds one JSON record to code that names its fields. A missing key leaves the caller's value as
// it was; a wrong value does too, and is also logged and counted in the build's errors. Readers
// for nested data point back at their parent, so they must not outlive it; List and Record keep
// them on the stack.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(const json& data, SceneBuild& build, std::string where, bool isElement)
        : data_(data), build_(build), where_(std::move(where)), isElement_(isElement) {}
    // A list's element or a record read inside `parent`'s field `field`
    // (element `index` of it, unless `kNoIndex`). Its place in the file is
    // spelt out only when a line names it: a mesh's lists hold tens of
    // thousands of numbers, each read through a reader of its own.
    JsonFieldReader(const json& data, const JsonFieldReader& parent, std::string_view field, size_t index)
        : data_(data), build_(parent.build_), parent_(&parent), field_(field), index_(index),
          isElement_(index != kNoIndex) {}

    // The largest size_t, which no list index reaches.
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);

    // Where this reader reads, as the lines about the data name it.
    std::string Where() const {
        // Walks up to the outermost reader, which alone holds a spelt-out place. Element 2 of the
        // field "points" adds ", field 'points[2]'" to what the parent says.
        if (!parent_) return where_;
        if (field_.empty()) return parent_->Where();
        std::string at = parent_->Where() + ", field '" + std::string(field_);
        if (index_ != kNoIndex) at += "[" + std::to_string(index_) + "]";
        return at + "'";
    }

    // Whole numbers count as well: 0 is false and others are true. 1.0 is stored as a floating
    // number and is refused.
    void Field(std::string_view name, bool& value) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (j->is_boolean())
            value = j->get<bool>();
        else if (j->is_number_integer())
            value = j->get<int64_t>() != 0;
        else
            Bad(name, "expected true or false");
    }
    void Field(std::string_view name, int& value, FieldLimits limits) override {
        double d;
        if (!Number(name, d, limits)) return;
        // 3.0 passes as 3 and 3.5 is refused. Number has already held d within the limits before
        // the cast.
        if (d != std::floor(d)) return Bad(name, "expected a whole number");
        value = static_cast<int>(d);
    }
    void Field(std::string_view name, float& value, FieldLimits limits) override {
        double d;
        if (Number(name, d, limits)) value = static_cast<float>(d);
    }
    void Field(std::string_view name, double& value, FieldLimits limits) override {
        double d;
        if (Number(name, d, limits)) value = d;
    }
    void Field(std::string_view name, std::string& value) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (j->is_string())
            value = j->get<std::string>();
        else
            Bad(name, "expected a text");
    }
    void Field(std::string_view name, Vector2& value) override {
        float v[2];
        // Read into a local array first, so a bad second number cannot leave the vector half
        // changed.
        if (Floats(name, v, 2, kMaxCoordinate)) value = {v[0], v[1]};
    }
    void Field(std::string_view name, Vector3& value) override {
        float v[3];
        if (Floats(name, v, 3, kMaxCoordinate)) value = {v[0], v[1], v[2]};
    }
    void Field(std::string_view name, Quaternion& value) override {
        const json* j = Lookup(name);
        if (!j) return;
        // Four numbers are a quaternion. Any other shape goes to the Euler reading below, so a
        // list of five is reported as "expected a list of 3 numbers".
        if (j->is_array() && j->size() == 4) {
            float v[4];
            if (Floats(name, v, 4, 1e6)) {
                Quaternion q{v[0], v[1], v[2], v[3]};
                // All zeros names no turn at all; it is no rotation to scale.
                if (!(std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) + std::fabs(v[3]) > 1e-12f))
                    return Bad(name, "a quaternion of zeros is no rotation; the field keeps its value");
                // Scaled to unit length: 0, 0, 0, 2 becomes 0, 0, 0, 1.
                value = q.Normalized();
            }
            return;
        }
        float e[3];
        if (Floats(name, e, 3, 1e6)) value = Quaternion::Euler(e[0], e[1], e[2]);
    }
    void Field(std::string_view name, Color& value) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (j->is_string()) {
            // "#rrggbb" or "#rrggbbaa".
            std::string s = j->get<std::string>();
            // Hex digits only: a space would pass the number reading unseen.
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                // Reads two digits from a position: in "#ff8000", position 1 gives 255, or 1.0,
                // position 3 gives 128, or about 0.50, and position 5 gives 0. Seven characters
                // leave alpha at 1.
                auto hex = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.f; };
                try {
                    value = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f);
                    return;
                } catch (...) {
                }
            }
            return Bad(name, "expected a colour");
        }
        float v[4] = {1, 1, 1, 1};
        if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
            // List values are plain factors and not 0 to 255. They may exceed 1, and the fourth is
            // alpha, taken as 1 when absent.
            if (Floats(name, v, j->size(), 1e6)) value = Color(v[0], v[1], v[2], j->size() == 4 ? v[3] : 1.f);
            return;
        }
        Bad(name, "expected a colour");
    }
    void Field(std::string_view name, ObjectRef& value) override {
        std::string path;
        if (!Path(name, path)) return;
        SceneBuild& b = build_;
        std::string where = Where();
        std::string field(name);
        // Put off because the object named may not be built yet. The closure holds the address of
        // the field and of the build, so both must stay in place until ResolveReferences runs. The
        // log text is copied because this reader is gone by then.
        b.resolvers.push_back([&value, path, &b, where, field] {
            // The base is set by the time references resolve (copies set it late).
            Object* o = b.resolveBase ? b.resolveBase(path) : nullptr;
            if (!o) {
                ++b.errors;
                Log::Error(where + ", field '" + field + "': no object at '" + path + "'");
            }
            // Assigned even when nothing was found, so a path that leads nowhere leaves the
            // reference null.
            value = o;
        });
    }
    void Field(std::string_view name, TemplateRef& value) override {
        const json* j = Lookup(name);
        // Null here and an empty name below both mean "no template" and leave the field as it was,
        // without an error.
        if (!j || j->is_null()) return;
        if (!j->is_string()) return Bad(name, "expected a template name");
        std::string tname = j->get<std::string>();
        if (tname.empty()) return;
        // Loaded at once, unlike object references, since a template does not depend on the tree
        // being built. On failure the field holds an empty reference that still knows the name.
        value = Template::Load(tname);
        if (!value) {
            ++build_.errors;
            Log::Error(Where() + ", field '" + std::string(name) + "': no template named '" + tname + "'");
        }
    }
    void ComponentField(std::string_view name, std::function<void(Object*)> resolve) override {
        std::string path;
        if (!Path(name, path)) return;
        SceneBuild& b = build_;
        std::string where = Where();
        std::string field(name);
        b.resolvers.push_back([resolve = std::move(resolve), path, &b, where, field] {
            Object* o = b.resolveBase ? b.resolveBase(path) : nullptr;
            if (!o) {
                ++b.errors;
                Log::Error(where + ", field '" + field + "': no object at '" + path + "'");
            }
            // Called with null as well, so the component hears about a failed lookup.
            resolve(o);
        });
    }
    void List(std::string_view name, const std::function<void(size_t)>& resize,
              const std::function<void(size_t, FieldVisitor&)>& element) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (!j->is_array()) return Bad(name, "expected a list");
        // Tested before resize, so an overlong list does not make the component allocate for it.
        if (j->size() > static_cast<size_t>(kCount.max)) return Bad(name, "list too long");
        // Sized in full before any element is read: references inside elements record the address
        // of their field, which growing the list later could move.
        resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            // The element reads its own value with an empty field name; Lookup turns that into the
            // element itself.
            JsonFieldReader sub((*j)[i], *this, name, i);
            element(i, sub);
        }
    }
    void Record(std::string_view name, const std::function<void(FieldVisitor&)>& fields) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (!j->is_object()) return Bad(name, "expected a record");
        // No index, so log lines name the field without brackets.
        JsonFieldReader sub(*j, *this, name, kNoIndex);
        fields(sub);
        sub.ReportUnknown({});
    }

    // Keys nobody read are most likely typing errors in the data.
    void ReportUnknown(std::initializer_list<std::string_view> ignore) {
        // Keys count as read once they were looked up, even if their value was refused, so a bad
        // field is not reported a second time as unknown. The ignore list is for keys read by
        // other means.
        if (!data_.is_object()) return;
        for (auto it = data_.begin(); it != data_.end(); ++it) {
            bool skip = false;
            for (auto ig : ignore) skip |= it.key() == ig;
            if (skip || seen_.count(it.key())) continue;
            Log::Warning(Where() + ": unknown field '" + it.key() + "'");
        }
    }

private:
    const json* Lookup(std::string_view name) {
        // An empty name stands for the data itself. A list element may be a bare number or text;
        // elsewhere just a record is accepted.
        if (name.empty()) return isElement_ ? &data_ : (data_.is_object() ? &data_ : nullptr);
        if (!data_.is_object()) return nullptr;
        auto it = data_.find(std::string(name));
        if (it == data_.end()) return nullptr;
        seen_.insert(std::string(name));
        return &*it;
    }
    // Each refusal adds to the error count, which decides the result of ReadFields and the summary
    // line of a scene load.
    void Bad(std::string_view name, const std::string& what) {
        ++build_.errors;
        Log::Error(Where() + (name.empty() ? "" : ", field '" + std::string(name) + "'") + ": " + what);
    }
    // Writes out on success alone, so callers must test the result before using it.
    bool Number(std::string_view name, double& out, FieldLimits limits) {
        const json* j = Lookup(name);
        if (!j) return false;
        if (!j->is_number()) {
            Bad(name, "expected a number");
            return false;
        }
        double d = j->get<double>();
        // Must come before the range test: comparisons with NaN are false, so NaN would pass it.
        if (!std::isfinite(d)) {
            Bad(name, "not a finite number");
            return false;
        }
        if (d < limits.min || d > limits.max) {
            Bad(name, "value " + Num(d) + " out of range");
            return false;
        }
        out = d;
        return true;
    }
    // Needs exactly n numbers. A failure part way leaves earlier entries of out written, which is
    // why callers pass a scratch array.
    bool Floats(std::string_view name, float* out, size_t n, double maxAbs) {
        const json* j = Lookup(name);
        if (!j) return false;
        if (!j->is_array() || j->size() != n) {
            Bad(name, "expected a list of " + std::to_string(n) + " numbers");
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            const json& e = (*j)[i];
            if (!e.is_number()) {
                Bad(name, "expected a list of " + std::to_string(n) + " numbers");
                return false;
            }
            double d = e.get<double>();
            if (!std::isfinite(d)) {
                Bad(name, "not a finite number");
                return false;
            }
            if (std::fabs(d) > maxAbs) {
                Bad(name, "coordinate " + Num(d) + " beyond " + Num(maxAbs));
                return false;
            }
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    // Gives the path with template names already replaced by the place of this instance. False
    // means there is nothing to resolve: the key is absent, null, empty or not a text.
    bool Path(std::string_view name, std::string& path) {
        const json* j = Lookup(name);
        if (!j || j->is_null()) return false;
        if (!j->is_string()) {
            Bad(name, "expected an object path");
            return false;
        }
        path = j->get<std::string>();
        // Innermost first, and one replacement at most. With "Lamp" standing for "Room/Desk",
        // "Lamp/Bulb" becomes "Room/Desk/Bulb", while "Lampshade" stays because no slash follows
        // the matched part.
        for (auto it = build_.renames.rbegin(); it != build_.renames.rend(); ++it) {
            const std::string& from = it->first;
            if (path.compare(0, from.size(), from) == 0 && (path.size() == from.size() || path[from.size()] == '/')) {
                path = it->second + path.substr(from.size());
                break;
            }
        }
        return !path.empty();
    }

    const json& data_;
    SceneBuild& build_;
    std::string where_;
    const JsonFieldReader* parent_ = nullptr;
    // A view and not a copy: the name passed to List or Record has to live as long as the nested
    // reader.
    std::string_view field_;
    size_t index_ = kNoIndex;
    bool isElement_;
    std::set<std::string> seen_;
};

// Uses find because reading a missing key of a const json with brackets is undefined. It does not
// mark the key as seen, so keys read this way go into the ignore lists of ReportUnknown.
const json* Member(const json& def, const char* key) {
    auto it = def.find(key);
    return it == def.end() ? nullptr : &*it;
}

}  // namespace

Object* FindInScene(SceneHandle scene, std::string_view path) {
    World& w = TheWorld();
    SceneRecord* rec = w.Scene(scene);
    if (!rec || path.empty()) return nullptr;
    size_t slash = path.find('/');
    // Without a slash the length is npos and the whole path is the root's name.
    std::string_view rootName = path.substr(0, slash);
    for (Object* r : rec->roots) {
        if (r->IsDestroyed() || r->Name() != rootName) continue;
        if (slash == std::string_view::npos) return r;
        // Several roots may share a name, so a miss below one of them goes on to the next.
        if (Object* hit = r->FindChild(path.substr(slash + 1))) return hit;
    }
    return nullptr;
}

namespace {

// The first element of list whose member key equals value, or null.
json* FindByMember(json& list, const char* key, const json& value) {
    // The contains test also protects the data: brackets on a json that is not const would insert
    // the missing key as null.
    for (json& e : list)
        if (e.is_object() && e.contains(key) && e[key] == value) return &e;
    return nullptr;
}

// Applies a template instance's overrides to the template's definition. A
// child named like one of the template's children (and not itself a
// template instance) is merged into it, so a scene can reach into a copy's
// tree; a component whose type the template already has gets its fields
// merged. Everything else is appended, and plain keys replace.
void MergeOverride(json& base, const json& over) {
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string& key = it.key();
        // It names the definition that is already the base here, so it is no override.
        if (key == "template") continue;
        // Merging needs a list on both sides. Otherwise the key is replaced whole, as any plain
        // key is.
        bool list = (key == "children" || key == "components") && it->is_array() && base.contains(key) &&
                    base[key].is_array();
        if (!list) {
            base[key] = *it;
            continue;
        }
        const char* match = key == "children" ? "name" : "type";
        for (const json& item : *it) {
            json* into = nullptr;
            // Children are matched by name and components by type. A child that is itself a
            // template instance is appended even when the name matches.
            if (item.is_object() && item.contains(match) && !(key == "children" && item.contains("template")))
                into = FindByMember(base[key], match, item[match]);
            // Children merge at every level, components one level deep. A base with range 5 and a
            // colour, overridden with range 9, keeps its colour; a list inside a component is
            // replaced entirely.
            if (into && key == "children")
                MergeOverride(*into, item);
            else if (into)
                for (auto f = item.begin(); f != item.end(); ++f) (*into)[f.key()] = *f;
            else
                base[key].push_back(item);
        }
    }
}

}  // namespace

// Builds one object, then its components, then its children by recursion. Null means this object
// was refused and counted as an error or left out past the object limit; the caller's loop carries
// on with its siblings. Nothing is activated here.
Object* BuildObject(const json& defIn, Object* parent, SceneHandle scene, SceneBuild& build,
                    const std::string& parentPath) {
    World& w = TheWorld();
    if (!defIn.is_object()) {
        ++build.errors;
        Log::Error(build.file + ": object under '" + parentPath + "' is not a record");
        return nullptr;
    }
    // Depth counts the levels open right now and falls again on the way out; the object count
    // below covers the whole build and never falls.
    if (build.depth >= kMaxObjectDepth) {
        ++build.errors;
        Log::Error(build.file + ": objects under '" + parentPath + "' nest deeper than " +
                   std::to_string(kMaxObjectDepth) + " levels; the deeper ones are left out");
        return nullptr;
    }
    if (build.objects >= kMaxObjectsPerBuild) {
        // Said once; everything past the limit is left out silently.
        if (build.objects++ == kMaxObjectsPerBuild) {
            ++build.errors;
            Log::Error(build.file + ": more than " + std::to_string(kMaxObjectsPerBuild) +
                       " objects; the rest are left out");
        }
        return nullptr;
    }
    // A template instance: the template's definition, overridden here. The
    // merged definition becomes the document the instance's objects point into.
    std::shared_ptr<const json> outerDocument = build.document;
    bool expanding = false;
    const json* defp = &defIn;
    std::string templateRoot;
    if (const json* t = Member(defIn, "template"); t && !t->is_string()) {
        ++build.errors;
        Log::Error(build.file + ": object under '" + parentPath + "': 'template' " + t->dump() +
                   " is not a template name; built from its own fields");
    }
    if (const json* t = Member(defIn, "template"); t && t->is_string()) {
        const std::string tname = t->get<std::string>();
        // Looks at the templates open around this object, so the same template may be placed many
        // times side by side. With A and B open, placing A again logs "A > B > A".
        if (std::find(build.templates.begin(), build.templates.end(), tname) != build.templates.end()) {
            std::string chain;
            for (const std::string& n : build.templates) chain += n + " > ";
            ++build.errors;
            Log::Error(build.file + ": object under '" + parentPath + "': template '" + tname +
                       "' includes itself (" + chain + tname + "); left out");
            return nullptr;
        }
        TemplateRef tpl = Template::Load(tname);
        if (!tpl) {
            ++build.errors;
            Log::Error(build.file + ": object under '" + parentPath + "': no template named '" + tname + "'");
            return nullptr;
        }
        // Taken from the template before overrides, because the paths written inside the template
        // use that name.
        if (const json* n = Member(tpl.tpl->Definition(), "name"); n && n->is_string())
            templateRoot = n->get<std::string>();
        // A plain placement is keyed by the name alone; an override by its text.
        std::shared_ptr<const json>& merged =
            build.expanded[defIn.size() == 1 ? tname : tname + '\0' + defIn.dump(-1, ' ', false, json::error_handler_t::replace)];
        // merged refers to the map's slot, so filling it here also caches it for equal placements.
        // A definition of size 1 has just its "template" key; otherwise a zero character keeps the
        // name and the text apart in the key.
        if (!merged) {
            // A copy, since the cached template is shared and must not take on this instance's
            // overrides.
            auto made = std::make_shared<json>(tpl.tpl->Definition());
            MergeOverride(*made, defIn);
            // Copies of this object start from the merged definition; with the key still in it
            // they would expand the template a second time.
            made->erase("template");
            merged = std::move(made);
        }
        defp = merged.get();
        // Source data pairs this owner with a pointer to def, so the owner has to be the document
        // def lies in.
        build.document = merged;
        build.templates.push_back(tname);
        expanding = true;
    }
    // Undoes the changes to the build on leaving. Refusals above return before any of them is
    // made, so the counts stay balanced.
    struct Restore {
        SceneBuild& build;
        std::shared_ptr<const json> document;
        bool expanding;
        ~Restore() {
            build.document = std::move(document);
            if (expanding) build.templates.pop_back();
            --build.depth;
        }
    } restore{build, std::move(outerDocument), expanding};
    ++build.depth;
    ++build.objects;
    const json& def = *defp;

    std::string name = "Object";
    if (const json* n = Member(def, "name"); n && n->is_string()) name = n->get<std::string>();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    std::string where = build.file + ": object '" + path + "'";
    // Needed when the instance has another name or a parent. A template whose root is "Lamp",
    // placed as "Desk" under "Room", records "Lamp" as "Room/Desk".
    const bool renamed = !templateRoot.empty() && templateRoot != path;
    if (renamed) build.renames.emplace_back(templateRoot, path);

    Object* o = w.NewObject(name, parent, scene);
    // Shares the document's ownership and points at this object's part of it.
    if (build.document) o->SetSourceData(std::shared_ptr<const void>(build.document, &def));

    JsonFieldReader reader(def, build, where, false);
    // Starts from the tag the new object already has, so data without the key keeps it.
    std::string tag = o->Tag();
    reader.Field("tag", tag);
    o->SetTag(tag);
    int layer = 0;
    // A layer outside 0 to 31 is reported and the object stays on layer 0.
    reader.Field("layer", layer, FieldLimits{0, 31});
    o->SetLayer(layer);
    bool active = true;
    reader.Field("active", active);
    Vector3 pos, scale{1, 1, 1};
    Quaternion rot;
    reader.Field("position", pos);
    reader.Field("rotation", rot);
    reader.Field("scale", scale);
    Transform& t = o->GetTransform();
    t.SetLocalPosition(pos);
    t.SetLocalRotation(rot);
    t.SetLocalScale(scale);
    if (!active) {
        // Not yet active; the caller's activation walks past it.
        w.SetActiveSelfQuiet(o, false);
    }

    if (const json* comps = Member(def, "components")) {
        if (!comps->is_array()) {
            ++build.errors;
            Log::Error(where + ": 'components' is not a list");
        } else {
            // std::exchange sets this at the first Body and returns the old false, so that one is
            // kept; later ones get true and are skipped.
            bool hasBody = false;
            for (size_t i = 0; i < comps->size(); ++i) {
                const json& cdef = (*comps)[i];
                // An entry that is not a record gets a null type and is reported by its index, as
                // it has no name to show.
                const json* type = cdef.is_object() ? Member(cdef, "type") : nullptr;
                if (!type || !type->is_string()) {
                    ++build.errors;
                    Log::Error(where + ": component " + std::to_string(i) + " has no type");
                    continue;
                }
                const ComponentType* ct = ComponentRegistry::Find(type->get<std::string>());
                if (!ct) {
                    ++build.errors;
                    Log::Error(where + ": unknown component type '" + type->get<std::string>() + "'");
                    continue;
                }
                // One object moves as one body; a second would fight the first.
                if (ct->name == "Body" && std::exchange(hasBody, true)) {
                    ++build.errors;
                    Log::Error(where + ": component " + std::to_string(i) + " is a second 'Body'; left out");
                    continue;
                }
                Component* c = w.AddComponent(o, *ct, false);
                JsonFieldReader fields(cdef, build, where + ", component '" + ct->name + "'", false);
                bool enabled = true;
                // Read here for every component, which also marks the key as seen, so a component
                // need not know about it.
                fields.Field("enabled", enabled);
                c->SetEnabled(enabled);
                // The component asks for its own fields by name. Plain values are written now;
                // object references are left for ResolveReferences.
                c->Fields(fields);
                fields.ReportUnknown({"type"});
            }
        }
    }
    if (const json* kids = Member(def, "children")) {
        if (!kids->is_array()) {
            ++build.errors;
            Log::Error(where + ": 'children' is not a list");
        } else {
            // Children get this object's full path, for their log lines and for the renames of
            // templates placed below it.
            for (const json& k : *kids) BuildObject(k, o, scene, build, path);
        }
    }
    reader.ReportUnknown({"name", "components", "children", "template"});
    // Removed after the children, whose references into the template need it too, and before the
    // next sibling, which must not see it.
    if (renamed) build.renames.pop_back();
    return o;
}

// Borrows the checks of the component reader through a build of its own that has no scene or
// document. Fields that were right are written even when the result is false.
bool ReadFields(const json& data, const std::string& where, const std::function<void(FieldVisitor&)>& fields) {
    SceneBuild build;
    build.file = where;
    build.resolveBase = [](const std::string&) -> Object* { return nullptr; };
    if (!data.is_object()) {
        Log::Error(where + ": expected a record");
        return false;
    }
    JsonFieldReader reader(data, build, where, false);
    fields(reader);
    // Unknown keys give warnings and do not change the result.
    reader.ReportUnknown({});
    return build.errors == 0;
}

void ResolveReferences(SceneBuild& build) {
    // Moved out first, so the list is not being walked if it changes, and a second call does not
    // run the same resolvers again. resolveBase must be set by now; without it each path is
    // reported as not found.
    auto resolvers = std::move(build.resolvers);
    build.resolvers.clear();
    for (auto& r : resolvers) r();
}

}  // namespace engine
