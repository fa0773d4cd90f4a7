// Triangle meshes as plain data, for the model files the program writes.
#pragma once

#include <cstdint>
#include <vector>

namespace fl {

struct MeshPoint {
  double x, y, z;
};

// Corners counter-clockwise seen from outside the solid.
struct MeshTriangle {
  uint32_t a, b, c;
};

struct Rgb8 {
  uint8_t r, g, b;
};

// Millimetres, z up.  `normals` and `colours` are either empty or hold one
// entry per point.
struct Mesh {
  std::vector<MeshPoint> points;
  std::vector<MeshTriangle> triangles;
  std::vector<MeshPoint> normals;
  std::vector<Rgb8> colours;
};

}  // namespace fl
