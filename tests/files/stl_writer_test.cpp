/*
 * Parses the encoder's bytes back and compares them with a solid whose normals can be worked out
 * by hand, then runs the writer against a real folder, once where it must fail and once where it
 * must succeed.
 */
#include "files/stl_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/model_files.h"
#include "support/run_binary.h"

namespace fl {
namespace {

// A tetrahedron with its corners counter-clockwise seen from outside.
Mesh Tetrahedron() {
  Mesh m;
  m.points = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
  // Index order fixes the normal: for {0, 2, 1} the edges (0, 10, 0) and (10, 0, 0) have the cross
  // product (0, 0, -100), which points down and out.
  m.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  return m;
}

TEST(StlWriter, WritesEveryTriangleWithItsOutwardNormal) {
  const Mesh mesh = Tetrahedron();
  test::StlFile stl;
  std::string error;
  ASSERT_TRUE(test::ParseStl(EncodeStl(mesh), stl, error)) << error;
  ASSERT_EQ(stl.triangles.size(), 4u);
  EXPECT_EQ(test::SolidFaults(stl), "");
  EXPECT_NE(stl.header.rfind("solid", 0), 0u) << "a binary STL must not start like an ASCII one";
  const test::Vec3f expected[] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stl.triangles[i].normal, expected[i]) << i;
    EXPECT_EQ(stl.triangles[i].attribute, 0);
  }
  // The slanted face has edges (-10, 10, 0) and (-10, 0, 10), whose cross product (100, 100, 100)
  // has three equal parts of 1/sqrt(3) at unit length.
  const float s = static_cast<float>(1 / std::sqrt(3.0));
  EXPECT_EQ(stl.triangles[3].normal, (test::Vec3f{s, s, s}));
  EXPECT_EQ(stl.triangles[3].corners[2], (test::Vec3f{0, 0, 10}));
}

TEST(StlWriter, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteStl((dir / "missing" / "a.stl").string(), Tetrahedron(), error));
  EXPECT_EQ(error,
            "cannot write a.stl in " + (dir / "missing").string() + ": No such file or directory");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  ASSERT_TRUE(WriteStl((dir / "a.stl").string(), Tetrahedron(), error)) << error;
  // 80 bytes of header, 4 of triangle count and 50 for each of 4 triangles make 284.
  EXPECT_EQ(std::filesystem::file_size(dir / "a.stl"), 84u + 4 * 50);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "no temporary left";
}

}  // namespace
}  // namespace fl
