#pragma once
// A navigation mesh baked from a level's static triangles, and the queries the
// game asks of it (nearest point, on-mesh test, paths, ray casts).
//
// Coordinates cross into the navigation library as they are, without a change
// of handedness: both frames have Y up, so a triangle that faces up in ours
// faces up there when its corners run clockwise seen from above (our front
// face). A floor wound the other way is not walkable.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

// Defaults suit a level of about 200 x 200 units walked by agents of about the
// player's size. Lengths are in world units, the slope in degrees.
struct NavBuildSettings {
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    // Islands smaller than regionMinSize^2 cells are dropped; regions smaller
    // than regionMergeSize^2 cells are merged into their neighbours.
    int regionMinSize = 8;
    int regionMergeSize = 20;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    int vertsPerPoly = 6;
    // In cells; below 0.9 no height detail is sampled.
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;
};

class NavCrowd;

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds from triangles (three indices each). Bad geometry or settings
    // (non-finite or absurd numbers, indices out of range, a count that is not
    // a multiple of three, nothing walkable) are logged and answer null.
    static std::unique_ptr<NavMesh> Build(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                          const NavBuildSettings& settings = {});

    // The baked file: a header (magic, version, hash of the source geometry
    // and settings, checksum of the payload), the settings and the mesh data.
    std::vector<uint8_t> ToBytes() const;
    static std::unique_ptr<NavMesh> FromBytes(std::span<const uint8_t> bytes);
    // Written atomically (a temporary file, then a rename).
    bool Save(const std::string& path) const;
    static std::unique_ptr<NavMesh> Load(const std::string& path);
    // Loads the bake when it was made from this very geometry and settings;
    // otherwise builds (a warning names a stale bake) and writes a new bake.
    static std::unique_ptr<NavMesh> LoadOrBake(const std::string& bakedPath, const std::vector<Vector3>& vertices,
                                               const std::vector<int>& triangles,
                                               const NavBuildSettings& settings = {});

    // What a bake remembers of its source, to tell when it is stale.
    static uint64_t HashSource(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                               const NavBuildSettings& settings);
    uint64_t SourceHash() const { return sourceHash_; }
    const NavBuildSettings& Settings() const { return settings_; }
    int PolygonCount() const;

    // The nearest point of the mesh whose true (3D) distance from p is at
    // most maxDistance.
    bool NearestPoint(const Vector3& p, float maxDistance, Vector3& out) const;
    // True when a point of the mesh lies within tolerance of p.
    bool IsOnMesh(const Vector3& p, float tolerance = 0.5f) const;
    // Corners from the mesh point nearest `from` to the one nearest `to`,
    // both ends included; empty when no complete path joins them.
    std::vector<Vector3> FindPath(const Vector3& from, const Vector3& to) const;
    // Walks the mesh surface from `from` towards `to`; true when an edge of
    // the mesh stops it, `hit` being where. False (hit = to) when the way is
    // clear or `from` is off the mesh (hit = from).
    bool Raycast(const Vector3& from, const Vector3& to, Vector3& hit) const;

private:
    friend class NavCrowd;
    struct Impl;
    NavMesh();
    static std::unique_ptr<NavMesh> FromData(std::vector<uint8_t> data, const NavBuildSettings& settings,
                                             uint64_t sourceHash);

    std::unique_ptr<Impl> impl_;
    NavBuildSettings settings_;
    uint64_t sourceHash_ = 0;
};

}  // namespace engine
