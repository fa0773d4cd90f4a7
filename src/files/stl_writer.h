// Binary STL: an 80-byte header, the triangle count, then per triangle its
// unit normal, its three corners (float32, little-endian) and a zero
// attribute word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/mesh.h"

namespace fl {

// The file's bytes for the points and triangles of `mesh`; each normal is
// worked out from its triangle's corners, so it points the way the corners
// turn counter-clockwise.
std::vector<uint8_t> EncodeStl(const Mesh& mesh);

// False with a message naming the path and the reason.
bool WriteStl(const std::string& path, const Mesh& mesh, std::string& error);

}  // namespace fl
