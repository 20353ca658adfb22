// The HSC-Tracker module layout and the checks a module must pass before AdPlug
// 2.3.3's HSC player may run it. Header-only: the score compiler uses it too.
//
// Layout: 128 instruments of 12 bytes, a 51-byte order list, then patterns of
// 64 rows x 9 channels x 2 bytes (note, effect). The player plays order positions
// 0 to 49: an entry 80h-B1h jumps to position (entry & 7Fh), FFh goes back to 0.
//
// What AdPlug 2.3.3 does not guard, and so the checks refuse:
// - an order entry whose low 7 bits are not below the pattern count is silently
//   turned into the end of the song when loading, jump entries included;
// - a jump that lands on another jump or on the end indexes past its pattern
//   table (the double jump);
// - a set-instrument cell with an instrument number of 128 or more;
// - a jump anywhere in the list, even after its end: a position-jump effect (Dxh) can
//   land on any of the first 16 positions;
// - anything but a pattern at position 0: after the end of the list the player takes
//   position 0's entry as a pattern number without looking for a jump or an end;
// - entries after the end are checked like the others, since a jump effect reaches them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace music::hsc {

constexpr size_t kInstrumentBytes = 128 * 12;
constexpr size_t kOrderOffset = kInstrumentBytes;
constexpr size_t kOrderBytes = 51;
constexpr size_t kPatternOffset = kOrderOffset + kOrderBytes;  // 1587
constexpr size_t kPatternBytes = 64 * 9 * 2;                   // 1152
constexpr int kPlayedPositions = 50;
constexpr int kMaxPatterns = 50;
constexpr uint8_t kLoopEntry = 0xFF;
constexpr uint8_t kFirstEndEntry = 0xB2;  // entries from here on end the song
// AdPlug's loader takes files of at most one trailing byte past 50 patterns.
constexpr size_t kMinModuleBytes = kPatternOffset + kPatternBytes;
constexpr size_t kMaxModuleBytes = kPatternOffset + kMaxPatterns * kPatternBytes + 1;

enum class ModuleFault {
  kNone,
  kBadSize,             // shorter than one pattern or longer than 50 patterns and a byte
  kPatternOutOfRange,   // an order entry names a pattern the module does not hold
  kJumpOutOfRange,      // a jump whose target is not below the pattern count
  kJumpToJump,          // a jump onto another jump or onto the end; position 0 not a pattern
  kInstrumentOutOfRange,
};

constexpr const char* to_string(ModuleFault fault) {
  switch (fault) {
    case ModuleFault::kNone: return "none";
    case ModuleFault::kBadSize: return "module size out of range";
    case ModuleFault::kPatternOutOfRange: return "order entry names a missing pattern";
    case ModuleFault::kJumpOutOfRange: return "order jump not below the pattern count";
    case ModuleFault::kJumpToJump: return "order jump onto a jump or the end, or no pattern at position 0";
    case ModuleFault::kInstrumentOutOfRange: return "instrument number over 127";
  }
  return "?";
}

// Patterns the module holds, counted as AdPlug's loader counts them.
constexpr int PatternCount(size_t size) {
  return size < kPatternOffset ? 0 : static_cast<int>((size - kPatternOffset) / kPatternBytes);
}

constexpr bool IsJump(uint8_t entry) { return entry >= 0x80 && entry < kFirstEndEntry; }
constexpr bool IsEnd(uint8_t entry) { return entry >= kFirstEndEntry; }

// Order positions played before the list loops (the first end entry, or all 50).
constexpr int OrderLength(const uint8_t* data) {
  int length = 0;
  while (length < kPlayedPositions && !IsEnd(data[kOrderOffset + length]) && !IsJump(data[kOrderOffset + length]))
    ++length;
  return length;
}

constexpr ModuleFault CheckModule(const uint8_t* data, size_t size) {
  if (size < kMinModuleBytes || size > kMaxModuleBytes) return ModuleFault::kBadSize;
  const int patterns = PatternCount(size);
  const uint8_t* order = data + kOrderOffset;
  if (order[0] >= 0x80) return ModuleFault::kJumpToJump;
  for (int position = 0; position < kPlayedPositions; ++position) {
    const uint8_t entry = order[position];
    if (IsEnd(entry)) continue;
    if (IsJump(entry)) {
      const int target = entry & 0x7F;
      if (target >= patterns) return ModuleFault::kJumpOutOfRange;
      if (order[target] >= 0x80) return ModuleFault::kJumpToJump;
      if (order[target] >= patterns) return ModuleFault::kPatternOutOfRange;
      continue;
    }
    if (entry >= patterns) return ModuleFault::kPatternOutOfRange;
  }
  for (int pattern = 0; pattern < patterns; ++pattern) {
    const uint8_t* cells = data + kPatternOffset + static_cast<size_t>(pattern) * kPatternBytes;
    for (size_t cell = 0; cell < kPatternBytes; cell += 2)
      if ((cells[cell] & 0x80) && cells[cell + 1] >= 128) return ModuleFault::kInstrumentOutOfRange;
  }
  return ModuleFault::kNone;
}

}  // namespace music::hsc
