/*
 * Turns two meshes, the coloured top and the plain sides, into one binary glTF file. ModelBuilder
 * appends each vertex or index array to a single buffer and hands back accessor indices, which
 * EncodeGlb places in one primitive per mesh. Finish then wraps both primitives in a mesh, a node
 * and a scene, and the glTF library serialises the model in memory. WriteGlb encodes first and
 * opens the output only when that succeeded.
 */
#include "files/glb_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "files/atomic_file.h"

namespace fl {

namespace {

// Mesh points are in millimetres and glTF lengths in metres: 250 becomes 0.25.
constexpr double kMetresPerMm = 0.001;

// glTF colours are linear; an 8-bit sRGB level is turned back into light.
double Linear(uint8_t srgb) {
  const double c = srgb / 255.0;
  // Dark levels use the straight part of the sRGB curve, the rest the power: level 10 gives about
  // 0.003, level 128 about 0.216, level 255 exactly 1.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// z up to y up: (x, y, z) -> (x, z, -y), a rotation, so the corners keep
// their turn.
void AppendVec3(std::vector<unsigned char>& data, double x, double y, double z) {
  // The point (1, 2, 3) is stored as (1, 3, -2).
  const float v[3] = {static_cast<float>(x), static_cast<float>(z), static_cast<float>(-y)};
  const auto* bytes = reinterpret_cast<const unsigned char*>(v);
  data.insert(data.end(), bytes, bytes + sizeof v);
}

// Collects the glTF model around one shared buffer. Each Add method notes the buffer's size,
// appends its array and at once calls AddAccessor, which takes everything after that offset as the
// array, so no other append may come between. All components are four bytes wide, which keeps
// every offset a multiple of four, as glTF's alignment requires.
class ModelBuilder {
 public:
  ModelBuilder() {
    model_.asset.version = "2.0";
    model_.asset.generator = "fractal-landscape";
    model_.buffers.emplace_back();
  }

  // glTF requires the minimum and maximum of a POSITION accessor, so they are gathered while the
  // points are written.
  int AddPositions(const Mesh& mesh) {
    std::vector<unsigned char>& data = model_.buffers[0].data;
    const size_t offset = data.size();
    std::vector<double> lo(3, std::numeric_limits<double>::max());
    std::vector<double> hi(3, std::numeric_limits<double>::lowest());
    for (const MeshPoint& p : mesh.points) {
      AppendVec3(data, p.x * kMetresPerMm, p.y * kMetresPerMm, p.z * kMetresPerMm);
      // The bounds come from the stored floats, so they have the turned axes and the same rounding
      // as the data. The pointer is taken anew for each point because an append may move the
      // buffer.
      const float* v = reinterpret_cast<const float*>(data.data() + data.size() - 12);
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min<double>(lo[i], v[i]);
        hi[i] = std::max<double>(hi[i], v[i]);
      }
    }
    const int accessor = AddAccessor(offset, mesh.points.size(), TINYGLTF_TYPE_VEC3,
                                     TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
    model_.accessors[static_cast<size_t>(accessor)].minValues = lo;
    model_.accessors[static_cast<size_t>(accessor)].maxValues = hi;
    return accessor;
  }

  int AddNormals(const Mesh& mesh) {
    std::vector<unsigned char>& data = model_.buffers[0].data;
    const size_t offset = data.size();
    // Normals get the same rotation as the points but no scaling, being directions.
    for (const MeshPoint& n : mesh.normals) AppendVec3(data, n.x, n.y, n.z);
    return AddAccessor(offset, mesh.normals.size(), TINYGLTF_TYPE_VEC3,
                       TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
  }

  int AddColours(const Mesh& mesh) {
    std::vector<unsigned char>& data = model_.buffers[0].data;
    const size_t offset = data.size();
    for (const Rgb8& c : mesh.colours) {
      // Red, green and blue keep their order, so AppendVec3, which swaps axes, is not used here.
      const float v[3] = {static_cast<float>(Linear(c.r)), static_cast<float>(Linear(c.g)),
                          static_cast<float>(Linear(c.b))};
      const auto* bytes = reinterpret_cast<const unsigned char*>(v);
      data.insert(data.end(), bytes, bytes + sizeof v);
    }
    return AddAccessor(offset, mesh.colours.size(), TINYGLTF_TYPE_VEC3,
                       TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
  }

  int AddIndices(const Mesh& mesh) {
    std::vector<unsigned char>& data = model_.buffers[0].data;
    const size_t offset = data.size();
    for (const MeshTriangle& t : mesh.triangles) {
      const uint32_t v[3] = {t.a, t.b, t.c};
      const auto* bytes = reinterpret_cast<const unsigned char*>(v);
      data.insert(data.end(), bytes, bytes + sizeof v);
    }
    // The accessor counts single indices, not triangles: 2 triangles give 6. They number the
    // points of this mesh alone, as AddPositions stored them.
    return AddAccessor(offset, mesh.triangles.size() * 3, TINYGLTF_TYPE_SCALAR,
                       TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  }

  int AddMaterial(const std::string& name, double grey) {
    tinygltf::Material material;
    material.name = name;
    // glTF multiplies this factor with the vertex colours, so a grey of 1.0 leaves them as they
    // are. It is a linear value, not an sRGB level.
    material.pbrMetallicRoughness.baseColorFactor = {grey, grey, grey, 1.0};
    // The glTF default is fully metallic; 0 with full roughness gives a matt surface.
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    model_.materials.push_back(material);
    return static_cast<int>(model_.materials.size() - 1);
  }

  // To be called once, after the Add methods: the fixed indices 0 name the only mesh, node and
  // scene. The result refers into the builder, which must outlive its use.
  tinygltf::Model& Finish(std::vector<tinygltf::Primitive> primitives) {
    tinygltf::Mesh mesh;
    mesh.name = "landscape";
    mesh.primitives = std::move(primitives);
    model_.meshes.push_back(mesh);
    tinygltf::Node node;
    node.name = "landscape";
    node.mesh = 0;
    model_.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model_.scenes.push_back(scene);
    model_.defaultScene = 0;
    return model_;
  }

 private:
  int AddAccessor(size_t offset, size_t count, int type, int componentType, int target) {
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    // The view runs to the buffer's present end: 100 points make 1200 bytes, with a count of 100.
    view.byteLength = model_.buffers[0].data.size() - offset;
    view.target = target;
    model_.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model_.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.count = count;
    accessor.type = type;
    model_.accessors.push_back(accessor);
    return static_cast<int>(model_.accessors.size() - 1);
  }

  tinygltf::Model model_;
};

}  // namespace

bool EncodeGlb(const Mesh& top, const Mesh& sides, std::vector<uint8_t>& bytes,
               std::string& error) {
  // Attributes of one primitive must have equal counts in glTF. Colours of the sides are not
  // checked because they are not written.
  if (top.normals.size() != top.points.size() || top.colours.size() != top.points.size() ||
      sides.normals.size() != sides.points.size()) {
    error = "the model lacks normals or colours";
    return false;
  }
  ModelBuilder builder;
  tinygltf::Primitive topPart;
  topPart.mode = TINYGLTF_MODE_TRIANGLES;
  topPart.attributes["POSITION"] = builder.AddPositions(top);
  topPart.attributes["NORMAL"] = builder.AddNormals(top);
  topPart.attributes["COLOR_0"] = builder.AddColours(top);
  topPart.indices = builder.AddIndices(top);
  topPart.material = builder.AddMaterial("landscape", 1.0);

  tinygltf::Primitive sidesPart;
  sidesPart.mode = TINYGLTF_MODE_TRIANGLES;
  sidesPart.attributes["POSITION"] = builder.AddPositions(sides);
  sidesPart.attributes["NORMAL"] = builder.AddNormals(sides);
  sidesPart.indices = builder.AddIndices(sides);
  // Without COLOR_0 the sides take their colour from the material alone, so the grey is made
  // linear here.
  sidesPart.material = builder.AddMaterial("sides", Linear(kSidesGrey));

  tinygltf::Model& model = builder.Finish({topPart, sidesPart});
  std::ostringstream out;
  tinygltf::TinyGLTF gltf;
  if (!gltf.WriteGltfSceneToStream(&model, out, /*prettyPrint=*/false, /*writeBinary=*/true)) {
    error = "the glTF library could not encode the model";
    return false;
  }
  const std::string text = out.str();
  // The caller's bytes are replaced only now, so a failed encoding leaves them as they were.
  bytes.assign(text.begin(), text.end());
  return true;
}

bool WriteGlb(const std::string& path, const Mesh& top, const Mesh& sides, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!EncodeGlb(top, sides, bytes, error)) {
    // The encoder's message names no path, so it is added here; WriteBytesAtomically puts the path
    // in its own.
    error = "cannot write " + path + ": " + error;
    return false;
  }
  return WriteBytesAtomically(path, bytes, error);
}

}  // namespace fl
