/*
 * Encodes a small two-part model as binary glTF, parses the bytes with tinygltf and compares the
 * result with the source meshes. The reader helpers follow accessor, buffer view and buffer to get
 * at raw numbers, and colours are turned back into sRGB levels before they are compared. Units,
 * axes, normals, bounds, triangle order and materials are covered, then the refusal of bad input
 * and of a path that cannot be written.
 */
#include "files/glb_writer.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>

namespace fl {
namespace {

// A square of two triangles on top, one grey triangle under it.
struct Parts {
  Mesh top, sides;
};

Parts SmallModel() {
  Parts p;
  // The third point stands out in height and normal, so a mix-up of axes or of points changes the
  // numbers.
  p.top.points = {{0, 0, 5}, {10, 0, 5}, {10, 20, 6}, {0, 20, 5}};
  p.top.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0.6, 0.8}, {0, 0, 1}};
  p.top.colours = {{0, 0, 0}, {255, 255, 255}, {128, 64, 12}, {10, 200, 3}};
  p.top.triangles = {{0, 1, 2}, {0, 2, 3}};
  p.sides.points = {{0, 0, -2}, {10, 20, -2}, {10, 0, -2}};
  p.sides.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  p.sides.triangles = {{0, 1, 2}};
  return p;
}

// T and components have to match what the accessor stores, since the bytes are copied unconverted.
// The copy takes the elements as tightly packed and does not look at a stride.
template <typename T>
std::vector<T> Read(const tinygltf::Model& model, int accessorIndex, int components) {
  const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(accessorIndex)];
  const tinygltf::BufferView& v = model.bufferViews[static_cast<size_t>(a.bufferView)];
  const auto& data = model.buffers[static_cast<size_t>(v.buffer)].data;
  std::vector<T> out(a.count * static_cast<size_t>(components));
  std::memcpy(out.data(), data.data() + v.byteOffset + a.byteOffset, out.size() * sizeof(T));
  return out;
}

tinygltf::Model Load(const std::vector<uint8_t>& bytes) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  EXPECT_TRUE(loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                          static_cast<unsigned>(bytes.size())))
      << error << warning;
  return model;
}

// sRGB level of a linear intensity, as a viewer shows it.
int Srgb(double linear) {
  // The straight part reaches up to about level 10.3 of 255. Of the test colours, 0, 3 and 10 go
  // through it, 12 and above through the power curve.
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(c * 255));
}

TEST(GlbWriter, StoresTheModelInMetresWithYUpAndLinearColours) {
  const Parts parts = SmallModel();
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodeGlb(parts.top, parts.sides, bytes, error)) << error;
  // 12 bytes is the length of the GLB header, which begins with the magic checked next.
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(std::memcmp(bytes.data(), "glTF", 4), 0);
  const tinygltf::Model model = Load(bytes);
  ASSERT_EQ(model.meshes.size(), 1u);
  ASSERT_EQ(model.meshes[0].primitives.size(), 2u);
  const tinygltf::Primitive& top = model.meshes[0].primitives[0];
  const tinygltf::Primitive& sides = model.meshes[0].primitives[1];

  const auto positions = Read<float>(model, top.attributes.at("POSITION"), 3);
  ASSERT_EQ(positions.size(), 12u);
  for (size_t i = 0; i < 4; ++i) {
    const MeshPoint p = parts.top.points[i];
    // Millimetres become metres and (x, y, z) becomes (x, z, -y): point 2, (10, 20, 6), is stored
    // as (0.01, 0.006, -0.02). This is a rotation, not a mirroring, so triangles keep their
    // winding and the indices below are unchanged.
    EXPECT_FLOAT_EQ(positions[3 * i], static_cast<float>(p.x / 1000)) << i;
    EXPECT_FLOAT_EQ(positions[3 * i + 1], static_cast<float>(p.z / 1000)) << "z up becomes y up";
    EXPECT_FLOAT_EQ(positions[3 * i + 2], static_cast<float>(-p.y / 1000)) << "far becomes -z";
  }
  const tinygltf::Accessor& pa =
      model.accessors[static_cast<size_t>(top.attributes.at("POSITION"))];
  // The bounds are those of the converted points. The f suffix matters: the expected doubles must
  // carry the rounding of the stored floats.
  EXPECT_EQ(pa.minValues, (std::vector<double>{0.0, 0.005f, -0.02f}));
  EXPECT_EQ(pa.maxValues, (std::vector<double>{0.01f, 0.006f, 0.0}));

  const auto normals = Read<float>(model, top.attributes.at("NORMAL"), 3);
  // Point 2 again: (0, 0.6, 0.8) turns like a position but is not scaled.
  EXPECT_FLOAT_EQ(normals[6], 0.0f);
  EXPECT_FLOAT_EQ(normals[7], 0.8f);
  EXPECT_FLOAT_EQ(normals[8], -0.6f);

  const auto colours = Read<float>(model, top.attributes.at("COLOR_0"), 3);
  for (size_t i = 0; i < 4; ++i) {
    const Rgb8 c = parts.top.colours[i];
    EXPECT_EQ(Srgb(colours[3 * i]), c.r) << i;
    EXPECT_EQ(Srgb(colours[3 * i + 1]), c.g) << i;
    EXPECT_EQ(Srgb(colours[3 * i + 2]), c.b) << i;
  }
  // Red of point 2 (128) against red of point 1 (255). As light they are about 0.216 and 1; as
  // plain levels 128 / 255 = 0.502 would be above half and fail.
  EXPECT_LT(colours[6], 0.5f * colours[3]) << "stored as light, not as sRGB levels";

  EXPECT_EQ(Read<uint32_t>(model, top.indices, 1), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(Read<uint32_t>(model, sides.indices, 1), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(sides.attributes.count("COLOR_0"), 0u);
  const auto& grey =
      model.materials[static_cast<size_t>(sides.material)].pbrMetallicRoughness.baseColorFactor;
  EXPECT_EQ(Srgb(grey[0]), kSidesGrey);
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(grey[0], grey[2]);
}

TEST(GlbWriter, RefusesAModelWithoutNormalsOrColours) {
  Parts parts = SmallModel();
  // Leaves three colours for four points.
  parts.top.colours.pop_back();
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(EncodeGlb(parts.top, parts.sides, bytes, error));
  EXPECT_FALSE(WriteGlb("/nonexistent-folder/x.glb", SmallModel().top, SmallModel().sides, error));
  // The exact match also shows that the message does not keep text from the call before, which was
  // given the same string.
  EXPECT_EQ(error, "cannot write x.glb in /nonexistent-folder: No such file or directory");
}

}  // namespace
}  // namespace fl
