#pragma once
// The watched objects' poses over a run, so that it can be plotted and
// checked over time: one JSON object a line, every N frames.
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace bearworld {

// A watched object by name or path, inactive ones too; null when none.
engine::Object* FindWatched(const std::string& name);
// Each watched name with its object's world position, rotation (Euler
// degrees) and activity, and what `more` adds; null where there is none.
nlohmann::json WatchedPoses(const std::vector<std::string>& watch,
                            const std::function<void(const engine::Object&, nlohmann::json&)>& more);

class Trace {
public:
    // False when the file cannot be written.
    bool Open(const std::string& file);
    bool IsOpen() const { return out_ != nullptr; }
    // After a frame: writes a line when `frame` is a multiple of `every`.
    // Each watched object gets its position, rotation (Euler degrees),
    // activity and parent's path, and its velocity when it has a body; one
    // that is not there is null.
    void Frame(long frame, double time, long every, const std::vector<std::string>& watch);
    void Close();

private:
    std::unique_ptr<std::ofstream> out_;
};

}  // namespace bearworld
