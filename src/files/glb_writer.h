// Binary glTF 2.0 (.glb) of a landscape model: one mesh of two primitives,
// the coloured top and the grey sides.  Input in millimetres with z up; the
// file holds metres with y up, as glTF has it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/mesh.h"

namespace fl {

// The grey of the walls and the base, as an 8-bit sRGB level.
constexpr uint8_t kSidesGrey = 128;

// `top` needs normals and colours (8-bit sRGB, stored as linear COLOR_0);
// `sides` needs normals.  False with the reason in `error`.
bool EncodeGlb(const Mesh& top, const Mesh& sides, std::vector<uint8_t>& bytes, std::string& error);

// False with a message naming the path and the reason.
bool WriteGlb(const std::string& path, const Mesh& top, const Mesh& sides, std::string& error);

}  // namespace fl
