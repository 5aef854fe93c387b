/*
 * Builds navigation meshes from small triangle sets and checks what is refused, what the queries
 * answer and how a mesh survives being saved as a bake. Most refusals are checked twice: by the
 * null or false result and by the log line that names the reason, with the log cleared beforehand.
 * The damage tests take the bytes of a good bake, change one thing in a copy and load it. Where
 * the checksum would hide the change, Reseal sets it right first, so that the checks behind it are
 * reached.
 */
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <functional>
#include <unistd.h>

#include "engine/log/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/store/FileSystem.h"
#include "engine/nav/NavTestGeometry.h"

using engine::Log;
using engine::NavMesh;
using engine::Vector3;

namespace {

// A failed build is recorded here but does not end the test, since a googletest ASSERT cannot be
// used in a function that returns a value. Callers assert the pointer before they use it.
std::unique_ptr<NavMesh> BuildOrFail(const navtest::Geometry& g) {
    auto nav = NavMesh::Build(g.vertices, g.triangles);
    EXPECT_NE(nav, nullptr);
    return nav;
}

// The process id keeps test processes that run at the same time from sharing a file; within one
// process each test passes a name of its own.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("bw_nav_" + name + "_" + std::to_string(::getpid()))).string();
}

}  // namespace

TEST(NavMeshBuild, RefusesBadGeometryWithALogLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        const char* logged;
    };
    const std::vector<Vector3> quad = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    // The quad has four vertices, so index 4 is the first one past the end. The coordinate 100001
    // lies just beyond the limit of 100000. The slope climbs 10 over a depth of 2, about 79
    // degrees, and is refused just as the upright wall is.
    const Case cases[] = {
        {"index past the end", quad, {0, 1, 2, 0, 2, 4}, "uses vertex index 4"},
        {"negative index", quad, {0, 1, -1}, "uses vertex index -1"},
        {"count not a multiple of 3", quad, {0, 1, 2, 0}, "not a multiple of 3"},
        {"NaN coordinate", {{0, 0, 0}, {0, nan, 10}, {10, 0, 10}}, {0, 1, 2}, "vertex 1"},
        {"infinite coordinate", {{0, 0, 0}, {0, 0, 10}, {INFINITY, 0, 10}}, {0, 1, 2}, "vertex 2"},
        {"absurd coordinate", {{0, 0, 0}, {0, 0, 10}, {100001, 0, 10}}, {0, 1, 2}, "beyond 100000"},
        {"no triangles", quad, {}, "no geometry"},
        {"only a wall", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {0, 1, 2}, "no walkable surface"},
        {"only a steep slope", {{0, 0, 0}, {0, 10, 2}, {10, 10, 2}}, {0, 1, 2}, "no walkable surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::ClearLines();
        // The message is checked as well as the null, because a case refused for some other reason
        // would return null too.
        EXPECT_EQ(NavMesh::Build(c.vertices, c.triangles), nullptr);
        EXPECT_TRUE(Log::Contains(c.logged)) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
    }
}

TEST(NavMeshBuild, TrianglesWithoutAreaAreSaidAndTheRestIsBuilt) {
    // Vertex 4 is the midpoint of the diagonal from vertex 0 to vertex 2, which makes the triangle
    // 0, 4, 2 a line. The first two triangles alone cover the whole square.
    const std::vector<Vector3> quad = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {5, 0, 5}};
    Log::ClearLines();
    // A repeated corner, and three corners on one line.
    auto nav = NavMesh::Build(quad, {0, 1, 2, 0, 2, 3, 1, 1, 2, 0, 4, 2});
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(Log::Contains("NavMesh: 2 of 4 triangles have no area"));
    // The path follows the diagonal on which the flat triangle lies, so that triangle must not
    // have left a gap there.
    EXPECT_FALSE(nav->FindPath({2, 0, 2}, {8, 0, 8}).empty());
}

TEST(NavMeshBuild, RefusesBadSettings) {
    navtest::Geometry g = navtest::OpenFloor();
    engine::NavBuildSettings s;
    s.cellSize = 0.0f;
    Log::ClearLines();
    EXPECT_EQ(NavMesh::Build(g.vertices, g.triangles, s), nullptr);
    EXPECT_TRUE(Log::Contains("cellSize"));

    // A huge level at a fine cell size would need gigabytes of voxels.
    navtest::Geometry wide;
    // The corners at 90000 stay inside the coordinate limit of 100000, so the refusal has to come
    // from the size of the voxel grid and not from the vertex check.
    wide.Quad(-90000, -90000, 90000, 90000);
    Log::ClearLines();
    EXPECT_EQ(NavMesh::Build(wide.vertices, wide.triangles), nullptr);
    EXPECT_TRUE(Log::Contains("larger cell size"));
}

TEST(NavMeshQuery, NearestPointUsesTrueDistance) {
    auto nav = BuildOrFail(navtest::OpenFloor());
    ASSERT_TRUE(nav);
    // The walkable edge lies inside the floor's edge by about the agent
    // radius; find it rather than guess it.
    Vector3 edge;
    // The mesh point found from outside becomes the origin of the cases below. Their distances are
    // then exact, whatever margin the build leaves at the border.
    ASSERT_TRUE(nav->NearestPoint({-5, 0, 10}, 10, edge));
    EXPECT_GT(edge.x, 0.0f);
    EXPECT_NEAR(edge.z, 10.0f, 0.01f);

    struct Case {
        Vector3 offset;
        float search;
        bool found;
    };
    // An offset of 1.8 sideways and 1.8 up is sqrt(6.48), about 2.55, away. It fits a box of half
    // size 2 on each axis but is too far for a search of 2, and is found with 2.6. A search of 0
    // still finds a point that lies on the mesh.
    const Case cases[] = {
        {{-2.5f, 0, 0}, 2.0f, false},     // outside the search box
        {{-2.5f, 0, 0}, 3.0f, true},
        {{-1.8f, 1.8f, 0}, 2.0f, false},  // inside the box, 2.55 away
        {{-1.8f, 1.8f, 0}, 2.6f, true},
        {{0, 0, 0}, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset (" << c.offset.x << ", " << c.offset.y << "), search " << c.search);
        // The starting value is far from the edge, so a query that returns true without writing
        // its result fails the comparison.
        Vector3 out{99, 99, 99};
        EXPECT_EQ(nav->NearestPoint(edge + c.offset, c.search, out), c.found);
        if (c.found) {
            EXPECT_TRUE(Vector3::Approximately(out, edge, 0.05f));
        }
    }
}

TEST(NavMeshQuery, PositionsCrossAsTheyAre) {
    // A floor on the positive Z side only: a mirrored Z would find nothing.
    navtest::Geometry g;
    g.Quad(0, 10, 10, 20);
    auto nav = BuildOrFail(g);
    ASSERT_TRUE(nav);
    Vector3 out;
    ASSERT_TRUE(nav->NearestPoint({5, 0.5f, 15}, 1.0f, out));
    EXPECT_NEAR(out.x, 5.0f, 1e-3f);
    EXPECT_NEAR(out.z, 15.0f, 1e-3f);
    // The same point with its Z negated lies 25 from the floor and has to be missed.
    EXPECT_FALSE(nav->NearestPoint({5, 0.5f, -15}, 1.0f, out));
    EXPECT_TRUE(nav->IsOnMesh({5, 0, 15}));
    // Three units above the floor is not on the mesh, although the point lies over it.
    EXPECT_FALSE(nav->IsOnMesh({5, 3, 15}));

    Log::ClearLines();
    // A NaN position and a negative search distance return false; the log is checked once for
    // both.
    EXPECT_FALSE(nav->NearestPoint({NAN, 0, 0}, 1.0f, out));
    EXPECT_FALSE(nav->NearestPoint({5, 0, 15}, -1.0f, out));
    EXPECT_TRUE(Log::Contains("nearest point asked"));
}

TEST(NavMeshQuery, PathBetweenIslandsIsEmpty) {
    auto nav = BuildOrFail(navtest::TwoIslands());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(nav->FindPath({5, 0, 5}, {20, 0, 5}).empty());
    // A path within one island has at least its start and its end. This shows that the empty
    // result above comes from the gap and not from a mesh without paths.
    EXPECT_GE(nav->FindPath({2, 0, 2}, {8, 0, 8}).size(), 2u);
    // Ends far from any mesh.
    EXPECT_TRUE(nav->FindPath({5, 0, 5}, {5, 50, 5}).empty());
    EXPECT_TRUE(nav->FindPath({NAN, 0, 5}, {5, 0, 5}).empty());
}

TEST(NavMeshQuery, PathGoesRoundAPit) {
    auto nav = BuildOrFail(navtest::FloorWithPit());
    ASSERT_TRUE(nav);
    const Vector3 from{4, 0, 4}, to{16, 0, 4};
    std::vector<Vector3> path = nav->FindPath(from, to);
    // Start, two corners round the pit and the end make four points. Fewer would mean a path that
    // cuts across.
    ASSERT_GE(path.size(), 4u);
    EXPECT_NEAR(path.front().x, from.x, 0.01f);
    EXPECT_NEAR(path.back().x, to.x, 0.01f);
    float far = 0.0f;
    for (const Vector3& c : path) far = std::max(far, c.z);
    // The way round leads past the far side of the pit, beyond z 16, although both ends lie at z
    // 4.
    EXPECT_GT(far, 16.0f);

    Vector3 hit;
    // True means that the ray was stopped, with hit at the place where it left the mesh; here that
    // is before x 8. A free ray returns false and sets hit to its end point, as the next pair
    // shows.
    EXPECT_TRUE(nav->Raycast(from, to, hit));
    EXPECT_LT(hit.x, 8.0f);
    EXPECT_FALSE(nav->Raycast(from, {4, 0, 18}, hit));
    EXPECT_TRUE(Vector3::Approximately(hit, {4, 0, 18}));
}

TEST(NavMeshBake, RoundTripKeepsTheMesh) {
    navtest::Geometry g = navtest::FloorWithPit();
    auto built = BuildOrFail(g);
    ASSERT_TRUE(built);
    const std::string path = TempPath("roundtrip");
    ASSERT_TRUE(built->Save(path));
    auto loaded = NavMesh::Load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->SourceHash(), built->SourceHash());
    // The hash stored in the bake must equal one taken afresh from the same geometry and default
    // settings, because LoadOrBake has to recognise a stale bake by it.
    EXPECT_EQ(loaded->SourceHash(), NavMesh::HashSource(g.vertices, g.triangles, {}));
    EXPECT_EQ(loaded->PolygonCount(), built->PolygonCount());
    // Comparing the bytes covers the parts of the mesh that no getter shows.
    EXPECT_EQ(loaded->ToBytes(), built->ToBytes());
    EXPECT_EQ(loaded->Settings().agentRadius, built->Settings().agentRadius);
    auto a = built->FindPath({4, 0, 4}, {16, 0, 4});
    auto b = loaded->FindPath({4, 0, 4}, {16, 0, 4});
    ASSERT_EQ(a.size(), b.size());
    // Exact equality is right here: both meshes hold the same data, so the queries do the same
    // arithmetic.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    std::filesystem::remove(path);
}

TEST(NavMeshBake, LoadOrBakeRebuildsAStaleBake) {
    const std::string path = TempPath("stale");
    // A file left by an earlier run would be loaded instead of baked. From here on the steps
    // depend on their order, as each one starts from the file the previous one left.
    std::filesystem::remove(path);
    navtest::Geometry g = navtest::OpenFloor();

    Log::ClearLines();
    auto first = NavMesh::LoadOrBake(path, g.vertices, g.triangles);
    ASSERT_TRUE(first);
    ASSERT_TRUE(std::filesystem::exists(path));

    Log::ClearLines();
    // Same geometry and settings as the bake on disk, so it must not be called stale.
    auto again = NavMesh::LoadOrBake(path, g.vertices, g.triangles);
    ASSERT_TRUE(again);
    EXPECT_FALSE(Log::Contains("stale"));

    // Moved geometry, then changed settings: each makes the bake stale.
    g.vertices[0].x = -4.0f;
    Log::ClearLines();
    auto moved = NavMesh::LoadOrBake(path, g.vertices, g.triangles);
    ASSERT_TRUE(moved);
    EXPECT_EQ(Log::Count("stale"), 1u);
    // Read back from disk, to show that the new bake replaced the stale file and was not just
    // returned.
    EXPECT_EQ(NavMesh::Load(path)->SourceHash(), moved->SourceHash());

    engine::NavBuildSettings wider;
    // Only the agent radius differs from the bake written a moment ago, so settings must count
    // towards staleness as geometry does.
    wider.agentRadius = 1.0f;
    Log::ClearLines();
    auto resized = NavMesh::LoadOrBake(path, g.vertices, g.triangles, wider);
    ASSERT_TRUE(resized);
    EXPECT_EQ(Log::Count("stale"), 1u);
    EXPECT_EQ(resized->Settings().agentRadius, 1.0f);
    std::filesystem::remove(path);
}

TEST(NavMeshBake, DamagedBytesAreRefused) {
    auto nav = BuildOrFail(navtest::OpenFloor());
    ASSERT_TRUE(nav);
    const std::vector<uint8_t> good = nav->ToBytes();
    // The untouched bytes must load, or the refusals below would say nothing about the damage.
    ASSERT_TRUE(NavMesh::FromBytes(good));

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* logged;
    };
    // Each entry breaks the bake in a different way and names the message it must lead to. The
    // checksum is left as it was, so the flipped byte in the middle is reported as corrupt.
    const Case cases[] = {
        {"bad magic", [](auto& b) { b[0] = 'X'; }, "bad magic"},
        {"other version", [](auto& b) { b[4] = 99; }, "format version"},
        {"flipped payload byte", [](auto& b) { b[b.size() / 2] ^= 0x5a; }, "corrupt"},
        {"truncated", [](auto& b) { b.resize(b.size() - 10); }, "truncated"},
        {"header only", [](auto& b) { b.resize(12); }, "too short"},
        {"empty", [](auto& b) { b.clear(); }, "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        Log::ClearLines();
        EXPECT_EQ(NavMesh::FromBytes(bytes), nullptr);
        EXPECT_TRUE(Log::Contains(c.logged));
    }

    Log::ClearLines();
    EXPECT_EQ(NavMesh::Load(TempPath("missing")), nullptr);
    EXPECT_TRUE(Log::Contains("cannot open"));
}

// A bake edited with its checksum set right: every field the navigation
// library would trust is checked before it sees the data.
TEST(NavMeshBake, ResealedDamageInTheTileIsRefusedAndTheBakeRebuilt) {
    auto nav = BuildOrFail(navtest::FloorWithPit());
    ASSERT_TRUE(nav);
    const std::vector<uint8_t> good = nav->ToBytes();
    dtMeshHeader header;
    // Copied out instead of cast in place, since a byte vector gives no promise of alignment for
    // the header.
    std::memcpy(&header, good.data() + navtest::kBakeTileAt, sizeof header);
    // Shows that the offset really points at the tile; every offset below is counted from it.
    ASSERT_EQ(header.magic, DT_NAVMESH_MAGIC);
    const size_t tile = navtest::kBakeTileAt;
    // Rounds up to a multiple of 4, as Detour does between the sections of a tile: 5 becomes 8,
    // and 8 stays 8.
    auto align4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    // The sections follow each other in Detour's order, so each offset is the previous one plus
    // that section's padded size. A vertex takes 12 bytes, three floats, and a detail triangle 4
    // bytes. Taking a section out or swapping two would make the edits hit the wrong fields.
    const size_t verts = tile + align4(sizeof(dtMeshHeader));
    const size_t polys = verts + align4(12 * size_t(header.vertCount));
    const size_t links = polys + align4(sizeof(dtPoly) * size_t(header.polyCount));
    const size_t details = links + align4(sizeof(dtLink) * size_t(header.maxLinkCount));
    const size_t detailVerts = details + align4(sizeof(dtPolyDetail) * size_t(header.detailMeshCount));
    const size_t detailTris = detailVerts + align4(12 * size_t(header.detailVertCount));
    const size_t tree = detailTris + align4(4 * size_t(header.detailTriCount));
    // The tree cases edit its first node, so there has to be one.
    ASSERT_GT(header.bvNodeCount, 0);

    // Writes as many bytes as the type of value has. The casts to uint16_t and uint8_t in the
    // cases matter for that reason: a plain int would overwrite the fields next to the one meant.
    auto edit = [](std::vector<uint8_t>& b, size_t at, auto value) { std::memcpy(&b[at], &value, sizeof value); };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* logged;
    };
    // Most entries edit the first record of a section or one field of the header, and each expects
    // the message of the one check it is aimed at. The lambdas hold the offsets by reference, so
    // they may only be called inside this test.
    const Case cases[] = {
        {"a count the data does not hold",
         [&](auto& b) { edit(b, tile + offsetof(dtMeshHeader, detailVertCount), header.detailVertCount + 1); },
         "counts need"},
        {"off-mesh polygons without connections",
         [&](auto& b) { edit(b, tile + offsetof(dtMeshHeader, offMeshBase), header.polyCount - 1); }, "off-mesh"},
        {"a negative vertex count", [&](auto& b) { edit(b, tile + offsetof(dtMeshHeader, vertCount), -4); },
         "vertex count -4"},
        {"no room for links", [&](auto& b) { edit(b, tile + offsetof(dtMeshHeader, maxLinkCount), 0); },
         "no room for links"},
        {"a polygon vertex past the vertices",
         [&](auto& b) { edit(b, polys + offsetof(dtPoly, verts), uint16_t(header.vertCount + 7)); }, "uses vertex"},
        {"a neighbour past the polygons",
         [&](auto& b) { edit(b, polys + offsetof(dtPoly, neis), uint16_t(header.polyCount + 3)); }, "neighbour"},
        {"seven corners", [&](auto& b) { edit(b, polys + offsetof(dtPoly, vertCount), uint8_t(7)); }, "7 vertices"},
        {"an off-mesh type on a ground polygon",
         [&](auto& b) { edit(b, polys + offsetof(dtPoly, areaAndtype), uint8_t(DT_POLYTYPE_OFFMESH_CONNECTION << 6)); },
         "wrong type"},
        {"detail triangles past the end",
         [&](auto& b) { edit(b, details + offsetof(dtPolyDetail, triBase), uint32_t(1u << 30)); },
         "detail data out of range"},
        {"a polygon without detail triangles (found by fuzzing: a nearest-point query crashed)",
         [&](auto& b) { edit(b, details + offsetof(dtPolyDetail, triCount), uint8_t(0)); }, "no detail triangles"},
        {"detail triangles with no boundary edge (found by fuzzing: a nearest-point query crashed)",
         [&](auto& b) {
             // The fourth byte of a detail triangle holds its edge flags. Clearing it for every
             // triangle of the first polygon leaves none of them marked as lying on the boundary.
             dtPolyDetail d;
             std::memcpy(&d, &b[details], sizeof d);
             for (int t = 0; t < d.triCount; ++t) b[detailTris + (d.triBase + size_t(t)) * 4 + 3] = 0;
         },
         "no detail edge on its boundary"},
        {"a detail triangle corner past its vertices",
         [&](auto& b) { edit(b, detailTris, uint8_t(250)); }, "detail triangle"},
        {"a vertex that is not a number",
         [&](auto& b) { edit(b, verts + 4, std::numeric_limits<float>::quiet_NaN()); }, "not finite"},
        {"a tree leaf past the polygons",
         [&](auto& b) { edit(b, tree + offsetof(dtBVNode, i), header.polyCount + 9); }, "tree node 0"},
        {"a tree escape past the end", [&](auto& b) { edit(b, tree + offsetof(dtBVNode, i), -1000000); },
         "tree node 0"},
        {"flattened polygons (found by fuzzing: a ray cast never ended)",
         [&](auto& b) {
             // Byte 8 of a vertex is its z. With every z at 0 each polygon shrinks to a line seen
             // from above, while all counts and indices stay valid.
             for (int v = 0; v < header.vertCount; ++v) edit(b, verts + size_t(v) * 12 + 8, 0.0f);
         },
         "has no area"},
        {"a polygon folded over itself",
         [&](auto& b) {
             dtPoly p;
             std::memcpy(&p, &b[polys], sizeof p);
             // Taking a + c - m carries the middle corner through the midpoint of its neighbours
             // to their other side: a (0, 0), m (0, 10) and c (10, 10) give (10, 0). Only x and z
             // change, as convexity is judged from above.
             float a[3], m[3], c[3];
             std::memcpy(a, &b[verts + size_t(p.verts[0]) * 12], 12);
             std::memcpy(m, &b[verts + size_t(p.verts[1]) * 12], 12);
             std::memcpy(c, &b[verts + size_t(p.verts[2]) * 12], 12);
             // The middle corner mirrored across the line of its neighbours.
             for (int k : {0, 2}) m[k] = a[k] + c[k] - m[k];
             std::memcpy(&b[verts + size_t(p.verts[1]) * 12], m, 12);
         },
         "is not convex"},
        {"neighbours that disagree on their edge",
         [&](auto& b) {
             dtPoly p;
             std::memcpy(&p, &b[polys], sizeof p);
             // An edge holds the index of its neighbour plus one, 0 where there is none, and
             // DT_EXT_LINK marks an edge on the tile's border. The loop takes the first edge
             // shared with a polygon of the same tile.
             for (int k = 0; k < p.vertCount; ++k)
                 if (p.neis[k] != 0 && !(p.neis[k] & DT_EXT_LINK)) {
                     p.neis[k] = uint16_t(p.neis[k] % header.polyCount + 1);
                     if (p.neis[k] == 1) p.neis[k] = uint16_t(header.polyCount);
                     break;
                 }
             std::memcpy(&b[polys], &p, sizeof p);
         },
         "disagree on their edge"},
        {"bounds without area",
         [&](auto& b) { edit(b, tile + offsetof(dtMeshHeader, bmax), header.bmin[0]); }, "span no area"},
        // A query never finds what inverted bounds hold: the enemies stood still.
        {"a tree node with inverted bounds",
         [&](auto& b) {
             dtBVNode n;
             std::memcpy(&n, &b[tree], sizeof n);
             std::swap(n.bmin[0], n.bmax[0]);
             // Swapping equal bounds changes nothing, so the minimum is then set one above the
             // maximum: 7 and 7 become 8 and 7.
             if (n.bmin[0] == n.bmax[0]) n.bmin[0] = uint16_t(n.bmax[0] + 1);
             std::memcpy(&b[tree], &n, sizeof n);
         },
         "tree node 0 has inverted bounds"},
        {"a tree without a quantisation",
         [&](auto& b) { edit(b, tile + offsetof(dtMeshHeader, bvQuantFactor), 0.0f); }, "tree quantisation"},
    };
    // The same geometry as the good bake, so the source hash stored in the damaged ones still fits
    // and they are turned down for their contents, not as stale.
    navtest::Geometry g = navtest::FloorWithPit();
    const std::string path = TempPath("resealed");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        // Has to come after the damage. With the old checksum each case would be refused as
        // corrupt before its own check was reached.
        navtest::Reseal(bytes);
        Log::ClearLines();
        EXPECT_EQ(NavMesh::FromBytes(bytes), nullptr);
        EXPECT_TRUE(Log::Contains("not valid navigation data"));
        EXPECT_TRUE(Log::Contains(c.logged));

        // In place of a scene's bake: built again from the geometry, and the
        // bake on disk replaced so that the next start loads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Log::ClearLines();
        // A damaged bake must not stop the level from loading: LoadOrBake falls back to the
        // geometry, and the path query shows that the result can be used.
        auto rebuilt = NavMesh::LoadOrBake(path, g.vertices, g.triangles);
        ASSERT_TRUE(rebuilt);
        EXPECT_TRUE(Log::Contains("is unusable; rebuilding"));
        EXPECT_FALSE(rebuilt->FindPath({4, 0, 4}, {16, 0, 4}).empty());
        auto reloaded = NavMesh::Load(path);
        ASSERT_TRUE(reloaded);
        // The build gives the same bytes for the same input, so the replaced file can be compared
        // with the good bake as a whole.
        EXPECT_EQ(reloaded->ToBytes(), good);
    }
    std::filesystem::remove(path);
}

// Found by fuzzing: a search box is walked tile cell by tile cell, so a tile
// a hair wide made one nearest-point query run for ever.
TEST(NavMeshBake, AHairThinTileStillAnswersAtOnce) {
    auto nav = BuildOrFail(navtest::OpenFloor());
    ASSERT_TRUE(nav);
    std::vector<uint8_t> bytes = nav->ToBytes();
    // Only the tile's bounds in the header change; the vertices keep their places on the full
    // floor.
    const float depth[2] = {0.0f, 1e-7f};  // the tile's bounds from z 0 to z 1e-7
    std::memcpy(&bytes[navtest::kBakeTileAt + offsetof(dtMeshHeader, bmin) + 2 * sizeof(float)], &depth[0], 4);
    std::memcpy(&bytes[navtest::kBakeTileAt + offsetof(dtMeshHeader, bmax) + 2 * sizeof(float)], &depth[1], 4);
    navtest::Reseal(bytes);
    auto loaded = NavMesh::FromBytes(bytes);
    // Such a tile is accepted, not refused, so the queries themselves have to cope with it.
    ASSERT_TRUE(loaded);
    engine::Vector3 out;
    // The results are left unchecked. What counts is that all three calls return, the first with a
    // search distance of 50, which spans a vast number of tiles this thin.
    loaded->NearestPoint({4, 0, 4}, 50.0f, out);
    loaded->FindPath({4, 0, 4}, {16, 0, 4});
    loaded->Raycast({4, 0, 4}, {16, 0, 4}, out);
}

TEST(NavMeshBake, AFileLargerThanAnyBakeIsNotRead) {
    const std::string path = TempPath("huge");
    {
        // The inner scope closes the stream, so the four bytes are on disk before the file is
        // resized. An open stream could still write after that.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "BWNV";
    }
    // Sparse: the size alone refuses it, nothing is read.
    std::filesystem::resize_file(path, engine::Files::kMaxReadBytes + 1);
    Log::ClearLines();
    EXPECT_EQ(NavMesh::Load(path), nullptr);
    // The size has to be the reason given. Since the file holds no usable bake, a null result
    // alone would not show that the limit was applied.
    EXPECT_TRUE(Log::Contains("larger than"));
    std::filesystem::remove(path);
}
