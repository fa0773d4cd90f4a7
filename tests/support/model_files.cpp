/*
 * Reads model and animation files back into plain structures that tests can examine. ParseStl and
 * ReadGif report failure through a bool and a reason; LoadStl and LoadGif wrap them, turn a
 * failure into a failed expectation and still return a value, so the calling test runs on.
 * SolidFaults judges a parsed STL as a closed solid, while ReadGif draws each frame onto one
 * canvas and keeps a copy per frame, which FrameAtMs finds by time.
 */
#include "support/model_files.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "support/png_reader.h"
#include "support/run_binary.h"

namespace fl::test {

namespace {

// Least significant byte first, whatever the machine. The top byte is widened before the shift
// because 128 << 24 does not fit a signed 32-bit int.
uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
float F32(const uint8_t* p) { return std::bit_cast<float>(U32(p)); }

Vec3f V3(const uint8_t* p) { return {F32(p), F32(p + 4), F32(p + 8)}; }

std::array<double, 3> Minus(const Vec3f& a, const Vec3f& b) {
  return {double{a[0]} - b[0], double{a[1]} - b[1], double{a[2]} - b[2]};
}

std::array<double, 3> Cross(const std::array<double, 3>& u, const std::array<double, 3>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

}  // namespace

bool ParseStl(const std::vector<uint8_t>& bytes, StlFile& stl, std::string& error) {
  if (bytes.size() < 84) {
    error = "shorter than a header and a count";
    return false;
  }
  const uint32_t count = U32(bytes.data() + 80);
  // After 80 header bytes and a 4-byte count come 50 bytes per triangle: 12 for the normal, 36 for
  // the corners, 2 for the attribute. Two triangles make 184 bytes. The product is 64 bits wide,
  // so a huge count cannot wrap round to a matching size.
  if (bytes.size() != 84 + uint64_t{count} * 50) {
    error = "size " + std::to_string(bytes.size()) + " does not match " + std::to_string(count) +
            " triangles";
    return false;
  }
  stl.header.assign(bytes.begin(), bytes.begin() + 80);
  stl.triangles.clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes.data() + 84 + size_t{i} * 50;
    StlTriangle t;
    t.normal = V3(p);
    t.corners = {V3(p + 12), V3(p + 24), V3(p + 36)};
    t.attribute = static_cast<uint16_t>(p[48] | p[49] << 8);
    stl.triangles.push_back(t);
  }
  return true;
}

StlFile LoadStl(const std::filesystem::path& path) {
  const std::string text = ReadFile(path);
  StlFile stl;
  std::string error;
  EXPECT_TRUE(ParseStl(std::vector<uint8_t>(text.begin(), text.end()), stl, error))
      << path << ": " << error;
  return stl;
}

std::string SolidFaults(const StlFile& stl) {
  // Corners share a vertex only when their floats compare equal, with no tolerance. A new corner
  // gets the map's size before insertion as its number.
  std::map<Vec3f, uint32_t> vertexOf;
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  double volume6 = 0;
  std::ostringstream faults;
  int reported = 0;
  auto fault = [&](const std::string& what) {
    if (reported++ < 5) faults << what << "\n";
  };
  for (size_t i = 0; i < stl.triangles.size(); ++i) {
    const StlTriangle& t = stl.triangles[i];
    uint32_t v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = vertexOf.emplace(t.corners[k], vertexOf.size()).first->second;
    const auto n = Cross(Minus(t.corners[1], t.corners[0]), Minus(t.corners[2], t.corners[0]));
    // The cross product's length is twice the triangle's area.
    const double area2 = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A degenerate triangle is skipped before its edges are counted, so its neighbours can show up
    // as edge faults too.
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2] || area2 < 1e-9) {
      fault("triangle " + std::to_string(i) + " is degenerate");
      continue;
    }
    const double dot = (n[0] * t.normal[0] + n[1] * t.normal[1] + n[2] * t.normal[2]) / area2;
    const double length = std::hypot(t.normal[0], t.normal[1], t.normal[2]);
    if (dot < 0.999 || std::abs(length - 1) > 1e-5)
      fault("triangle " + std::to_string(i) + ": normal disagrees");
    for (int k = 0; k < 3; ++k) ++directed[{v[k], v[(k + 1) % 3]}];
    // Signed volume of the tetrahedron with the origin.
    const Vec3f &a = t.corners[0], &b = t.corners[1], &c = t.corners[2];
    const auto bc = Cross({b[0], b[1], b[2]}, {c[0], c[1], c[2]});
    // Adds up six times the signed volume. Over a closed surface the parts outside the solid
    // cancel, and the sum is positive when the corners turn anticlockwise seen from outside.
    volume6 += a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
  }
  for (const auto& [edge, uses] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    if (uses != 1 || back == directed.end() || back->second != 1)
      fault("edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
            " is not shared by exactly two triangles");
  }
  // A model without triangles is also caught here, with a volume of 0.
  if (volume6 <= 0) fault("the volume is not positive: normals point inwards");
  return faults.str();
}

int GifAnimation::TotalDelayCs() const {
  int total = 0;
  for (const GifFrame& f : frames) total += f.delayCs;
  return total;
}

// Delays are in hundredths of a second. With delays of 5 and 10, 49 ms gives the first frame, 50
// ms the second, and times past the end stay on the last, without looping. There must be at least
// one frame.
const GifFrame& GifAnimation::FrameAtMs(double ms) const {
  double start = 0;
  for (const GifFrame& f : frames) {
    if (ms < start + f.delayCs * 10.0) return f;
    start += f.delayCs * 10.0;
  }
  return frames.back();
}

bool ReadGif(const std::filesystem::path& path, GifAnimation& gif, std::string& error) {
  int code = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &code);
  if (file == nullptr) {
    error = GifErrorString(code);
    return false;
  }
  if (DGifSlurp(file) != GIF_OK) {
    // The reason is taken before the close, which frees the record it is read from.
    error = GifErrorString(file->Error);
    DGifCloseFile(file, &code);
    return false;
  }
  gif = GifAnimation{};
  gif.width = file->SWidth;
  gif.height = file->SHeight;
  gif.aspectByte = file->AspectByte;
  std::vector<std::array<uint8_t, 3>> canvas(static_cast<size_t>(file->SWidth) * file->SHeight,
                                             {0, 0, 0});
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& image = file->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
        // The loop count follows the name in a block of its own: a 1, then a 16-bit count in which
        // 0 means forever.
        const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
        gif.loopsForever =
            loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
      }
    }
    // Zeroed because a frame without a control block leaves it untouched; its delay then reads as
    // 0.
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(file, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    // A frame's own colours take precedence over the table shared by the whole file.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : file->SColorMap;
    if (map == nullptr || d.Left + d.Width > gif.width || d.Top + d.Height > gif.height) {
      error = "frame " + std::to_string(i) + " has no colours or lies outside the screen";
      DGifCloseFile(file, &code);
      return false;
    }
    // The canvas is not cleared between frames, so a frame smaller than the screen changes only
    // its own rectangle.
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
        canvas[static_cast<size_t>(d.Top + y) * gif.width + d.Left + x] = {c.Red, c.Green, c.Blue};
      }
    }
    gif.frames.push_back(GifFrame{canvas, control.DelayTime, d.ColorMap != nullptr, d.Left, d.Top,
                                  d.Width, d.Height});
  }
  DGifCloseFile(file, &code);
  return true;
}

GifAnimation LoadGif(const std::filesystem::path& path) {
  GifAnimation gif;
  std::string error;
  EXPECT_TRUE(ReadGif(path, gif, error)) << path << ": " << error;
  return gif;
}

std::vector<std::array<uint8_t, 3>> ScreenColours(const std::filesystem::path& png) {
  const PngImage image = LoadPng(png);
  std::vector<std::array<uint8_t, 3>> rgb;
  // An index past the end of the palette becomes black.
  for (uint8_t p : image.pixels)
    rgb.push_back(p < image.palette.size() ? image.palette[p] : std::array<uint8_t, 3>{});
  return rgb;
}

}  // namespace fl::test
