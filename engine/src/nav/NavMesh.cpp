/*
 * Turns walkable level triangles into a single-tile Detour navigation mesh, stores it as a
 * checksummed bake, and answers nearest-point, path and ray queries on it. Build runs the
 * triangles through Recast and packs one block of tile data, while FromBytes recovers such a block
 * from a bake. Both end in FromData, which validates the block, creates the Detour objects and
 * keeps an untouched copy for ToBytes to write out. LoadOrBake chooses between the two by
 * comparing a hash of geometry and settings with the one stored in the bake. Queries first snap
 * their points to a polygon through Impl::Nearest, then hand that polygon to Detour.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "engine/log/Log.h"
#include "engine/store/FileSystem.h"
#include "nav/NavMeshImpl.h"

namespace engine {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are handed to Recast as a flat float array");

namespace {

// Opens a bake. FromBytes refuses data without it, and IsBakeFile uses it to decide whether an
// existing file may be overwritten.
constexpr char kMagic[4] = {'B', 'W', 'N', 'V'};
// Must change whenever the payload layout or the field order in VisitSettings changes. FromBytes
// refuses other versions, which makes LoadOrBake rebuild instead of misreading old bytes.
constexpr uint32_t kFormatVersion = 1;
// Magic, version, source hash, checksum and payload size: 28 bytes in the order ToBytes writes
// them.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 8 + 4;
// Size of the node pool for path searches. A search that exhausts it comes back partial, with
// DT_OUT_OF_NODES set, which FindPath looks for.
constexpr int kMaxQueryNodes = 4096;
// Bounds the polygon corridor of a path and also the polygons a ray cast visits. Raycast keeps
// that buffer on the stack, so raising this costs stack space there.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 256;
constexpr int kMaxNearestPolys = 256;
// Recast allocates a span column per cell: a level with more cells than this
// would take gigabytes. A coarser cell size fits it.
constexpr long long kMaxGridCells = 16LL * 1024 * 1024;

// For log messages. Three %g values need at most 12 characters apiece, so the buffer has room even
// for the largest floats.
std::string Format(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

// Mixes in one byte at a time, xor first and multiply second, so both the values and their order
// affect the result. Stored bakes hold hashes made with these two constants: changing either makes
// existing bakes fail their checksum.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void U32(uint32_t v) { Bytes(&v, sizeof v); }
    // Hashes the bit pattern, not the numeric value, so 0.0 and -0.0 count as different input. At
    // worst that causes a needless rebuild.
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
};

uint64_t Checksum(const uint8_t* p, size_t n) {
    Hasher h;
    h.Bytes(p, n);
    return h.h;
}

// The settings in one fixed order, for hashing and for the file.
template <class S, class F>
void VisitSettings(S& s, F&& f) {
    // This order is part of the file format and of the source hash. The 13 fields take four bytes
    // apiece, 52 in total. S is deduced as const or non-const, so the same list serves ToBytes and
    // HashSource for reading and FromBytes for filling in.
    f(s.cellSize);
    f(s.cellHeight);
    f(s.agentHeight);
    f(s.agentRadius);
    f(s.agentMaxClimb);
    f(s.agentMaxSlope);
    f(s.regionMinSize);
    f(s.regionMergeSize);
    f(s.edgeMaxLength);
    f(s.edgeMaxError);
    f(s.vertsPerPoly);
    f(s.detailSampleDistance);
    f(s.detailSampleMaxError);
}

// Appends integers lowest byte first by shifting, so the result does not depend on the host's byte
// order: 0x01020304 becomes 04 03 02 01.
class Writer {
public:
    std::vector<uint8_t> out;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Reads back what Writer wrote, from bytes it does not own. A read that would pass the end returns
// false and leaves the position where it was. Skip has no such check: the caller must know that n
// bytes remain, or Left would wrap round to a huge number.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : bytes_(b) {}
    bool U32(uint32_t& v) {
        if (pos_ + 4 > bytes_.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool U64(uint64_t& v) {
        if (pos_ + 8 > bytes_.size()) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(bytes_[pos_ + i]) << (8 * i);
        pos_ += 8;
        return true;
    }
    size_t Pos() const { return pos_; }
    size_t Left() const { return bytes_.size() - pos_; }
    void Skip(size_t n) { pos_ += n; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Reports the first bad setting in why and returns whether why is still empty, so the caller must
// pass in an empty string. Build divides by cellSize and cellHeight, which is why these two must
// be above 0 while radius and climb may be 0.
bool ValidSettings(const NavBuildSettings& s, std::string& why) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f && v < 1000.0f; };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f && v < 1000.0f; };
    if (!positive(s.cellSize)) why = "cellSize must be above 0";
    else if (!positive(s.cellHeight)) why = "cellHeight must be above 0";
    else if (!positive(s.agentHeight)) why = "agentHeight must be above 0";
    else if (!nonNegative(s.agentRadius)) why = "agentRadius must be 0 or more";
    else if (!nonNegative(s.agentMaxClimb)) why = "agentMaxClimb must be 0 or more";
    else if (!(std::isfinite(s.agentMaxSlope) && s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f))
        why = "agentMaxSlope must lie in [0, 90) degrees";
    else if (s.regionMinSize < 0 || s.regionMinSize > 1000 || s.regionMergeSize < 0 || s.regionMergeSize > 1000)
        why = "region sizes must lie in [0, 1000]";
    else if (!nonNegative(s.edgeMaxLength) || !nonNegative(s.edgeMaxError))
        why = "edge limits must be 0 or more";
    else if (s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON)
        why = "vertsPerPoly must lie in [3, 6]";
    else if (!nonNegative(s.detailSampleDistance) || !nonNegative(s.detailSampleMaxError))
        why = "detail sampling values must be 0 or more";
    return why.empty();
}

// Refuses input that Recast could not index or measure, and logs the first problem found. The
// order matters: the index range check must come before the area loop, which uses the indices to
// look up vertices without checking them again.
bool ValidGeometry(const std::vector<Vector3>& vertices, const std::vector<int>& triangles) {
    if (vertices.empty() || triangles.empty()) {
        Log::Error("NavMesh: no geometry to build from (" + std::to_string(vertices.size()) + " vertices, " +
                   std::to_string(triangles.size()) + " indices)");
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Log::Error("NavMesh: triangle index count " + std::to_string(triangles.size()) +
                   " is not a multiple of 3");
        return false;
    }
    // Recast counts in int. Dividing by 3 keeps the number of coordinates, three per vertex,
    // within that range as well.
    if (vertices.size() > static_cast<size_t>(INT32_MAX / 3) || triangles.size() > static_cast<size_t>(INT32_MAX)) {
        Log::Error("NavMesh: too much geometry for one build");
        return false;
    }
    constexpr float kMaxCoord = 100000.0f;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& v = vertices[i];
        if (!v.IsFinite() || std::fabs(v.x) > kMaxCoord || std::fabs(v.y) > kMaxCoord || std::fabs(v.z) > kMaxCoord) {
            Log::Error("NavMesh: vertex " + std::to_string(i) + " " + Format(v) +
                       " is not finite or lies beyond 100000 units");
            return false;
        }
    }
    const int count = static_cast<int>(vertices.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] < 0 || triangles[i] >= count) {
            Log::Error("NavMesh: triangle " + std::to_string(i / 3) + " uses vertex index " +
                       std::to_string(triangles[i]) + ", outside [0, " + std::to_string(count) + ")");
            return false;
        }
    }
    // Built all the same, but such triangles add nothing a bear could walk on.
    size_t flat = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector3& a = vertices[static_cast<size_t>(triangles[t])];
        const Vector3 ab = vertices[static_cast<size_t>(triangles[t + 1])] - a;
        const Vector3 ac = vertices[static_cast<size_t>(triangles[t + 2])] - a;
        // The cross product's length is twice the triangle's area. A triangle with indices 4, 4, 7
        // has a zero ab and so a zero product. The negated comparison counts a NaN as flat too.
        if (!(Vector3::Cross(ab, ac).Magnitude() > 1e-9f)) ++flat;
    }
    if (flat > 0)
        Log::Warning("NavMesh: " + std::to_string(flat) + " of " + std::to_string(triangles.size() / 3) +
                     " triangles have no area (repeated or collinear corners); they add nothing to the mesh");
    return true;
}

// The navigation library trusts tile data completely: a count, offset or
// index out of range is read (or written) wherever it points, at load or at
// the first query. A bake's checksum only catches accidental damage, so the
// whole tile is checked here against the layout the builder writes.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// Works from the outside in: header fields first, then the section sizes, then the contents of the
// sections. Later steps depend on earlier ones, since the offsets are computed from counts already
// bounded and the reads rely on the total matching the block's size. On failure why holds the
// first problem found.
bool ValidTileData(const uint8_t* data, size_t size, std::string& why) {
    auto fail = [&](std::string what) {
        why = std::move(what);
        return false;
    };
    // Must come before the copy below; it also covers an empty block, whose data pointer may be
    // null.
    if (size < sizeof(dtMeshHeader)) return fail("tile data shorter than its header");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    // Data written with the opposite byte order fails here too, since its magic reads reversed.
    if (h.magic != DT_NAVMESH_MAGIC) return fail("tile data has a bad magic number");
    if (h.version != DT_NAVMESH_VERSION) return fail("tile data has version " + std::to_string(h.version));
    // Counts far beyond any level; also keeps the size sums below in range.
    constexpr int kMaxCount = 1 << 22;
    const std::pair<const char*, int> counts[] = {
        {"polygon", h.polyCount},       {"vertex", h.vertCount},          {"link", h.maxLinkCount},
        {"detail mesh", h.detailMeshCount}, {"detail vertex", h.detailVertCount}, {"detail triangle", h.detailTriCount},
        {"tree node", h.bvNodeCount},   {"off-mesh connection", h.offMeshConCount}};
    for (const auto& [what, n] : counts)
        if (n < 0 || n > kMaxCount) return fail(std::string(what) + " count " + std::to_string(n) + " out of range");
    if (h.polyCount == 0) return fail("tile has no polygons");
    // The library builds its free list of links by writing the last one.
    if (h.maxLinkCount == 0) return fail("tile has no room for links");
    // Ground polygons come first and off-mesh connections fill the rest, one polygon per
    // connection. With 10 polygons and a base of 8, there must be exactly 2 connections. A tile
    // made by Build has none, so its base equals its polygon count.
    if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount || h.polyCount - h.offMeshBase != h.offMeshConCount)
        return fail("off-mesh polygons do not match the connection count");
    // Ground polygon i uses detail mesh i, so there must be at least as many of these as ground
    // polygons.
    if (h.detailMeshCount < h.offMeshBase) return fail("fewer detail meshes than ground polygons");
    // The limit is ten times the one ValidGeometry sets for source vertices, which leaves room for
    // the headroom and cell rounding that Build adds to the bounds.
    auto finite = [](float v) { return std::isfinite(v) && std::fabs(v) <= 1e6f; };
    for (int i = 0; i < 3; ++i)
        if (!finite(h.bmin[i]) || !finite(h.bmax[i]) || h.bmin[i] > h.bmax[i]) return fail("tile bounds are bad");
    // The tile's width and depth divide positions into tile coordinates.
    if (!(h.bmax[0] - h.bmin[0] > 0) || !(h.bmax[2] - h.bmin[2] > 0)) return fail("tile bounds span no area");
    if (!finite(h.walkableHeight) || !finite(h.walkableRadius) || !finite(h.walkableClimb) || h.walkableHeight < 0 ||
        h.walkableRadius < 0 || h.walkableClimb < 0)
        return fail("tile agent sizes are bad");
    // Positions are scaled by it into the tree's space: without one every
    // query box shrinks to a point.
    if (!finite(h.bvQuantFactor) || h.bvQuantFactor < 0 || (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0)))
        return fail("tile tree quantisation is bad");

    // The sections in the order and alignment the builder writes them.
    const size_t headerSize = Align4(sizeof(dtMeshHeader));
    const size_t vertsAt = headerSize;
    const size_t polysAt = vertsAt + Align4(sizeof(float) * 3 * size_t(h.vertCount));
    const size_t linksAt = polysAt + Align4(sizeof(dtPoly) * size_t(h.polyCount));
    const size_t detailMeshesAt = linksAt + Align4(sizeof(dtLink) * size_t(h.maxLinkCount));
    const size_t detailVertsAt = detailMeshesAt + Align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    const size_t detailTrisAt = detailVertsAt + Align4(sizeof(float) * 3 * size_t(h.detailVertCount));
    const size_t bvAt = detailTrisAt + Align4(4 * size_t(h.detailTriCount));
    const size_t offMeshAt = bvAt + Align4(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    const size_t total = offMeshAt + Align4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
    // An exact match is required, not just enough bytes. From here on, an index below its
    // section's count stays inside the block, which the reads below rely on.
    if (total != size)
        return fail("tile data is " + std::to_string(size) + " bytes, its counts need " + std::to_string(total));

    // Copies a record out instead of casting the pointer, because a byte vector makes no promise
    // that its contents are aligned for these structs.
    auto at = [&](size_t offset, size_t index, auto& out) {
        std::memcpy(&out, data + offset + index * sizeof out, sizeof out);
    };
    for (int i = 0; i < h.vertCount * 3; ++i) {
        float v;
        at(vertsAt, size_t(i), v);
        if (!finite(v)) return fail("vertex " + std::to_string(i / 3) + " is not finite");
    }
    for (int i = 0; i < h.detailVertCount * 3; ++i) {
        float v;
        at(detailVertsAt, size_t(i), v);
        if (!finite(v)) return fail("detail vertex " + std::to_string(i / 3) + " is not finite");
    }
    // First pass: checks each polygon on its own and bounds its indices. It has to finish for the
    // whole tile before the second pass, which follows neighbour indices into other polygons
    // without checking them again.
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        at(polysAt, size_t(i), p);
        const std::string which = "polygon " + std::to_string(i);
        const bool offMesh = i >= h.offMeshBase;
        if (p.getType() != (offMesh ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND))
            return fail(which + " has the wrong type");
        if (offMesh ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON))
            return fail(which + " has " + std::to_string(p.vertCount) + " vertices");
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return fail(which + " uses vertex " + std::to_string(p.verts[k]));
            // 0 means no neighbour, and otherwise the value is the neighbour's index plus one: 5
            // names polygon 4. With DT_EXT_LINK set it marks a tile border instead of a polygon.
            // In a tile of 4 polygons the largest plain value is therefore 4.
            const unsigned short n = p.neis[k];
            if (n != 0 && !(n & DT_EXT_LINK) && n > h.polyCount)
                return fail(which + " has neighbour " + std::to_string(n - 1));
        }
        // Off-mesh polygons are two-point links without a surface, so the detail checks below do
        // not apply to them.
        if (offMesh) continue;
        dtPolyDetail d;
        at(detailMeshesAt, size_t(i), d);
        // The bases are widened to size_t before adding, so that where size_t has 64 bits a base
        // near the 32-bit limit cannot wrap round to a small number and pass.
        if (size_t(d.vertBase) + d.vertCount > size_t(h.detailVertCount) ||
            size_t(d.triBase) + d.triCount > size_t(h.detailTriCount))
            return fail(which + " has detail data out of range");
        // Nearest-point queries walk the detail triangles' edges and read
        // the closest one found: with none, nothing.
        if (d.triCount == 0) return fail(which + " has no detail triangles");
        // ... and takes the closest among the edges flagged as the polygon's
        // boundary: without one, again nothing.
        bool boundary = false;
        for (int t = 0; t < d.triCount; ++t) {
            unsigned char tri[4];
            std::memcpy(tri, data + detailTrisAt + (size_t(d.triBase) + size_t(t)) * 4, 4);
            for (int k = 0; k < 3; ++k) {
                // Detail corners number the polygon's own vertices first and its extra detail
                // vertices after them. A 4-sided polygon with 3 detail vertices allows 0 to 6.
                if (tri[k] >= p.vertCount + d.vertCount)
                    return fail(which + " has a detail triangle with vertex " + std::to_string(tri[k]));
                // The fourth byte of a detail triangle packs the flags of its three edges.
                boundary |= (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        if (!boundary) return fail(which + " has no detail edge on its boundary");
    }
    // The walks along the surface (ray casts, the crowd's shortcuts) step
    // from polygon to polygon across shared edges until the ray leaves the
    // last one, with no bound of their own: they end only on a surface of
    // convex polygons whose neighbours agree on the edge between them.
    auto vertex = [&](int index, float out[3]) { std::memcpy(out, data + vertsAt + size_t(index) * 12, 12); };
    auto poly = [&](int index) {
        dtPoly p;
        at(polysAt, size_t(index), p);
        return p;
    };
    // Second pass, over ground polygons: checks the shape of each one, then that every shared edge
    // is recorded the same way on both sides.
    for (int i = 0; i < h.offMeshBase; ++i) {
        const dtPoly p = poly(i);
        const std::string which = "polygon " + std::to_string(i);
        const int n = p.vertCount;
        double area = 0;
        for (int k = 0; k < n; ++k) {
            float a[3], b[3], c[3];
            vertex(p.verts[k], a);
            vertex(p.verts[(k + 1) % n], b);
            vertex(p.verts[(k + 2) % n], c);
            // The builder's winding: every turn to the same side, seen from above.
            const double turn = double(c[0] - a[0]) * (b[2] - a[2]) - double(b[0] - a[0]) * (c[2] - a[2]);
            // With (x, z) corners (0,0), (0,1), (1,1) the turn is 1 * 1 - 0 * 1 = 1, which passes.
            // The same corners in reverse give -1 and fail. Three corners in a line give 0 and are
            // allowed, and the small tolerance absorbs float rounding.
            if (turn < -1e-6) return fail(which + " is not convex");
            // Sums up twice the signed area over X and Z. Doubles are used because products of
            // large coordinates would lose the small differences in float.
            area += double(a[0]) * b[2] - double(b[0]) * a[2];
            if (p.verts[k] == p.verts[(k + 1) % n]) return fail(which + " repeats a vertex");
        }
        if (!(std::fabs(area) > 1e-6)) return fail(which + " has no area");
        for (int k = 0; k < n; ++k) {
            const unsigned short nei = p.neis[k];
            if (nei == 0 || (nei & DT_EXT_LINK)) continue;
            const int other = nei - 1;
            if (other >= h.offMeshBase) return fail(which + " borders an off-mesh connection");
            const dtPoly q = poly(other);
            const unsigned short from = p.verts[k], to = p.verts[(k + 1) % n];
            bool agrees = false;
            // The two polygons run along their shared edge in opposite directions. If polygon 2
            // has an edge from vertex 7 to 9 with neighbour value 6, then polygon 5 must have an
            // edge from 9 to 7 with neighbour value 3.
            for (int m = 0; m < q.vertCount && !agrees; ++m)
                agrees = q.verts[m] == to && q.verts[(m + 1) % q.vertCount] == from && q.neis[m] == i + 1;
            if (!agrees) return fail(which + " and its neighbour " + std::to_string(other) + " disagree on their edge");
        }
    }
    // In an inner node, -i is the distance to the node that follows its subtree. Node 3 with i =
    // -4 continues at node 7, which is accepted in a tree of 7 nodes because the walk then ends
    // there. INT_MIN is refused first, since negating it overflows.
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        at(bvAt, size_t(i), n);
        // A leaf names a polygon; an inner node skips its subtree, forwards.
        if (n.i >= 0 ? n.i >= h.offMeshBase : (n.i == INT_MIN || i + static_cast<long long>(-n.i) > h.bvNodeCount))
            return fail("tree node " + std::to_string(i) + " points out of range");
        for (int k = 0; k < 3; ++k)
            if (n.bmin[k] > n.bmax[k]) return fail("tree node " + std::to_string(i) + " has inverted bounds");
    }
    for (int i = 0; i < h.offMeshConCount; ++i) {
        dtOffMeshConnection c;
        at(offMeshAt, size_t(i), c);
        // Connection i must name the polygon at offMeshBase + i, the same order the polygon
        // section uses.
        bool ok = c.poly == h.offMeshBase + i && std::isfinite(c.rad) && c.rad >= 0 && c.rad <= 1e6f;
        for (float v : c.pos) ok = ok && finite(v);
        if (!ok) return fail("off-mesh connection " + std::to_string(i) + " is bad");
    }
    return true;
}

// One deleter for the Recast types used in Build; overloading picks the matching free function.
// With it, the early returns in Build release whatever has been made so far.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

}  // namespace

// Finds the polygon closest to p in two steps: collect the polygons whose boxes touch the search
// box, then measure the true distance from p to each one's surface. Returns 0 and a distance of
// FLT_MAX when nothing is found, and closest is written only when a polygon is. The box has
// corners, so the result may lie farther from p than any single extent; callers that want a radius
// must compare distance themselves.
dtPolyRef NavMesh::Impl::Nearest(const float* p, const float* extents, float* closest, float& distance) const {
    // The library visits every tile cell the search box covers, however many
    // there are: a wide box over a narrow tile would take for ever. The mesh
    // is one tile, so the box is cut to that tile's bounds first.
    const dtMeshTile* tile = std::as_const(*mesh).getTile(0);
    if (!tile || !tile->header) return 0;
    float centre[3], half[3];
    for (int i = 0; i < 3; ++i) {
        // With p at 10, an extent of 5 and a tile from 0 to 12, the box runs from 5 to 12: centre
        // 8.5, half size 3.5. If the box misses the tile, lo ends up above hi and the search
        // stops.
        const float lo = std::max(p[i] - extents[i], tile->header->bmin[i]);
        const float hi = std::min(p[i] + extents[i], tile->header->bmax[i]);
        if (!(lo <= hi)) return 0;
        centre[i] = 0.5f * (lo + hi);
        half[i] = 0.5f * (hi - lo);
    }
    dtPolyRef polys[kMaxNearestPolys];
    int count = 0;
    query->queryPolygons(centre, half, &filter, polys, &count, kMaxNearestPolys);
    dtPolyRef best = 0;
    float bestSq = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        float c[3];
        // Distances are measured from the original p, not from the centre of the cut box, so the
        // cut does not change which of the polygons found is nearest.
        if (dtStatusFailed(query->closestPointOnPoly(polys[i], p, c, nullptr))) continue;
        float dx = c[0] - p[0], dy = c[1] - p[1], dz = c[2] - p[2];
        float sq = dx * dx + dy * dy + dz * dz;
        if (sq < bestSq) {
            bestSq = sq;
            best = polys[i];
            dtVcopy(closest, c);
        }
    }
    distance = best ? std::sqrt(bestSq) : FLT_MAX;
    return best;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because destroying the owned pointer needs its full
// definition.
NavMesh::~NavMesh() = default;

// Identifies the input of a build. Lengths are hashed before contents, so moving values between
// the two lists changes the result. Reordering vertices or triangles changes it too, even when the
// shape stays the same. The steps inside Build are not covered: after changing them, a new
// kFormatVersion is what makes old bakes get rebuilt.
uint64_t NavMesh::HashSource(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                             const NavBuildSettings& settings) {
    Hasher h;
    h.U32(static_cast<uint32_t>(vertices.size()));
    for (const Vector3& v : vertices) {
        h.F32(v.x);
        h.F32(v.y);
        h.F32(v.z);
    }
    h.U32(static_cast<uint32_t>(triangles.size()));
    for (int i : triangles) h.U32(static_cast<uint32_t>(i));
    VisitSettings(settings, [&](auto v) {
        if constexpr (std::is_same_v<decltype(v), float>) h.F32(v);
        else h.U32(static_cast<uint32_t>(v));
    });
    return h.h;
}

// Runs Recast's stages in turn: voxels, walkable space, regions, contours, polygons and height
// detail, then packs the result for Detour. Returns null after logging on any failure. The mesh is
// made of one tile, so no borders or neighbouring tiles are involved.
std::unique_ptr<NavMesh> NavMesh::Build(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                        const NavBuildSettings& s) {
    std::string why;
    if (!ValidSettings(s, why)) {
        Log::Error("NavMesh: bad build settings: " + why);
        return nullptr;
    }
    if (!ValidGeometry(vertices, triangles)) return nullptr;

    // Recast reads the vertices as x, y, z triples from here on. Taking the first element requires
    // a non-empty list, which ValidGeometry has ensured.
    const float* verts = &vertices[0].x;
    const int nverts = static_cast<int>(vertices.size());
    const int* tris = triangles.data();
    const int ntris = static_cast<int>(triangles.size() / 3);

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Converts world units to whole cells, rounding against the agent: height and radius up, climb
    // down. With 0.3 high cells, a height of 2 becomes 7 cells (6.67 rounded up) and a climb of
    // 0.5 becomes 1 (1.67 rounded down). Rounding the other way would let the agent into gaps too
    // low for it or up steps too high.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // From world units to cells. 0 turns off the splitting of long border edges.
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square in cells, while Recast wants an area: a size of 8
    // means 64 cells.
    cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
    cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    // The setting is a multiple of the cell size: 6 with cells of 0.25 samples heights every 1.5
    // units. Values below 0.9 turn the sampling off, since samples closer than about a cell would
    // add nothing.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // Room above the highest floor, so that its spans have an open top.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Widened before multiplying: 100000 x 100000 cells would overflow an int and could slip under
    // the limit below.
    const long long cells = static_cast<long long>(cfg.width) * cfg.height;
    // The cell counts are rounded, so a vertical wall, or a strip thinner than half a cell, comes
    // out as 0 cells.
    if (cfg.width <= 0 || cfg.height <= 0) {
        Log::Error("NavMesh: the geometry has no walkable surface (it spans no area across X and Z)");
        return nullptr;
    }
    if (cells > kMaxGridCells) {
        Log::Error("NavMesh: the geometry spans " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                   " cells at cell size " + std::to_string(cfg.cs) + "; use a larger cell size");
        return nullptr;
    }

    // Passing false turns off Recast's own logging and timers; failures are reported through the
    // helper below.
    rcContext ctx(false);
    auto fail = [](const char* step) {
        Log::Error(std::string("NavMesh: build failed while ") + step);
        return nullptr;
    };

    RecastPtr<rcHeightfield> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("making the heightfield");
    // Starts with zero, the unwalkable area. The marking step raises only triangles whose normal
    // points up steeply enough for the slope limit, so a floor wound to face downwards stays
    // unwalkable.
    std::vector<unsigned char> areas(ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    // Unwalkable triangles are rasterised as well, because they still take away headroom and block
    // the way.
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *hf, cfg.walkableClimb))
        return fail("rasterising triangles");
    // This filter can make spans walkable, such as kerbs within climbing height, while the next
    // two take walkability away. It must run first, or it could bring back spans the others had
    // removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return fail("compacting the heightfield");
    // The solid voxels are no longer needed, and freeing them now lowers the peak memory of the
    // stages that follow.
    hf.reset();
    // Pulls the walkable area back from walls and ledges by the agent's radius, so that paths can
    // treat the agent as a point. It must come before the distance field and regions, which are
    // built from what remains.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding by the agent radius");
    // The region step below grows its regions from this field, so the two must stay in this order.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("building regions");

    RecastPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("tracing contours");
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("making polygons");
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    // Reads heights from the compact heightfield, which is why that one is released only after
    // this step.
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("making the height detail");
    chf.reset();
    cset.reset();

    // A valid outcome of the steps above, not a library failure: the filters and the erosion can
    // remove every surface, for example on a platform narrower than the agent.
    if (pmesh->npolys == 0) {
        Log::Error("NavMesh: the geometry has no walkable surface for an agent of height " +
                   std::to_string(s.agentHeight) + " and radius " + std::to_string(s.agentRadius));
        return nullptr;
    }
    // Polygons store vertex indices in 16 bits, and 0xffff is reserved to mean no vertex.
    if (pmesh->nverts >= 0xffff) {
        Log::Error("NavMesh: " + std::to_string(pmesh->nverts) +
                   " polygon vertices exceed one tile's limit; use a larger cell size");
        return nullptr;
    }
    // Recast leaves the flags for the caller to fill. The query filter set up in FromData accepts
    // only polygons with kNavWalkableFlag, so without this loop queries would find nothing.
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->areas[i] = kNavDefaultArea;
        pmesh->flags[i] = kNavWalkableFlag;
    }

    dtNavMeshCreateParams params;
    // The zeros also stand for real values: no off-mesh connections and a tile at grid position 0,
    // 0.
    std::memset(&params, 0, sizeof params);
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg with similar names.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    dtVcopy(params.bmin, pmesh->bmin);
    dtVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* raw = nullptr;
    int rawSize = 0;
    if (!dtCreateNavMeshData(&params, &raw, &rawSize)) return fail("packing the mesh data");
    // Detour allocated the block, so it is copied into a vector and returned through dtFree, not
    // delete or free.
    std::vector<uint8_t> data(raw, raw + rawSize);
    dtFree(raw);
    // Goes through the same function as a loaded bake, so a fresh build passes the same checks and
    // gets the same query setup.
    return FromData(std::move(data), s, HashSource(vertices, triangles, s));
}

// The one place where tile data becomes a usable mesh. It returns either a mesh ready for queries
// or null, never one half set up, and the source hash is stored as given without being checked
// against anything.
std::unique_ptr<NavMesh> NavMesh::FromData(std::vector<uint8_t> data, const NavBuildSettings& settings,
                                           uint64_t sourceHash) {
    std::string why;
    if (!ValidTileData(data.data(), data.size(), why)) {
        Log::Error("NavMesh: the mesh data is not valid navigation data: " + why);
        return nullptr;
    }
    std::unique_ptr<NavMesh> nav(new NavMesh());
    Impl& impl = *nav->impl_;
    impl.mesh.reset(dtAllocNavMesh());
    impl.query.reset(dtAllocNavMeshQuery());
    if (!impl.mesh || !impl.query) {
        Log::Error("NavMesh: out of memory");
        return nullptr;
    }
    // The library frees what it is given, so it gets its own copy.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!copy) {
        Log::Error("NavMesh: out of memory");
        return nullptr;
    }
    std::memcpy(copy, data.data(), data.size());
    // With DT_TILE_FREE_DATA, the mesh owns the copy once init succeeds. After a failure it does
    // not, so the copy has to be freed here.
    if (dtStatusFailed(impl.mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        dtFree(copy);
        Log::Error("NavMesh: the mesh data is not valid navigation data");
        return nullptr;
    }
    // The query object keeps a pointer to the mesh, so the mesh must be ready first and must
    // outlive it.
    if (dtStatusFailed(impl.query->init(impl.mesh.get(), kMaxQueryNodes))) {
        Log::Error("NavMesh: could not prepare queries");
        return nullptr;
    }
    impl.filter.setIncludeFlags(kNavWalkableFlag);
    impl.filter.setExcludeFlags(0);
    // Detour writes links into its own copy while adding the tile. This one stays as the builder
    // packed it, so ToBytes saves clean data.
    impl.data = std::move(data);
    nav->settings_ = settings;
    nav->sourceHash_ = sourceHash;
    return nav;
}

int NavMesh::PolygonCount() const {
    // The const reference selects Detour's public getTile; the non-const overload is private.
    const dtNavMesh& m = *impl_->mesh;
    int count = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        // A slot without a header holds no tile.
        if (t && t->header) count += t->header->polyCount;
    }
    return count;
}

// Layout: a 28-byte header, then a payload of 52 bytes of settings, 4 bytes of data size and the
// tile data. A tile of 1000 bytes gives a payload of 1056 and a file of 1084. The payload is put
// together first because the header before it holds its checksum and size.
std::vector<uint8_t> NavMesh::ToBytes() const {
    Writer payload;
    VisitSettings(settings_, [&](auto v) {
        if constexpr (std::is_same_v<decltype(v), float>) {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            payload.U32(bits);
        } else {
            payload.U32(static_cast<uint32_t>(v));
        }
    });
    payload.U32(static_cast<uint32_t>(impl_->data.size()));
    payload.out.insert(payload.out.end(), impl_->data.begin(), impl_->data.end());

    Writer file;
    file.out.insert(file.out.end(), std::begin(kMagic), std::end(kMagic));
    file.U32(kFormatVersion);
    file.U64(sourceHash_);
    file.U64(Checksum(payload.out.data(), payload.out.size()));
    file.U32(static_cast<uint32_t>(payload.out.size()));
    file.out.insert(file.out.end(), payload.out.begin(), payload.out.end());
    // A member of a local is not moved automatically on return; without std::move the whole buffer
    // would be copied.
    return std::move(file.out);
}

// Undoes ToBytes, checking from the outside in: magic, version, size, checksum, settings, and
// finally the tile data in FromData. The version comes before the rest because the meaning of the
// later bytes depends on it.
std::unique_ptr<NavMesh> NavMesh::FromBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        Log::Error("NavMesh: not a baked navigation mesh (bad magic or too short)");
        return nullptr;
    }
    Reader r(bytes);
    r.Skip(4);
    uint32_t version = 0, payloadSize = 0;
    uint64_t sourceHash = 0, checksum = 0;
    // The results of these four reads are not tested because the size check above guarantees a
    // complete header.
    r.U32(version);
    r.U64(sourceHash);
    r.U64(checksum);
    r.U32(payloadSize);
    if (version != kFormatVersion) {
        Log::Error("NavMesh: baked mesh has format version " + std::to_string(version) + ", expected " +
                   std::to_string(kFormatVersion));
        return nullptr;
    }
    // Nothing but the payload may follow the header, so a file that is too long is refused just
    // like one cut short.
    if (payloadSize != r.Left()) {
        Log::Error("NavMesh: baked mesh is truncated or has trailing bytes");
        return nullptr;
    }
    // Detour checks only the tile header: damaged polygon data would crash a
    // later query, so the whole payload is checked here.
    if (Checksum(bytes.data() + r.Pos(), payloadSize) != checksum) {
        Log::Error("NavMesh: baked mesh is corrupt (checksum mismatch)");
        return nullptr;
    }
    NavBuildSettings settings;
    bool ok = true;
    // Takes v by reference to fill the settings in place. The type test must strip that reference
    // first, or floats would take the integer branch and receive converted bits. After a failed
    // read, ok stops any further reads.
    VisitSettings(settings, [&](auto& v) {
        uint32_t bits = 0;
        ok = ok && r.U32(bits);
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(v)>, float>) std::memcpy(&v, &bits, sizeof v);
        else v = static_cast<int>(bits);
    });
    uint32_t dataSize = 0;
    std::string why;
    // The checks run left to right, so the settings are judged only after all of them were read.
    // For the earlier failures why stays empty and the message ends without a reason.
    if (!ok || !r.U32(dataSize) || dataSize != r.Left() || dataSize == 0 || !ValidSettings(settings, why)) {
        Log::Error("NavMesh: baked mesh has a malformed payload " + why);
        return nullptr;
    }
    std::vector<uint8_t> data(bytes.begin() + r.Pos(), bytes.end());
    return FromData(std::move(data), settings, sourceHash);
}

bool NavMesh::Save(const std::string& path) const {
    std::vector<uint8_t> bytes = ToBytes();
    // The view carries its own length, so zero bytes in the data do not cut it short.
    if (!Files::WriteTextAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        Log::Error("NavMesh: could not write " + path);
        return false;
    }
    return true;
}

std::unique_ptr<NavMesh> NavMesh::Load(const std::string& path) {
    std::string text;
    if (!Files::IsRegularFile(path) || !Files::ReadText(path, text)) {
        Log::Error("NavMesh: cannot open " + path);
        return nullptr;
    }
    auto nav = FromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // FromBytes logs the cause but does not know the path, so it is added here.
    if (!nav) Log::Error("NavMesh: " + path + " was not loaded");
    return nav;
}

namespace {

// A regular file that opens with the bake's magic: damaged or stale, it is
// still a bake, and a rebuild may replace it.
bool IsBakeFile(const std::string& path) {
    if (!Files::IsRegularFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    // A file shorter than four bytes fails the read and so does not count as a bake.
    return in.read(magic, 4) && std::memcmp(magic, kMagic, 4) == 0;
}

}  // namespace

// Returns the stored bake if its source hash matches, and otherwise builds from the geometry and
// tries to save the result. Null means the build itself failed; in that case an existing bake is
// left in place, since saving happens only after a successful build.
std::unique_ptr<NavMesh> NavMesh::LoadOrBake(const std::string& bakedPath, const std::vector<Vector3>& vertices,
                                             const std::vector<int>& triangles, const NavBuildSettings& settings) {
    const uint64_t hash = HashSource(vertices, triangles, settings);
    std::error_code ec;
    // The error-code overload reports false instead of throwing when the path cannot be examined.
    if (std::filesystem::exists(bakedPath, ec) && !IsBakeFile(bakedPath)) {
        // Whatever else sits under the name (another content file, a folder)
        // is not the bake's to replace.
        Log::Error("NavMesh: " + bakedPath + " is not a bake; it is left as it is and the mesh is built without one");
        return Build(vertices, triangles, settings);
    }
    if (std::filesystem::exists(bakedPath, ec)) {
        if (auto baked = Load(bakedPath)) {
            if (baked->SourceHash() == hash) return baked;
            Log::Warning("NavMesh: " + bakedPath + " is stale (the geometry or settings changed); rebuilding");
        } else {
            // Replaced below, so that later starts load a sound bake.
            Log::Warning("NavMesh: " + bakedPath + " is unusable; rebuilding it from the geometry");
        }
    } else {
        Log::Info("NavMesh: no bake at " + bakedPath + "; building");
    }
    auto built = Build(vertices, triangles, settings);
    // A failed save costs only another build at the next start, so the mesh in memory is still
    // returned.
    if (built && !built->Save(bakedPath)) Log::Warning("NavMesh: using the fresh build without a bake");
    return built;
}

// Returns false and leaves out untouched when the input is invalid or nothing lies within
// maxDistance.
bool NavMesh::NearestPoint(const Vector3& p, float maxDistance, Vector3& out) const {
    if (!p.IsFinite() || !std::isfinite(maxDistance) || maxDistance < 0.0f) {
        Log::Warning("NavMesh: nearest point asked for " + Format(p) + " within " + std::to_string(maxDistance));
        return false;
    }
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    float closest[3];
    float distance = 0;
    // The search box is a cube, so its corners reach beyond the radius. With maxDistance 1, a
    // point 0.9 away on both X and Z is inside the box but about 1.27 away, and is refused here.
    if (!impl_->Nearest(&p.x, extents, closest, distance) || distance > maxDistance) return false;
    out = {closest[0], closest[1], closest[2]};
    return true;
}

// The tolerance is a distance in three dimensions, so a point too high above the floor is off the
// mesh as well.
bool NavMesh::IsOnMesh(const Vector3& p, float tolerance) const {
    Vector3 unused;
    return NearestPoint(p, tolerance, unused);
}

// Returns the corners of the shortest route from the snapped start to the snapped end, so the
// first and last may differ slightly from the arguments. An empty result stands for every kind of
// failure: bad input, an end too far from the mesh, or no connection.
std::vector<Vector3> NavMesh::FindPath(const Vector3& from, const Vector3& to) const {
    std::vector<Vector3> corners;
    if (!from.IsFinite() || !to.IsFinite()) {
        Log::Warning("NavMesh: path asked from " + Format(from) + " to " + Format(to));
        return corners;
    }
    float start[3], end[3], d;
    dtPolyRef startRef = impl_->Nearest(&from.x, kNavSnapExtents, start, d);
    dtPolyRef endRef = impl_->Nearest(&to.x, kNavSnapExtents, end, d);
    if (!startRef || !endRef) return corners;

    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int npolys = 0;
    // First stage: finds the chain of polygons from start to end. The second stage below pulls a
    // line tight through that chain to get the corners.
    dtStatus st = impl_->query->findPath(startRef, endRef, start, end, &impl_->filter, polys.data(), &npolys,
                                         kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return corners;
    // Not a failure by itself, because Detour still returns the part it found. Whether that part
    // reaches the goal is decided by the next check.
    if (st & (DT_OUT_OF_NODES | DT_BUFFER_TOO_SMALL))
        Log::Warning("NavMesh: path search from " + Format(from) + " to " + Format(to) + " ran out of room");
    // A partial answer ends elsewhere than the goal: no path joins the two.
    if (polys[npolys - 1] != endRef) return corners;

    std::vector<float> verts(kMaxCorners * 3);
    int ncorners = 0;
    st = impl_->query->findStraightPath(start, end, polys.data(), npolys, verts.data(), nullptr, nullptr, &ncorners,
                                        kMaxCorners);
    if (dtStatusFailed(st)) return corners;
    corners.reserve(ncorners);
    for (int i = 0; i < ncorners; ++i) corners.push_back({verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]});
    return corners;
}

// Returns true only if a wall stops the ray. On false, hit tells the cases apart: it equals to
// when the way is clear, and from when the input was bad, the start is off the mesh or the cast
// failed.
bool NavMesh::Raycast(const Vector3& from, const Vector3& to, Vector3& hit) const {
    hit = from;
    if (!from.IsFinite() || !to.IsFinite()) {
        Log::Warning("NavMesh: ray cast asked from " + Format(from) + " to " + Format(to));
        return false;
    }
    float start[3], d;
    dtPolyRef startRef = impl_->Nearest(&from.x, kNavSnapExtents, start, d);
    if (!startRef) return false;
    float t = 0, normal[3];
    dtPolyRef visited[kMaxPathPolys];
    int nvisited = 0;
    if (dtStatusFailed(impl_->query->raycast(startRef, start, &to.x, &impl_->filter, &t, normal, visited, &nvisited,
                                             kMaxPathPolys)))
        return false;
    // Detour's value for a ray that reached its end without meeting a wall.
    if (t == FLT_MAX) {
        hit = to;
        return false;
    }
    Vector3 s{start[0], start[1], start[2]};
    // t is the fraction of the way from the snapped start, not from the argument: from x = 0 to x
    // = 10 with t = 0.25, the hit is at 2.5. The cast works across X and Z, so the height is
    // interpolated along the line and may differ from the surface there.
    hit = s + (to - s) * t;
    return true;
}

}  // namespace engine
