#include "terrain/solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "files/stl_writer.h"
#include "pc/random.h"
#include "support/model_files.h"

namespace fl {
namespace {

using test::StlFile;

struct MapCase {
  const char* name;
  std::function<void(Heightmap&)> fill;
};

// A generated landscape, the flattest and the steepest maps the generator
// could leave.
const MapCase kMaps[] = {
    {"rugged",
     [](Heightmap& m) {
       TerrainState terrain;
       terrain.granularity = 60;
       RandomGenerator random;
       SeedRandom(random, 4242);
       GenerateLandscape(terrain, random);
       m = terrain.heightmap;
     }},
    {"flat at the lowest height", [](Heightmap& m) { m.cells.fill(1); }},
    {"checkerboard of extremes",
     [](Heightmap& m) {
       for (int r = 1; r <= kGridSize; ++r)
         for (int c = 1; c <= kGridSize; ++c) m.at(r, c) = (r + c) % 2 ? 255 : 1;
     }},
};

Heightmap Filled(const MapCase& c) {
  Heightmap map{};
  c.fill(map);
  return map;
}

StlFile AsStl(const Mesh& mesh) {
  StlFile stl;
  std::string error;
  EXPECT_TRUE(test::ParseStl(EncodeStl(mesh), stl, error)) << error;
  return stl;
}

TEST(LandscapeSolid, IsAClosedOutwardSolidForEveryKindOfMap) {
  for (const MapCase& c : kMaps) {
    SCOPED_TRACE(c.name);
    const StlFile stl = AsStl(BuildLandscapeSolid(Filled(c)));
    // 199 x 199 squares of two triangles, two per wall segment, one base
    // triangle per border segment.
    EXPECT_EQ(stl.triangles.size(), 2u * 199 * 199 + 3u * 4 * 199);
    EXPECT_EQ(test::SolidFaults(stl), "");
  }
}

TEST(LandscapeSolid, TopIsTheHeightmapInTheRendererProportions) {
  const Heightmap map = Filled(kMaps[0]);
  const Mesh solid = BuildLandscapeSolid(map);
  const double unit = 100.0 / 199;
  for (int row = 1; row <= kGridSize; row += 7) {
    for (int column = 1; column <= kGridSize; column += 3) {
      const MeshPoint p = solid.points[static_cast<size_t>((row - 1) * kGridSize + column - 1)];
      ASSERT_NEAR(p.x, -50.0 + (column - 1) * unit, 1e-9) << row << "," << column;
      ASSERT_NEAR(p.y, -50.0 + (row - 1) * unit, 1e-9) << "row 1 is the near edge";
      ASSERT_NEAR(p.z, map.at(row, column) * unit / 2, 1e-9) << "a height step is half a grid step";
    }
  }
  double lowest = 1e9, left = 1e9, right = -1e9, far = -1e9, near = 1e9;
  for (const MeshPoint& p : solid.points) {
    lowest = std::min(lowest, p.z);
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    far = std::max(far, p.y);
    near = std::min(near, p.y);
  }
  EXPECT_NEAR(right - left, 100.0, 1e-9);
  EXPECT_NEAR(far - near, 100.0, 1e-9);
  EXPECT_NEAR(lowest, -2.0, 1e-12) << "the base lies 2 mm below height 0";
}

// A camera at the first picture's eye, looking along +y with +z up and +x to
// the right, sees each grid point where the picture puts it, not mirrored.
TEST(LandscapeSolid, SeenFromTheProgramsEyeIsThePictureNotItsMirror) {
  const double unit = 100.0 / 199;
  // The renderer's point (column - 100, (height - 127) / 2, row - 100) in
  // model millimetres; the eye is at (0, 0, -100) of those.
  const double eyeX = -0.5 * unit, eyeY = -100.5 * unit, eyeZ = 63.5 * unit;
  struct Case {
    int row, column;
    uint8_t height;
  };
  const auto onScreen = [](int row, int column, uint8_t height) {
    const double x = column - 100, y = (height - 127) / 2.0, z = row - 100;
    const double scale = 100 / (z + 100);
    return std::pair{160 + x * scale, 100 - y * scale};
  };
  // Corners at either end of the heights, two points within.
  const Case cases[] = {{1, 1, 0},     {1, 200, 255}, {200, 1, 200},
                        {200, 200, 1}, {17, 150, 90}, {120, 30, 127}};
  for (const Case& c : cases) {
    const auto [sx, sy] = onScreen(c.row, c.column, c.height);
    const MeshPoint p = ModelPoint(c.row, c.column, c.height);
    const double depth = p.y - eyeY;
    ASSERT_GT(depth, 0.0) << "every grid point lies before the eye";
    EXPECT_NEAR(160 + (p.x - eyeX) / depth * 100, sx, 1e-9) << c.row << "," << c.column;
    EXPECT_NEAR(100 - (p.z - eyeZ) / depth * 100, sy, 1e-9) << c.row << "," << c.column;
  }
}

TEST(LandscapeModel, TopIsColouredByHeightAndTheSidesFaceOutwards) {
  const Heightmap map = Filled(kMaps[0]);
  DacRegister registers[256];
  for (int i = 0; i < 256; ++i)
    registers[i] = DacRegister{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(63 - i % 64),
                               static_cast<uint8_t>(i / 4)};
  const LandscapeModel model = BuildLandscapeModel(map, registers);
  const Mesh solid = BuildLandscapeSolid(map);

  ASSERT_EQ(model.top.points.size(), 40000u);
  ASSERT_EQ(model.top.colours.size(), 40000u);
  ASSERT_EQ(model.top.normals.size(), 40000u);
  for (size_t i = 0; i < model.top.points.size(); ++i) {
    const MeshPoint p = model.top.points[i], q = solid.points[i];
    ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "the same top as the solid, point " << i;
    const DacRegister c = registers[map.cells[i]];
    // As the screen pictures show a register: its six bits widened to eight.
    const auto eight = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
    ASSERT_EQ(model.top.colours[i].r, eight(c.r)) << i;
    ASSERT_EQ(model.top.colours[i].g, eight(c.g)) << i;
    ASSERT_EQ(model.top.colours[i].b, eight(c.b)) << i;
    const MeshPoint n = model.top.normals[i];
    ASSERT_NEAR(std::hypot(n.x, n.y, n.z), 1.0, 1e-12);
    ASSERT_GT(n.z, 0.0) << "the top faces up";
  }
  // A slope rising to +x tilts the normal towards -x.
  for (int column = 2; column < kGridSize; ++column) {
    const int i = 99 * kGridSize + column - 1;
    const double rise = map.at(100, column + 1) - map.at(100, column - 1);
    if (rise != 0) {
      ASSERT_EQ(model.top.normals[static_cast<size_t>(i)].x<0, rise> 0) << column;
    }
  }

  // The sides: every triangle's normals agree with its turn and point away
  // from the middle of the solid, and with the top they close the solid.
  ASSERT_EQ(model.sides.normals.size(), model.sides.points.size());
  for (const MeshTriangle& t : model.sides.triangles) {
    const MeshPoint a = model.sides.points[t.a], b = model.sides.points[t.b],
                    c = model.sides.points[t.c];
    const double nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
    const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
    const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    for (uint32_t k : {t.a, t.b, t.c}) {
      const MeshPoint n = model.sides.normals[k];
      ASSERT_GT(n.x * nx + n.y * ny + n.z * nz, 0.0) << "normal and turn agree";
      const MeshPoint p = model.sides.points[k];
      ASSERT_GT(n.x * p.x + n.y * p.y + n.z * (p.z - 30.0), 0.0) << "outwards";
    }
  }
  Mesh whole = model.top;
  const auto offset = static_cast<uint32_t>(whole.points.size());
  whole.points.insert(whole.points.end(), model.sides.points.begin(), model.sides.points.end());
  for (const MeshTriangle& t : model.sides.triangles)
    whole.triangles.push_back({t.a + offset, t.b + offset, t.c + offset});
  EXPECT_EQ(test::SolidFaults(AsStl(whole)), "");
}

}  // namespace
}  // namespace fl
