/*
 * Sizes the whole STL image up front, then fills it through one moving pointer, so the bytes put
 * per triangle must add up to kTriangleBytes. WriteStl encodes in memory before it hands anything
 * to the atomic writer.
 */
#include "files/stl_writer.h"

#include <cmath>
#include <cstring>

#include "files/atomic_file.h"

namespace fl {

namespace {

constexpr size_t kHeaderBytes = 80;
// Twelve 4-byte floats (the normal and three corners) and the 2-byte attribute word: 48 + 2 = 50.
constexpr size_t kTriangleBytes = 50;

void PutU32(uint8_t* p, uint32_t v) {
  // Low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutFloat(uint8_t*& p, double v) {
  // memcpy rather than std::bit_cast: the browser build's library lacks it.
  const float f = static_cast<float>(v);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutU32(p, bits);
  p += 4;
}

void PutPoint(uint8_t*& p, const MeshPoint& v) {
  PutFloat(p, v.x);
  PutFloat(p, v.y);
  PutFloat(p, v.z);
}

}  // namespace

std::vector<uint8_t> EncodeStl(const Mesh& mesh) {
  std::vector<uint8_t> bytes(kHeaderBytes + 4 + kTriangleBytes * mesh.triangles.size(), 0);
  static constexpr char kHeader[] = "fractal-landscape solid, millimetres";
  std::memcpy(bytes.data(), kHeader, sizeof kHeader - 1);
  PutU32(bytes.data() + kHeaderBytes, static_cast<uint32_t>(mesh.triangles.size()));
  uint8_t* p = bytes.data() + kHeaderBytes + 4;
  for (const MeshTriangle& t : mesh.triangles) {
    const MeshPoint& a = mesh.points[t.a];
    const MeshPoint& b = mesh.points[t.b];
    const MeshPoint& c = mesh.points[t.c];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    MeshPoint n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A triangle without area has a zero cross product and keeps the normal (0, 0, 0); dividing by
    // its length would give NaN.
    if (length > 0) n = MeshPoint{n.x / length, n.y / length, n.z / length};
    PutPoint(p, n);
    PutPoint(p, a);
    PutPoint(p, b);
    PutPoint(p, c);
    p += 2;  // attribute byte count, 0
  }
  return bytes;
}

bool WriteStl(const std::string& path, const Mesh& mesh, std::string& error) {
  const std::vector<uint8_t> bytes = EncodeStl(mesh);
  return WriteBytesAtomically(path, bytes, error);
}

}  // namespace fl
