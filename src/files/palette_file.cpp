#include "files/palette_file.h"

#include <algorithm>

#include "console/number.h"
#include "files/dos_paths.h"

namespace fl {

namespace {

constexpr int kEndOfData = 26;  // Ctrl+Z: nothing after it is data
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr size_t kMaxWord = kMaxNumberWord;

// One character of lookahead: the character that ends a word or a skip stays
// unread for the next number.
struct PaletteReader {
  std::FILE* file;
  int next = EOF;
  bool ioError = false;

  explicit PaletteReader(std::FILE* f) : file(f) { Advance(); }

  void Advance() {
    next = getc_unlocked(file);
    if (next == EOF && std::ferror(file)) ioError = true;
  }
};

bool ReadNumber(PaletteReader& in, int32_t& value) {
  while (in.next != EOF && in.next <= 32 && in.next != kEndOfData) in.Advance();
  char word[kMaxWord];
  size_t length = 0;
  while (length < kMaxWord && in.next != EOF && in.next > 32) {
    word[length++] = static_cast<char>(in.next);
    in.Advance();
  }
  if (in.ioError) return false;
  if (length == 0) {  // end of file or end-of-data mark
    value = 0;
    return true;
  }
  return ParseNumberWord(std::string_view(word, length), value);
}

// Up to and including the next CR and an LF right after it.
bool SkipRestOfLine(PaletteReader& in) {
  while (in.next != EOF && in.next != kEndOfData) {
    const int c = in.next;
    in.Advance();
    if (c == kCarriageReturn) {
      if (in.next == kLineFeed) in.Advance();
      break;
    }
  }
  return !in.ioError;
}

// Palette files hold 0..255; anything beyond is taken at the nearest end
// rather than wrapped, so a stray 256 stays bright instead of going black.
uint8_t ToIntensity(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255) / 4); }

}  // namespace

bool ReadPaletteFile(std::string_view name, int count, PaletteFileEntries& entries) {
  std::FILE* file = OpenDosFile(name);
  if (file == nullptr) {
    entries.fill(std::nullopt);
    return false;
  }
  const bool ok = ReadPaletteStream(file, count, entries);
  std::fclose(file);
  return ok;
}

bool ReadPaletteStream(std::FILE* file, int count, PaletteFileEntries& entries) {
  entries.fill(std::nullopt);
  PaletteReader in(file);
  const int wanted = std::clamp(count, 0, 256);
  bool ok = true;
  for (int i = 0; i < wanted; ++i) {
    int32_t rgb[3];
    bool entryOk = ReadNumber(in, rgb[0]) && ReadNumber(in, rgb[1]) && ReadNumber(in, rgb[2]);
    // No line skip after a bad number: the next entry starts right after it.
    if (entryOk) entryOk = SkipRestOfLine(in);
    if (in.ioError) {
      // Where the read stopped is unknown, so later entries would be
      // misaligned: none is given.
      ok = false;
      break;
    }
    if (!entryOk) {
      ok = false;
      continue;
    }
    entries[static_cast<size_t>(i)] =
        DacRegister{ToIntensity(rgb[0]), ToIntensity(rgb[1]), ToIntensity(rgb[2])};
  }
  return ok;
}

}  // namespace fl
