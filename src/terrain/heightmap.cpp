#include "terrain/heightmap.h"

#include <cstdlib>

namespace fl {

namespace {

// The subdivision with its inputs held in registers: heights addressed
// through row pointers off the map's cells (passed down, so that no store
// of a height makes them be read again), the granularity as the double it
// is multiplied as, and the counts added up at the end.
class Plasma {
 public:
  Plasma(TerrainState& terrain, RandomGenerator& random)
      : terrain_(terrain), random_(random), draws_(random), granularity_(terrain.granularity) {}
  ~Plasma() {
    random_ = draws_;
    terrain_.generationCounts.subdivideCalls += subdivided_;
    terrain_.generationCounts.displacedMidpoints += displaced_;
    terrain_.generationCounts.centreAverages += centred_;
  }

  // Sets target from its two end heights and a displacement for a side
  // this long, unless it is set already.  A shared side is set by whichever
  // rectangle reaches it first; no draw here keeps the random sequence
  // independent of the values.
  void Displace(uint8_t& target, int endA, int endB, int32_t distance) {
    if (target != 0) return;
    const double u = RandomReal(draws_);
    const auto displacement = static_cast<int32_t>(((u * 10.0 - 5.0) * distance) * granularity_);
    // Clamp in 32 bits: huge granularities must plateau, not wrap.
    int32_t v = ((endA + endB) * 50 + displacement) / 100;
    if (v < 1) v = 1;
    if (v >= 255) v = 255;
    target = static_cast<uint8_t>(v);
    ++displaced_;
  }

  // `cells`: the map's, row-major.
  void Subdivide(uint8_t* cells, int r1, int c1, int r2, int c2) {
    const int mr = (r1 + r2) / 2;
    const int mc = (c1 + c2) / 2;
    SetSidesAndCentre(cells, r1, c1, r2, c2, mr, mc);
    if (r2 - r1 > 2 || c2 - c1 > 2) {
      // Quarters at most 2 across stop there: done in place, not called.
      if (mr - r1 <= 2 && r2 - mr <= 2 && mc - c1 <= 2 && c2 - mc <= 2) {
        Leaf(cells, r1, c1, mr, mc);
        Leaf(cells, mr, c1, r2, mc);
        Leaf(cells, r1, mc, mr, c2);
        Leaf(cells, mr, mc, r2, c2);
      } else {
        Subdivide(cells, r1, c1, mr, mc);
        Subdivide(cells, mr, c1, r2, mc);
        Subdivide(cells, r1, mc, mr, c2);
        Subdivide(cells, mr, mc, r2, c2);
      }
    }
  }

 private:
  [[gnu::always_inline]] void Leaf(uint8_t* cells, int r1, int c1, int r2, int c2) {
    SetSidesAndCentre(cells, r1, c1, r2, c2, (r1 + r2) / 2, (c1 + c2) / 2);
  }

  [[gnu::always_inline]] void SetSidesAndCentre(uint8_t* cells, int r1, int c1, int r2, int c2,
                                                int mr, int mc) {
    ++subdivided_;
    // Row r, indexed by column - 1.
    uint8_t* const top = cells + (r1 - 1) * kGridSize;
    uint8_t* const middle = cells + (mr - 1) * kGridSize;
    uint8_t* const bottom = cells + (r2 - 1) * kGridSize;

    // The sides in column c1, row r2, column c2, row r1, in this order; one
    // coordinate of each side's ends is shared, so its length is the other's
    // difference.
    const int left = c1 - 1, centreColumn = mc - 1, right = c2 - 1;
    Displace(middle[left], top[left], bottom[left], r2 - r1);
    Displace(bottom[centreColumn], bottom[left], bottom[right], c2 - c1);
    Displace(middle[right], top[right], bottom[right], r2 - r1);
    Displace(top[centreColumn], top[left], top[right], c2 - c1);

    // No random term in the centre; on spans of 0 or 1 it is already a
    // corner or a side midpoint and stays as it is.
    uint8_t& centre = middle[centreColumn];
    if (centre == 0) {
      centre = static_cast<uint8_t>((bottom[left] + top[left] + bottom[right] + top[right]) >> 2);
      ++centred_;
    }
  }

  TerrainState& terrain_;
  RandomGenerator& random_;
  RandomGenerator draws_;  // written back when the subdivision is done
  const double granularity_;
  int32_t subdivided_ = 0, displaced_ = 0, centred_ = 0;
};

}  // namespace

void GenerateLandscape(TerrainState& terrain, RandomGenerator& random) {
  terrain.generationCounts = GenerationCounts{};
  Heightmap& map = terrain.heightmap;
  map.cells.fill(0);

  // One draw per corner, in this order, so a seed always gives the same map.
  map.at(1, 1) = static_cast<uint8_t>(RandomBelow(random, 255) + 1);
  map.at(1, kGridSize) = static_cast<uint8_t>(RandomBelow(random, 255) + 1);
  map.at(kGridSize, 1) = static_cast<uint8_t>(RandomBelow(random, 255) + 1);
  map.at(kGridSize, kGridSize) = static_cast<uint8_t>(RandomBelow(random, 255) + 1);

  Subdivide(terrain, random, 1, 1, kGridSize, kGridSize);
}

void Subdivide(TerrainState& terrain, RandomGenerator& random, int16_t r1, int16_t c1, int16_t r2,
               int16_t c2) {
  Plasma(terrain, random).Subdivide(terrain.heightmap.cells.data(), r1, c1, r2, c2);
}

void DisplaceMidpoint(TerrainState& terrain, RandomGenerator& random, int16_t ra, int16_t ca,
                      int16_t rm, int16_t cm, int16_t rb, int16_t cb) {
  Heightmap& map = terrain.heightmap;
  Plasma(terrain, random)
      .Displace(map.at(rm, cm), map.at(ra, ca), map.at(rb, cb),
                std::abs(ra - rb) + std::abs(ca - cb));
}

}  // namespace fl
