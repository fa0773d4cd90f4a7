// {mesh} in a scripted run: the solid and the coloured model of the
// landscape on the screen, read back and checked against the heightmap and
// the colours the screen pictures show.
#include "support/model_files.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "support/viewer.h"

namespace fl::test {
namespace {

// The 200 points of a grid side leave 199 steps between them, so a 100 mm model has a step of
// about 0.5025 mm.
constexpr double kUnitMm = 100.0 / 199;

// Grid position (row, column) of a top point, or nothing for wall and base.
bool GridOf(const Vec3f& p, int& row, int& column) {
  // Only the height decides, whichever triangle the corner belongs to. A top point lies at 0 or
  // above, and row and column stay untouched when the answer is false.
  if (p[2] < -1.5f) return false;
  // Rounding to the nearest step absorbs the error of float coordinates. With x from -50 to 50 mm,
  // -50 gives column 1, 0.251 gives 100 steps and so column 101, and 50 gives column 200.
  column = static_cast<int>(std::lround((p[0] + 50.0) / kUnitMm)) + 1;
  row = static_cast<int>(std::lround((p[1] + 50.0) / kUnitMm)) + 1;
  return true;
}

void ExpectTopIsTheHeightmap(const StlFile& stl, const PngImage& heights) {
  // Neighbouring triangles share corners, so a point turns up several times; the map's size counts
  // each grid point once.
  std::map<std::pair<int, int>, int> seen;
  for (const StlTriangle& t : stl.triangles) {
    for (const Vec3f& p : t.corners) {
      int row = 0, column = 0;
      if (!GridOf(p, row, column)) continue;
      // This must come before the lookup, which takes the position as a pixel of the heightmap,
      // counted from 0.
      ASSERT_TRUE(row >= 1 && row <= 200 && column >= 1 && column <= 200) << p[0] << "," << p[1];
      const int h = heights.at(column - 1, row - 1);
      // One level of height is half a grid step, so height 200 stands 100 steps, about 50.25 mm,
      // above zero.
      ASSERT_NEAR(p[2], h * kUnitMm / 2, 1e-4) << "row " << row << " column " << column;
      ++seen[{row, column}];
    }
  }
  EXPECT_EQ(seen.size(), 40000u) << "every grid point is a corner of the top";
}

// glTF keeps vertex colours linear while the palette holds sRGB bytes, so the value is encoded
// before comparing: 0.5 becomes about 0.7354, and times 255 rounds to 188.
int Srgb(double linear) {
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(c * 255));
}

// A failed load is recorded but does not stop the caller, which has to check the meshes before it
// uses them.
tinygltf::Model LoadGlb(const std::filesystem::path& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, path.string()))
      << error << warning;
  return model;
}

// The pointer leads into the model's own buffer, so the model must outlive it. T has to be the
// accessor's component type, and the elements must lie without gaps, as no stride is applied.
template <typename T>
const T* Data(const tinygltf::Model& model, int accessor) {
  const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(accessor)];
  const tinygltf::BufferView& v = model.bufferViews[static_cast<size_t>(a.bufferView)];
  return reinterpret_cast<const T*>(model.buffers[static_cast<size_t>(v.buffer)].data.data() +
                                    v.byteOffset + a.byteOffset);
}

TEST(ModelFiles, MeshWritesASoundSolidAndAValidColouredModelOfTheLandscapeShown) {
  Viewer viewer;
  std::filesystem::create_directory(viewer.dir() / "out");
  // The colours cycle a while first: the model takes the colours of the
  // moment, as the screen picture taken with it does.
  const RunResult r =
      viewer.RunKeys("30\n\n", "{hmap}{mesh}+{wait 500}{snap}{mesh}", 4242, {"--snap-dir", "out"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto out = viewer.dir() / "out";
  const PngImage heights = LoadPng(viewer.dir() / "out" / "heightmap-001.png");

  // Cycling changes colours and not heights, so both solids are held against the same heightmap.
  for (const char* name : {"landscape-001.stl", "landscape-002.stl"}) {
    SCOPED_TRACE(name);
    const StlFile stl = LoadStl(out / name);
    EXPECT_EQ(SolidFaults(stl), "");
    ExpectTopIsTheHeightmap(stl, heights);
  }

  const RunResult check = RunBinary(FL_NODE,
                                    {FL_GLTF_VALIDATOR, (out / "landscape-001.glb").string(),
                                     (out / "landscape-002.glb").string()},
                                    "", viewer.dir().path(), std::chrono::seconds(60));
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("landscape-002.glb: 0 errors"), std::string::npos) << check.out;

  // Each top point in its height's colour of the moment.
  const PngImage screen = LoadPng(out / "screen-001.png");
  // The second model is the one made after the cycling, next to the screen picture; the first
  // still has the earlier colours.
  const tinygltf::Model model = LoadGlb(out / "landscape-002.glb");
  ASSERT_EQ(model.meshes.size(), 1u);
  const tinygltf::Primitive& top = model.meshes[0].primitives.at(0);
  const size_t count = model.accessors[static_cast<size_t>(top.attributes.at("POSITION"))].count;
  ASSERT_EQ(count, 40000u);
  const float* positions = Data<float>(model, top.attributes.at("POSITION"));
  const float* colours = Data<float>(model, top.attributes.at("COLOR_0"));
  int differentFromFile = 0;
  for (size_t i = 0; i < count; ++i) {
    // glTF has y up and row 1, the near edge, at +z, in metres.
    const Vec3f mm{positions[3 * i] * 1000, -positions[3 * i + 2] * 1000,
                   positions[3 * i + 1] * 1000};
    int row = 0, column = 0;
    // The first primitive may hold top points only; a wall or base point fails here.
    ASSERT_TRUE(GridOf(mm, row, column));
    const int h = heights.at(column - 1, row - 1);
    // The height itself is the index into the palette.
    const std::array<uint8_t, 3> expected = screen.palette.at(static_cast<size_t>(h));
    ASSERT_EQ(Srgb(colours[3 * i]), expected[0]) << "point " << i << " height " << h;
    ASSERT_EQ(Srgb(colours[3 * i + 1]), expected[1]) << "point " << i;
    ASSERT_EQ(Srgb(colours[3 * i + 2]), expected[2]) << "point " << i;
    if (expected != Shown(viewer.volcano[static_cast<size_t>(h)])) ++differentFromFile;
  }
  // Without this, a model that ignored the cycling could pass whenever the palette had hardly
  // moved. More than half of the 40000 points must differ.
  EXPECT_GT(differentFromFile, 20000) << "the cycled colours, not those of the palette file";
}

TEST(ModelFiles, AFileThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  Viewer viewer;
  // A folder where the first solid would go.
  std::filesystem::create_directories(viewer.dir() / "out" / "landscape-001.stl");
  const RunResult r = viewer.RunKeys("30\n\n", "{mesh}{mesh}", 1, {"--snap-dir", "out"});
  EXPECT_EQ(r.exitCode, 3) << "a file was not written";
  // The whole error text is compared, so the second {mesh} must add no message.
  EXPECT_EQ(r.err, "fractal-landscape: cannot write landscape-001.stl in " +
                       (viewer.dir() / "out").string() + ": it is a folder, not a regular file\n");
  // When the solid fails, its coloured partner is not written either, yet the number 001 is used
  // up and the next pair is 002.
  EXPECT_FALSE(std::filesystem::exists(viewer.dir() / "out" / "landscape-001.glb"));
  EXPECT_TRUE(std::filesystem::exists(viewer.dir() / "out" / "landscape-002.glb"))
      << "the next one is written";
}

}  // namespace
}  // namespace fl::test
