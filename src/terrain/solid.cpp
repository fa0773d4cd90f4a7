#include "terrain/solid.h"

#include <cmath>

#include "pc/display.h"

namespace fl {

namespace {

struct GridPosition {
  int row, column;
};

// Along the near edge (row 1), up the right edge, back along the far edge,
// down the left edge: counter-clockwise seen from above, row 1 at -y.
GridPosition BorderPoint(int i) {
  constexpr int side = kGridSize - 1;
  if (i < side) return {1, 1 + i};
  if (i < 2 * side) return {1 + (i - side), kGridSize};
  if (i < 3 * side) return {kGridSize, kGridSize - (i - 2 * side)};
  return {kGridSize - (i - 3 * side), 1};
}

uint32_t TopIndex(int row, int column) {
  return static_cast<uint32_t>((row - 1) * kGridSize + (column - 1));
}

MeshPoint Normalised(MeshPoint v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return MeshPoint{v.x / length, v.y / length, v.z / length};
}

void AddTopSurface(const Heightmap& map, Mesh& mesh) {
  for (int row = 1; row <= kGridSize; ++row) {
    for (int column = 1; column <= kGridSize; ++column) {
      mesh.points.push_back(ModelPoint(row, column, map.at(row, column)));
    }
  }
  // Each grid square as two triangles split along the same diagonal, the
  // row nearer the viewer first.
  for (int row = 1; row < kGridSize; ++row) {
    for (int column = 1; column < kGridSize; ++column) {
      const uint32_t near = TopIndex(row, column), nearRight = TopIndex(row, column + 1);
      const uint32_t far = TopIndex(row + 1, column), farRight = TopIndex(row + 1, column + 1);
      mesh.triangles.push_back({near, nearRight, farRight});
      mesh.triangles.push_back({near, farRight, far});
    }
  }
}

}  // namespace

MeshPoint ModelPoint(int row, int column, uint8_t height) {
  constexpr double centre = (kGridSize + 1) / 2.0;
  return MeshPoint{(column - centre) * kModelUnitMm, (row - centre) * kModelUnitMm,
                   height * 0.5 * kModelUnitMm};
}

Mesh BuildLandscapeSolid(const Heightmap& map) {
  Mesh mesh;
  mesh.points.reserve(kGridSize * kGridSize + kBorderPoints + 1);
  mesh.triangles.reserve(2 * (kGridSize - 1) * (kGridSize - 1) + 3 * kBorderPoints);
  AddTopSurface(map, mesh);

  const auto baseStart = static_cast<uint32_t>(mesh.points.size());
  for (int i = 0; i < kBorderPoints; ++i) {
    const MeshPoint top = mesh.points[TopIndex(BorderPoint(i).row, BorderPoint(i).column)];
    mesh.points.push_back(MeshPoint{top.x, top.y, kModelBaseZMm});
  }
  const auto centre = static_cast<uint32_t>(mesh.points.size());
  mesh.points.push_back(MeshPoint{0.0, 0.0, kModelBaseZMm});

  // The top's border runs counter-clockwise, so each wall takes its top edge
  // the other way round; the base, seen from below, turns against the walls.
  for (int i = 0; i < kBorderPoints; ++i) {
    const int j = (i + 1) % kBorderPoints;
    const uint32_t topA = TopIndex(BorderPoint(i).row, BorderPoint(i).column);
    const uint32_t topB = TopIndex(BorderPoint(j).row, BorderPoint(j).column);
    const uint32_t baseA = baseStart + static_cast<uint32_t>(i),
                   baseB = baseStart + static_cast<uint32_t>(j);
    mesh.triangles.push_back({topB, topA, baseA});
    mesh.triangles.push_back({topB, baseA, baseB});
    mesh.triangles.push_back({centre, baseB, baseA});
  }
  return mesh;
}

LandscapeModel BuildLandscapeModel(const Heightmap& map, const DacRegister (&registers)[256]) {
  LandscapeModel model;
  Mesh& top = model.top;
  AddTopSurface(map, top);
  top.normals.reserve(top.points.size());
  top.colours.reserve(top.points.size());
  // Normals from the slopes between the neighbours on either side (one side
  // at the border).
  for (int row = 1; row <= kGridSize; ++row) {
    for (int column = 1; column <= kGridSize; ++column) {
      const MeshPoint& left = top.points[TopIndex(row, column > 1 ? column - 1 : column)];
      const MeshPoint& right = top.points[TopIndex(row, column < kGridSize ? column + 1 : column)];
      const MeshPoint& near = top.points[TopIndex(row > 1 ? row - 1 : row, column)];
      const MeshPoint& far = top.points[TopIndex(row < kGridSize ? row + 1 : row, column)];
      const double dzdx = (right.z - left.z) / (right.x - left.x);
      const double dzdy = (far.z - near.z) / (far.y - near.y);
      top.normals.push_back(Normalised(MeshPoint{-dzdx, -dzdy, 1.0}));
      const DacRegister c = registers[map.at(row, column)];
      top.colours.push_back(Rgb8{WidenIntensity(c.r), WidenIntensity(c.g), WidenIntensity(c.b)});
    }
  }

  // Each wall on points of its own, so that its normal is its own.
  Mesh& sides = model.sides;
  for (int i = 0; i < kBorderPoints; ++i) {
    const int j = (i + 1) % kBorderPoints;
    const MeshPoint a = top.points[TopIndex(BorderPoint(i).row, BorderPoint(i).column)];
    const MeshPoint b = top.points[TopIndex(BorderPoint(j).row, BorderPoint(j).column)];
    // Outwards is the border's direction turned a quarter clockwise.
    const MeshPoint out = Normalised(MeshPoint{b.y - a.y, a.x - b.x, 0.0});
    const auto first = static_cast<uint32_t>(sides.points.size());
    sides.points.insert(sides.points.end(), {a, b, MeshPoint{a.x, a.y, kModelBaseZMm},
                                             MeshPoint{b.x, b.y, kModelBaseZMm}});
    sides.normals.insert(sides.normals.end(), 4, out);
    sides.triangles.push_back({first + 1, first, first + 2});
    sides.triangles.push_back({first + 1, first + 2, first + 3});
  }
  const auto baseStart = static_cast<uint32_t>(sides.points.size());
  for (int i = 0; i < kBorderPoints; ++i) {
    const MeshPoint p = top.points[TopIndex(BorderPoint(i).row, BorderPoint(i).column)];
    sides.points.push_back(MeshPoint{p.x, p.y, kModelBaseZMm});
  }
  const auto centre = static_cast<uint32_t>(sides.points.size());
  sides.points.push_back(MeshPoint{0.0, 0.0, kModelBaseZMm});
  sides.normals.insert(sides.normals.end(), kBorderPoints + 1, MeshPoint{0.0, 0.0, -1.0});
  for (int i = 0; i < kBorderPoints; ++i) {
    const auto j = static_cast<uint32_t>((i + 1) % kBorderPoints);
    sides.triangles.push_back({centre, baseStart + j, baseStart + static_cast<uint32_t>(i)});
  }
  return model;
}

}  // namespace fl
