/*
 * Reads a console font into memory and parses either PSF version into one form: glyph bitmaps and,
 * where the file has a table, the characters each glyph stands for. The magic number picks the
 * version, whose parser checks the header, copies the glyphs and then reads the table that follows
 * them. Error texts are phrased to stand after the file's name. A failed parse can leave the font
 * partly filled.
 */
#include "tools/fontc/psf.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "device/cp437.h"

namespace fontc {

namespace {

constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02 | 0x04;
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr int kMaxGlyphs = 65536;

// Little-endian and without a bounds check: the caller must have made sure that four bytes follow.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

bool Starts(const std::vector<uint8_t>& bytes, const uint8_t* magic, size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), magic, size) == 0;
}

// The PSF1 table: per glyph, 16-bit characters up to FFFFh; after FFFEh come sequences
// (several characters drawn as one glyph), which say nothing about a single character.
bool ParsePsf1Table(const std::vector<uint8_t>& bytes, size_t at, PsfFont& font, std::string& error) {
  // Every glyph gets a list, even an empty one, so an empty map is left to mean that the font has
  // no table.
  font.map.assign(static_cast<size_t>(font.glyph_count), {});
  for (auto& characters : font.map) {
    bool in_sequences = false;
    for (;;) {
      if (at + 2 > bytes.size()) {
        // The glyph's number is its list's position in the map.
        error = "its Unicode table ends before the list of glyph " + std::to_string(&characters - font.map.data());
        return false;
      }
      const unsigned value = bytes[at] | bytes[at + 1] << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) in_sequences = true;
      else if (!in_sequences) characters.push_back(value);
    }
  }
  return true;
}

// The PSF2 table: per glyph, UTF-8 up to FFh, sequences after FEh.
bool ParsePsf2Table(const std::vector<uint8_t>& bytes, size_t at, PsfFont& font, std::string& error) {
  font.map.assign(static_cast<size_t>(font.glyph_count), {});
  for (auto& characters : font.map) {
    // Bytes are gathered first and decoded once the list ends, because a character can take
    // several. FEh and FFh never occur in UTF-8, so the markers cannot be mistaken for text.
    std::string text;
    bool in_sequences = false;
    for (;;) {
      if (at >= bytes.size()) {
        error = "its Unicode table ends before the list of glyph " + std::to_string(&characters - font.map.data());
        return false;
      }
      const uint8_t byte = bytes[at++];
      if (byte == 0xFF) break;
      if (byte == 0xFE) in_sequences = true;
      else if (!in_sequences) text += static_cast<char>(byte);
    }
    // DecodeUtf8 moves pos past each character it reads.
    for (size_t pos = 0; pos < text.size();) characters.push_back(device::DecodeUtf8(text, pos));
  }
  return true;
}

bool TakeGlyphs(const std::vector<uint8_t>& bytes, size_t at, PsfFont& font, std::string& error) {
  const size_t size = static_cast<size_t>(font.glyph_count) * static_cast<size_t>(font.bytes_per_glyph);
  // The start is tested first; otherwise the unsigned subtraction would wrap and a short file
  // would pass.
  if (at > bytes.size() || bytes.size() - at < size) {
    error = "it ends inside its " + std::to_string(font.glyph_count) + " glyphs";
    return false;
  }
  font.glyphs.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + size));
  return true;
}

bool ParsePsf1(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error) {
  if (bytes.size() < 4) {
    error = "its PSF1 header is cut short";
    return false;
  }
  const uint8_t mode = bytes[2];
  font.glyph_count = mode & kPsf1Has512 ? 512 : 256;
  font.width = 8;
  // PSF1 glyphs are 8 pixels wide, one byte a row, so the height is also the byte count.
  font.height = font.bytes_per_glyph = bytes[3];
  if (!TakeGlyphs(bytes, 4, font, error)) return false;
  font.map.clear();
  // The table starts right behind the glyphs: for 256 glyphs of 16 bytes, at 4 + 4096 = 4100.
  return !(mode & kPsf1HasTable) || ParsePsf1Table(bytes, 4 + font.glyphs.size(), font, error);
}

bool ParsePsf2(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error) {
  if (bytes.size() < 32) {
    error = "its PSF2 header is cut short";
    return false;
  }
  const uint32_t header_size = Le32(bytes, 8), flags = Le32(bytes, 12), count = Le32(bytes, 16);
  const uint32_t bytes_per_glyph = Le32(bytes, 20), height = Le32(bytes, 24), width = Le32(bytes, 28);
  // These limits keep the later conversions to int and the total glyph size in range. Rows are
  // padded to whole bytes, so a 9x16 glyph must take 16 * 2 = 32 bytes.
  if (header_size < 32 || count == 0 || count > kMaxGlyphs || width == 0 || width > 64 || height == 0 ||
      height > 64 || bytes_per_glyph != height * ((width + 7) / 8)) {
    error = "its PSF2 header is not a font's (" + std::to_string(count) + " glyphs of " + std::to_string(width) +
            "x" + std::to_string(height) + " in " + std::to_string(bytes_per_glyph) + " bytes)";
    return false;
  }
  font.glyph_count = static_cast<int>(count);
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.bytes_per_glyph = static_cast<int>(bytes_per_glyph);
  // The glyphs start where the header says it ends, which may be beyond the 32 bytes read here.
  if (!TakeGlyphs(bytes, header_size, font, error)) return false;
  font.map.clear();
  return !(flags & kPsf2HasTable) || ParsePsf2Table(bytes, header_size + font.glyphs.size(), font, error);
}

}  // namespace

bool ReadPossiblyCompressed(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                            size_t max_bytes) {
  // gzread passes a file that is not gzip through as it is.
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    // gzopen can fail without setting errno, for example when memory runs out, hence the reset
    // above and the general message.
    error = errno != 0 ? std::strerror(errno) : "cannot be opened";
    return false;
  }
  bytes.clear();
  uint8_t buffer[8192];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
    // The limit applies to the decompressed size and is tested after each block, so a small file
    // that expands hugely stops within 8192 bytes of it.
    if (bytes.size() > max_bytes) {
      gzclose(file);
      error = "it is larger than " + std::to_string(max_bytes) + " bytes";
      return false;
    }
  }
  int code = Z_OK;
  // The message belongs to the open file, so it is copied before the close.
  if (got < 0) error = std::string("it cannot be read: ") + gzerror(file, &code);
  // A compressed stream cut short reads as a shorter file; only the close tells.
  if (gzclose(file) == Z_BUF_ERROR && got == 0) {
    error = "it cannot be read: its compressed data end too early";
    return false;
  }
  // Zero means the end was reached; a negative count has already set its error.
  return got == 0;
}

bool ParsePsf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error) {
  // Clears what an earlier parse left, so no old glyphs or table survive.
  font = {};
  if (Starts(bytes, kPsf2Magic, sizeof kPsf2Magic)) return ParsePsf2(bytes, font, error);
  if (Starts(bytes, kPsf1Magic, sizeof kPsf1Magic)) return ParsePsf1(bytes, font, error);
  error = "it is not a PSF font (no PSF1 or PSF2 magic number)";
  return false;
}

}  // namespace fontc
