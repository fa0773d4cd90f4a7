// The landscape as a solid to print or to open in a 3D program: the top
// surface over every grid point, four walls down to a flat base, the base.
//
// Proportions and sides as the renderer builds its points: a grid step is one
// unit, a height step half a unit; row 1 is the edge nearest the first
// picture's eye (-y), column 1 the left (-x), up is +z, so the renderer's
// (x, y, z) is the model's (x, z, y) and the model seen from the eye is the
// picture, not its mirror.  100 mm across, centred on x = y = 0; height 0
// would lie at z = 0 and the base is 2 mm below it.
#pragma once

#include <cstdint>

#include "files/mesh.h"
#include "pc/display.h"
#include "terrain/heightmap.h"

namespace fl {

constexpr double kModelWidthMm = 100.0;
constexpr double kBaseBelowHeightZeroMm = 2.0;
// Millimetres per grid step.
constexpr double kModelUnitMm = kModelWidthMm / (kGridSize - 1);
constexpr double kModelBaseZMm = -kBaseBelowHeightZeroMm;

// Grid points around the border, counter-clockwise seen from above, starting
// at row 1, column 1.
constexpr int kBorderPoints = 4 * (kGridSize - 1);

MeshPoint ModelPoint(int row, int column, uint8_t height);

// One closed, consistently oriented solid: points 0..39999 are the top, row
// by row (point (row - 1) * 200 + column - 1); then the base under each
// border point in border order, then the centre of the base.
Mesh BuildLandscapeSolid(const Heightmap& map);

// The same solid in two parts for a model file: the top with smooth normals,
// each point coloured as its height's colour register; the walls and the base
// with flat normals and no colours of their own.
struct LandscapeModel {
  Mesh top;
  Mesh sides;
};
LandscapeModel BuildLandscapeModel(const Heightmap& map, const DacRegister (&registers)[256]);

}  // namespace fl
