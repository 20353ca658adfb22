// A tune as its score describes it, before it is laid out as an HSC-Tracker module.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hscc {

constexpr int kInstrumentCount = 128;
constexpr int kInstrumentBytes = 12;
constexpr int kOrderBytes = 51;
constexpr int kPlayedOrders = 50;  // the player wraps its song position at 50
constexpr int kMaxPatterns = 50;
constexpr int kRows = 64;
constexpr int kChannels = 9;
constexpr int kPatternBytes = kRows * kChannels * 2;

// One operator's registers, as fields (not yet packed).
struct Operator {
  int am = 0, vib = 0, eg = 0, ksr = 0, mult = 0;  // 20h
  int ksl = 0, tl = 0;                             // 40h
  int ar = 0, dr = 0;                              // 60h
  int sl = 0, rr = 0;                              // 80h
  int wave = 0;                                    // E0h
};

struct Instrument {
  bool defined = false;
  std::string name;
  int line = 0;
  Operator mod, car;
  int fb = 0, con = 0;  // C0h: feedback, connection (0 FM, 1 additive)
  int fine = 0;         // added to the note's frequency number, 0-15
};

// One cell of a pattern as the module stores it: a note byte and an effect byte.
struct Cell {
  uint8_t note = 0, effect = 0;
};

struct Pattern {
  int number = 0;
  int line = 0;
  std::array<Cell, kRows * kChannels> cells = {};
};

struct OrderEntry {
  enum Kind { kPattern, kJump, kLoop } kind = kPattern;
  int value = 0;  // pattern number, or order position to jump to
};

struct Score {
  std::string path;
  int size = -1;  // the exact module size the score asks for, -1 when not given
  int size_line = 0;
  std::vector<uint8_t> spare;  // bytes after the last pattern
  std::array<Instrument, kInstrumentCount> instruments = {};
  std::vector<OrderEntry> order;
  int order_line = 0;
  std::vector<Pattern> patterns;
};

}  // namespace hscc
