/*
 * Checks triangle data, stores it in a Mesh, builds the built-in shapes and reads mesh files. New
 * geometry passes through ValidateFrom, gets normals if it has none, then goes through
 * updateBounds and record, so bounds, version and change history move together. The built-in
 * shapes are put together by FlatBuilder, which settles winding and face normals, and become a
 * Mesh through the same constructor as other data. A mesh file takes one more step: without
 * normals it is made flat before setData sees it.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"

namespace engine {

namespace {

// ValidateMeshData for the indices from `firstIndex` and the positions from `firstVertex`
// on; the counts are always checked.
std::string ValidateFrom(const MeshData& d, size_t firstVertex, size_t firstIndex) {
  // Checks run in a fixed order and the first problem found is returned, so one message names one
  // field. Each message has the form "field: text", which RegisterMeshAssetType splits at the
  // colon.
  const size_t n = d.positions.size();
  if (d.indices.size() % 3 != 0)
    return "indices: " + std::to_string(d.indices.size()) + " indices is not whole triangles";
  // An index equal to the count is already out of range: with 10 positions the last valid index is
  // 9.
  for (size_t i = firstIndex; i < d.indices.size(); ++i)
    if (d.indices[i] >= n)
      return "indices[" + std::to_string(i) + "]: " + std::to_string(d.indices[i]) +
             " is past the " + std::to_string(n) + " positions";
  if (!d.normals.empty() && d.normals.size() != n)
    return "normals: " + std::to_string(d.normals.size()) + " normals for " + std::to_string(n) +
           " positions";
  if (!d.colors.empty() && d.colors.size() != n)
    return "colors: " + std::to_string(d.colors.size()) + " colours for " + std::to_string(n) +
           " positions";
  // An infinite or NaN coordinate would otherwise end up in the block bounds and from there in the
  // bounds of the whole mesh.
  for (size_t i = firstVertex; i < n; ++i)
    if (!std::isfinite(d.positions[i].x) || !std::isfinite(d.positions[i].y) ||
        !std::isfinite(d.positions[i].z))
      return "positions[" + std::to_string(i) + "]: not a finite point";
  return {};
}

}  // namespace

std::string ValidateMeshData(const MeshData& d) { return ValidateFrom(d, 0, 0); }

// Indexes positions without a check, so the indices must have been validated first. Normals
// already present are discarded.
void RecalculateNormals(MeshData& d) {
  d.normals.assign(d.positions.size(), Vec3(0));
  // Written as t + 2 < size because size - 2 would wrap around to a huge number for an empty list.
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
    const uint32_t a = d.indices[t], b = d.indices[t + 1], c = d.indices[t + 2];
    // Unnormalised: its length is twice the triangle's area, which weights the average.
    const Vec3 n = glm::cross(d.positions[b] - d.positions[a], d.positions[c] - d.positions[a]);
    d.normals[a] += n;
    d.normals[b] += n;
    d.normals[c] += n;
  }
  // A vertex that no triangle uses, or whose face normals cancel out, has a sum of about zero; it
  // gets +Y, since dividing by that length would give NaN.
  for (Vec3& n : d.normals) {
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  }
}

// Writes one vertex per index: a square of 4 positions and 6 indices becomes 6 positions with the
// indices 0 to 5. Colours follow their vertex, positions no triangle uses disappear, and the
// indices must be valid beforehand.
void MakeFlat(MeshData& d) {
  MeshData flat;
  flat.positions.reserve(d.indices.size());
  if (!d.colors.empty()) flat.colors.reserve(d.indices.size());
  flat.indices.reserve(d.indices.size());
  for (size_t i = 0; i < d.indices.size(); ++i) {
    flat.positions.push_back(d.positions[d.indices[i]]);
    if (!d.colors.empty()) flat.colors.push_back(d.colors[d.indices[i]]);
    flat.indices.push_back(static_cast<uint32_t>(i));
  }
  // No vertex is shared any more, so the averaging has one triangle per vertex and yields exact
  // face normals.
  RecalculateNormals(flat);
  d = std::move(flat);
}

Mesh::Mesh(MeshData data) { setData(std::move(data)); }

Mesh::~Mesh() = default;

// Validation comes before the move, so a throw leaves data_, the bounds and the version untouched.
void Mesh::setData(MeshData data) {
  const std::string problem = ValidateMeshData(data);
  if (!problem.empty()) throw std::invalid_argument("mesh data: " + problem);
  data_ = std::move(data);
  commit();
}

void Mesh::swapData(MeshData& data) {
  const std::string problem = ValidateMeshData(data);
  if (!problem.empty()) throw std::invalid_argument("mesh data: " + problem);
  // After the swap the caller holds the old buffers, including any normals that commit once added
  // to them. A caller that wants fresh normals must clear that vector before handing the data
  // back.
  std::swap(data_, data);
  commit();
}

// Records a change from vertex 0 and index 0, which tells changedSince that everything may differ.
// Expects data_ to be validated already.
void Mesh::commit() {
  if (data_.normals.empty()) RecalculateNormals(data_);
  updateBounds(0);
  record(0, 0);
}

// Runs after the edit has already altered data_, so unlike setData it has no earlier state to
// return to.
void Mesh::commitTail(size_t firstVertex, size_t firstIndex, size_t vertexCountBefore) {
  const size_t n = data_.positions.size();
  // The edit may have shortened the arrays below the given starts: a start of 100 with 80 vertices
  // left becomes 80, an empty range at the end.
  firstVertex = std::min(firstVertex, n);
  firstIndex = std::min(firstIndex, data_.indices.size());
  // Dropped vertices may be what the kept indices pointed at.
  const size_t checkIndicesFrom = n < vertexCountBefore ? 0 : firstIndex;
  std::string problem = ValidateFrom(data_, firstVertex, checkIndicesFrom);
  // Recalculation touches every normal, so the change has to be reported from vertex 0 even if the
  // edit began later. An empty mesh is skipped because it has no normals to make.
  if (problem.empty() && data_.normals.empty() && n > 0) {
    RecalculateNormals(data_);
    firstVertex = 0;
  }
  if (!problem.empty()) {
    // Emptying goes through commit as well, so the version rises and a copy of the old geometry is
    // seen to be out of date before the exception leaves.
    data_ = MeshData{};
    commit();
    throw std::invalid_argument("mesh data: " + problem);
  }
  updateBounds(firstVertex);
  record(firstVertex, firstIndex);
}

void Mesh::updateBounds(size_t firstVertex) {
  const std::vector<Vec3>& p = data_.positions;
  // Rounds up so that a partly filled last block counts: 1000 vertices give 2 blocks, the second
  // covering 512 to 999.
  const size_t blocks = (p.size() + kBoundsBlock - 1) / kBoundsBlock;
  // Room for as many blocks as the vertices have room for: data reserved ahead (a particle
  // burst) then grows into it without allocating here either.
  const size_t blockRoom = (p.capacity() + kBoundsBlock - 1) / kBoundsBlock;
  blockMin_.reserve(blockRoom);
  blockMax_.reserve(blockRoom);
  blockMin_.resize(blocks);
  blockMax_.resize(blocks);
  // Starts at the beginning of the block, not at firstVertex: for vertex 600 block 1 is scanned
  // from 512, because its unchanged vertices also shape its bounds. Blocks before it keep their
  // stored values.
  for (size_t b = firstVertex / kBoundsBlock; b < blocks; ++b) {
    const size_t end = std::min(p.size(), (b + 1) * kBoundsBlock);
    Vec3 lo = p[b * kBoundsBlock], hi = lo;
    for (size_t i = b * kBoundsBlock + 1; i < end; ++i) {
      lo = glm::min(lo, p[i]);
      hi = glm::max(hi, p[i]);
    }
    blockMin_[b] = lo;
    blockMax_[b] = hi;
  }
  // A mesh without vertices gets zero bounds, and the return below keeps blockMin_[0] from being
  // read when there is no block.
  boundsMin_ = Vec3(0);
  boundsMax_ = Vec3(0);
  if (blocks == 0) return;
  boundsMin_ = blockMin_[0];
  boundsMax_ = blockMax_[0];
  // Merges all blocks, not only the new ones, since an edit can shrink the bounds as well as widen
  // them.
  for (size_t b = 1; b < blocks; ++b) {
    boundsMin_ = glm::min(boundsMin_, blockMin_[b]);
    boundsMax_ = glm::max(boundsMax_, blockMax_[b]);
  }
}

void Mesh::record(size_t firstVertex, size_t firstIndex) {
  // The version is raised first so that the entry carries the version it produced. With 8 slots,
  // version 9 goes to slot 1 and overwrites version 1.
  ++version_;
  changes_[version_ % changes_.size()] = {version_, firstVertex, firstIndex};
}

// Takes the smallest start among the changes after `version`, so one upload from there covers them
// all. The two outputs are meaningful only when the result is true.
bool Mesh::changedSince(uint64_t version, size_t& firstVertex, size_t& firstIndex) const {
  firstVertex = data_.positions.size();
  firstIndex = data_.indices.size();
  if (version > version_) return false;
  // Older entries have been overwritten: at version 12 a copy of version 4 can still be followed
  // through changes 5 to 12, while a copy of version 3 cannot.
  if (version_ - version > changes_.size()) return false;
  for (uint64_t v = version + 1; v <= version_; ++v) {
    const Change& c = changes_[v % changes_.size()];
    if (c.version != v) return false;  // the mesh began at a later version
    firstVertex = std::min(firstVertex, c.firstVertex);
    firstIndex = std::min(firstIndex, c.firstIndex);
  }
  return true;
}

// Has to list the same names as the table in Builtin. ReadMesh prints this list in its error,
// while the lookup itself uses the table.
const std::vector<std::string>& Mesh::BuiltinNames() {
  static const std::vector<std::string> names = {
      "Box", "RoundedBox", "Plane", "Quad", "Cylinder", "Capsule", "Sphere", "Disc", "Ring"};
  return names;
}

std::shared_ptr<Mesh> Mesh::Builtin(Resources& resources, std::string_view name) {
  using Make = MeshData (*)();
  // The lambdas fill in the default arguments, because a pointer to Cylinder(int) would not fit a
  // type without parameters.
  static constexpr std::pair<std::string_view, Make> kMakers[] = {
      {"Box", [] { return meshes::Box(); }},
      {"RoundedBox", [] { return meshes::RoundedBox(); }},
      {"Plane", [] { return meshes::Plane(); }},
      {"Quad", [] { return meshes::Quad(); }},
      {"Cylinder", [] { return meshes::Cylinder(); }},
      {"Capsule", [] { return meshes::Capsule(); }},
      {"Sphere", [] { return meshes::Sphere(); }},
      {"Disc", [] { return meshes::Disc(); }},
      {"Ring", [] { return meshes::Ring(); }}};
  for (const auto& maker : kMakers)
    if (maker.first == name) {
      // The geometry is built inside the factory given to Shared, not here; the factory holds its
      // own copy of the function pointer.
      const Make make = maker.second;
      return resources.Shared<Mesh>(std::string(name),
                                    [make] { return std::make_shared<Mesh>(make()); });
    }
  return nullptr;
}

namespace meshes {
namespace {

// Collects flat-shaded triangles: each gets its own vertices and its face normal.
class FlatBuilder {
 public:
  // Adds a, b, c, flipping the winding when needed so that the face looks along `outward`.
  void tri(Vec3 a, Vec3 b, Vec3 c, const Vec3& outward) {
    // The cross product is twice the triangle's area long, so its length serves both to reject
    // slivers and to normalise n.
    Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;  // degenerate (a pole of a sphere)
    // Swapping b and c reverses the cross product, so n is negated with it; changing only one
    // would leave winding and normal in disagreement.
    if (glm::dot(n, outward) < 0) {
      std::swap(b, c);
      n = -n;
    }
    n /= len;
    for (const Vec3& p : {a, b, c}) {
      // The index is taken before the position is added, while the size still equals the new
      // vertex's number.
      data_.indices.push_back(static_cast<uint32_t>(data_.positions.size()));
      data_.positions.push_back(p);
      data_.normals.push_back(n);
    }
  }
  // Corners must follow one another around the outline, since the split runs along a to c. If two
  // neighbouring corners coincide, one triangle is dropped and the other stays.
  void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
    tri(a, b, c, outward);
    tri(a, c, d, outward);
  }
  // Moves the geometry out, so it is the last call on a builder.
  MeshData take() { return std::move(data_); }

 private:
  MeshData data_;
};

// Angle 0 lies on +X and a quarter turn on +Z.
Vec3 OnCircle(float radius, float angle, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// A solid of revolution around Y from a profile of (radius, y) pairs, bottom to top, with
// flat faces. The solid must be convex and contain the origin (faces look away from it).
MeshData Lathe(const std::vector<std::pair<float, float>>& profile, int segments) {
  FlatBuilder b;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  // Each pair of neighbouring profile points makes one band of `segments` quads. The ends are left
  // open, so a profile that does not close on the axis needs caps.
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    const auto [r0, y0] = profile[k];
    const auto [r1, y1] = profile[k + 1];
    for (int j = 0; j < segments; ++j) {
      const float a0 = step * static_cast<float>(j), a1 = step * static_cast<float>(j + 1);
      const Vec3 p00 = OnCircle(r0, a0, y0), p01 = OnCircle(r0, a1, y0);
      const Vec3 p10 = OnCircle(r1, a0, y1), p11 = OnCircle(r1, a1, y1);
      // The quad's centre doubles as its outward direction, which holds only for the convex shapes
      // around the origin described above.
      const Vec3 centre = (p00 + p01 + p10 + p11) * 0.25f;
      b.quad(p00, p01, p11, p10, centre);
    }
  }
  return b.take();
}

// A fan of triangles around the point on the axis. The same corners serve a top or a bottom, as
// `outward` decides the winding.
void Cap(FlatBuilder& b, float radius, float y, int segments, const Vec3& outward) {
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  for (int j = 0; j < segments; ++j)
    b.tri(Vec3(0, y, 0), OnCircle(radius, step * static_cast<float>(j), y),
          OnCircle(radius, step * static_cast<float>(j + 1), y), outward);
}

// Shifts the indices by the vertices already present: a 12-sided cylinder wall has 72, so index 0
// of the caps becomes 72. Colours are not joined, as FlatBuilder makes none.
void Append(MeshData& to, MeshData from) {
  const auto base = static_cast<uint32_t>(to.positions.size());
  to.positions.insert(to.positions.end(), from.positions.begin(), from.positions.end());
  to.normals.insert(to.normals.end(), from.normals.begin(), from.normals.end());
  for (uint32_t i : from.indices) to.indices.push_back(base + i);
}

}  // namespace

MeshData Box() {
  FlatBuilder b;
  // For each face: outward normal n and an up direction v; right is cross(n, v).
  const Vec3 faces[6][2] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                            {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                            {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}}};
  for (const auto& [n, v] : faces) {
    // For the -Z face, n = (0, 0, -1) and v = (0, 1, 0) give u = (1, 0, 0), and the first corner
    // lands at (-0.5, 0.5, -0.5).
    const Vec3 u = glm::cross(n, v);
    const Vec3 c = n * 0.5f;
    b.quad(c - u * 0.5f + v * 0.5f, c + u * 0.5f + v * 0.5f, c + u * 0.5f - v * 0.5f,
           c - u * 0.5f - v * 0.5f, n);
  }
  return b.take();
}

MeshData RoundedBox(float bevel) {
  // A unit box whose twelve edges are cut by a band `bevel` wide and whose corners are cut by
  // triangles: six inset faces, twelve edge quads, eight corner triangles.
  const float h = 0.5f, r = std::clamp(bevel, 0.0f, 0.45f), i = h - r;
  FlatBuilder b;
  // Outward for a polygon of this convex solid around the origin: its centre.
  const auto quad = [&b](const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    b.quad(p0, p1, p2, p3, (p0 + p1 + p2 + p3) * 0.25f);
  };
  // Builds a point from (across, along, out) coordinates on the axes (u, v, n).
  const auto at = [](const Vec3& u, const Vec3& v, const Vec3& n, float x, float y, float z) {
    return u * x + v * y + n * z;
  };
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    // Each face pair takes only the edges it shares with the next axis: 3 axes, 2 sides and 2
    // signs of t give 12 bands, so no edge is built twice.
    const Vec3 &n = axes[k], &u = axes[(k + 1) % 3], &v = axes[(k + 2) % 3];
    for (const float s : {-1.0f, 1.0f}) {
      quad(at(u, v, n, -i, -i, s * h), at(u, v, n, i, -i, s * h), at(u, v, n, i, i, s * h),
           at(u, v, n, -i, i, s * h));
      // The edge band between this face and the next axis' faces, along v.
      for (const float t : {-1.0f, 1.0f})
        quad(at(u, v, n, t * i, -i, s * h), at(u, v, n, t * i, i, s * h),
             at(u, v, n, t * h, i, s * i), at(u, v, n, t * h, -i, s * i));
    }
  }
  for (const float sx : {-1.0f, 1.0f})
    for (const float sy : {-1.0f, 1.0f})
      for (const float sz : {-1.0f, 1.0f}) {
        // One point on each of the three faces that meet at this corner, matching corners of the
        // inset faces so that no gap remains.
        const Vec3 p0(sx * h, sy * i, sz * i), p1(sx * i, sy * h, sz * i),
            p2(sx * i, sy * i, sz * h);
        b.tri(p0, p1, p2, (p0 + p1 + p2) / 3.0f);
      }
  return b.take();
}

MeshData Plane() {
  FlatBuilder b;
  b.quad({-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}, kUp);
  return b.take();
}

MeshData Quad() {
  FlatBuilder b;
  b.quad({-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {0, 0, -1});
  return b.take();
}

MeshData Cylinder(int segments) {
  // Fewer than 3 sides enclose no volume, and 0 would divide by zero in the angle step.
  segments = std::max(segments, 3);
  MeshData d = Lathe({{0.5f, -1.0f}, {0.5f, 1.0f}}, segments);
  // The wall from Lathe is open at both ends, so the caps are built separately and joined on.
  FlatBuilder caps;
  Cap(caps, 0.5f, 1.0f, segments, kUp);
  Cap(caps, 0.5f, -1.0f, segments, -kUp);
  Append(d, caps.take());
  return d;
}

MeshData Capsule(int segments, int ringsPerCap) {
  segments = std::max(segments, 3);
  ringsPerCap = std::max(ringsPerCap, 1);
  // Two half circles moved 0.5 down and up. The equator occurs in both, at y = -0.5 and y = 0.5,
  // and the band between those two points is the straight side. With 4 rings per cap this makes 10
  // points and 9 bands.
  std::vector<std::pair<float, float>> profile;
  for (int i = 0; i <= ringsPerCap; ++i) {  // bottom pole to equator
    const float t = -glm::half_pi<float>() * (1.0f - static_cast<float>(i) / ringsPerCap);
    profile.emplace_back(0.5f * std::cos(t), 0.5f * std::sin(t) - 0.5f);
  }
  for (int i = 0; i <= ringsPerCap; ++i) {  // equator to top pole
    const float t = glm::half_pi<float>() * static_cast<float>(i) / ringsPerCap;
    profile.emplace_back(0.5f * std::cos(t), 0.5f * std::sin(t) + 0.5f);
  }
  return Lathe(profile, segments);
}

MeshData Sphere(int segments, int rings) {
  segments = std::max(segments, 3);
  // Two rings put a point on the equator; with one, the profile would hold just the two poles and
  // have no width.
  rings = std::max(rings, 2);
  std::vector<std::pair<float, float>> profile;
  for (int i = 0; i <= rings; ++i) {
    const float t = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / rings;
    profile.emplace_back(0.5f * std::cos(t), 0.5f * std::sin(t));
  }
  return Lathe(profile, segments);
}

MeshData Disc(int segments) {
  FlatBuilder b;
  Cap(b, 0.5f, 0, std::max(segments, 3), kUp);
  return b.take();
}

MeshData Ring(int segments, float innerRadius, float thickness) {
  segments = std::max(segments, 3);
  FlatBuilder b;
  // The inner radius stays at least 0.001 below the outer one, so the band keeps some width. At 0
  // the inner corners meet on the axis and the triangles between them are dropped.
  const float ro = 0.5f, ri = std::clamp(innerRadius, 0.0f, ro - 1e-3f), h = thickness * 0.5f;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  for (int j = 0; j < segments; ++j) {
    const float a0 = step * static_cast<float>(j), a1 = step * static_cast<float>(j + 1);
    const Vec3 o0t = OnCircle(ro, a0, h), o1t = OnCircle(ro, a1, h);
    const Vec3 i0t = OnCircle(ri, a0, h), i1t = OnCircle(ri, a1, h);
    const Vec3 o0b = OnCircle(ro, a0, -h), o1b = OnCircle(ro, a1, -h);
    const Vec3 i0b = OnCircle(ri, a0, -h), i1b = OnCircle(ri, a1, -h);
    // The direction at the middle of the segment. The inner wall faces the axis and so takes its
    // negative, which is why Lathe's rule of facing away from the origin cannot build this shape.
    const Vec3 radial = OnCircle(1, (a0 + a1) * 0.5f, 0);
    b.quad(i0t, o0t, o1t, i1t, kUp);
    b.quad(i0b, o0b, o1b, i1b, -kUp);
    b.quad(o0b, o1b, o1t, o0t, radial);
    b.quad(i0b, i1b, i1t, i0t, -radial);
  }
  return b.take();
}

}  // namespace meshes

namespace {

// The file's fields before they are checked; they move into a MeshData once read.
struct MeshFile {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  static void Reflect(content::Fields<MeshFile>& f) {
    f.required("positions", &MeshFile::positions)
        .required("indices", &MeshFile::indices)
        .optional("normals", &MeshFile::normals)
        .optional("colors", &MeshFile::colors);
  }
};

}  // namespace

void RegisterMeshAssetType() {
  content::AssetType t{"Mesh", typeid(Mesh), "meshes", [] { return std::make_shared<Mesh>(); },
                       {},     nullptr};
  t.readWhole = [](Asset& asset, const content::Json& json, content::ReadContext& ctx) {
    auto typeIt = json.find("type");
    if (typeIt == json.end() || !typeIt->is_string() || typeIt->get<std::string>() != "Mesh") {
      content::FieldScope scope(ctx, "type");
      ctx.fail("expected \"Mesh\"");
    }
    static const std::vector<content::FieldInfo> fields = content::FieldsOf<MeshFile>();
    MeshFile file;
    content::ReadFields(&file, fields, json, ctx, {"type"});
    // Follows the member order of MeshData. Positions and normals have the same type, so
    // exchanging them would compile unnoticed.
    MeshData data{std::move(file.positions), std::move(file.normals), std::move(file.colors),
                  std::move(file.indices)};
    // Must come before MakeFlat, which follows the indices without checking them.
    const std::string problem = ValidateMeshData(data);
    if (!problem.empty()) {
      // The problem text starts with the field it is about ("indices[7]: ...").
      const size_t colon = problem.find(':');
      content::FieldScope scope(ctx, problem.substr(0, colon));
      ctx.fail(problem.substr(colon + 2));
    }
    // Flattening here is what gives files hard edges: setData alone would average the normals of
    // shared vertices.
    const bool flat = data.normals.empty();
    if (flat) MakeFlat(data);
    // The cast relies on the factory above, which creates a Mesh for this asset type.
    static_cast<Mesh&>(asset).setData(std::move(data));
  };
  content::Registry::instance().addAsset(std::move(t));
}

namespace content {

std::shared_ptr<Mesh> ReadMesh(const Json& value, ReadContext& ctx) {
  if (!value.is_string()) ctx.fail("expected a mesh name, found " + ctx.show(value));
  const std::string name = value.get<std::string>();
  Resources& resources = ctx.resources();
  // Built-in names come first, so a mesh file named "Box" is never reached through a field.
  if (auto builtin = Mesh::Builtin(resources, name)) return builtin;
  // The name is tested before a path is made from it, and a rejected name appears as "?" in the
  // path of the message.
  if (!Resources::IsSafeName(name) ||
      !std::filesystem::exists(resources.PathOf(typeid(Mesh), name))) {
    std::string builtins;
    for (const std::string& b : Mesh::BuiltinNames())
      builtins += (builtins.empty() ? "" : ", ") + b;
    ctx.fail("'" + name + "' is neither a built-in mesh (" + builtins + ") nor a Mesh asset (" +
             resources.PathOf(typeid(Mesh), Resources::IsSafeName(name) ? name : "?").string() +
             ")");
  }
  return std::static_pointer_cast<Mesh>(LoadAssetForField(typeid(Mesh), name, ctx));
}

}  // namespace content
}  // namespace engine
