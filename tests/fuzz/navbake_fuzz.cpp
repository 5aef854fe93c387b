// Baked navigation meshes. An input starting with the bake's magic is a whole
// bake file, whose checksum is set right here so that the fuzzer reaches the
// tile data; any other input is tile data, wrapped in a bake with the
// default settings. What loads is then asked for points, paths and rays.
#include <cstring>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "tests/engine/nav/NavTestGeometry.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Wrap(const uint8_t* tile, size_t size) {
    engine::NavBuildSettings s;
    std::vector<uint8_t> payload;
    auto f32 = [&](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put(payload, bits, 4);
    };
    f32(s.cellSize), f32(s.cellHeight), f32(s.agentHeight), f32(s.agentRadius), f32(s.agentMaxClimb);
    f32(s.agentMaxSlope);
    Put(payload, uint32_t(s.regionMinSize), 4), Put(payload, uint32_t(s.regionMergeSize), 4);
    f32(s.edgeMaxLength), f32(s.edgeMaxError);
    Put(payload, uint32_t(s.vertsPerPoly), 4);
    f32(s.detailSampleDistance), f32(s.detailSampleMaxError);
    Put(payload, size, 4);
    payload.insert(payload.end(), tile, tile + size);
    std::vector<uint8_t> file = {'B', 'W', 'N', 'V'};
    Put(file, 1, 4);
    Put(file, 0, 8);
    Put(file, 0, 8);
    Put(file, payload.size(), 4);
    file.insert(file.end(), payload.begin(), payload.end());
    navtest::Reseal(file);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartInput();
    std::vector<uint8_t> file;
    if (size >= navtest::kBakePayloadAt && std::memcmp(data, "BWNV", 4) == 0) {
        file.assign(data, data + size);
        navtest::Reseal(file);
    } else {
        file = Wrap(data, size);
    }
    std::unique_ptr<engine::NavMesh> nav = engine::NavMesh::FromBytes(file);
    if (!nav) return 0;
    const engine::Vector3 points[] = {{0, 0, 0}, {4, 0, 4}, {16, 0, 4}, {-3, 1, 7}, {10, 0, 10}, {2, -1, 18}};
    nav->PolygonCount();
    for (const auto& a : points) {
        engine::Vector3 out;
        nav->NearestPoint(a, 5.0f, out);
        for (const auto& b : points) {
            nav->FindPath(a, b);
            nav->Raycast(a, b, out);
        }
    }
    (void)nav->ToBytes();
    return 0;
}
