#pragma once
// The navigation library's objects behind a NavMesh; shared with the crowd.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace engine {

// Every polygon carries this flag: the library's default filter refuses
// polygons whose flags are zero.
inline constexpr unsigned short kNavWalkableFlag = 0x01;
inline constexpr unsigned char kNavDefaultArea = 0;
// How far around a point the mesh is searched when snapping path ends,
// destinations and agent placements (half sizes: across, up, across).
inline constexpr float kNavSnapExtents[3] = {2.0f, 4.0f, 2.0f};

struct NavMesh::Impl {
    struct MeshDeleter {
        void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    };
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
    // The tile data as baked; the library keeps its own copy.
    std::vector<uint8_t> data;

    // The polygon whose closest point lies nearest p in true distance, among
    // those touching the box of half size `extents` around p.
    dtPolyRef Nearest(const float* p, const float* extents, float* closest, float& distance) const;
};

}  // namespace engine
