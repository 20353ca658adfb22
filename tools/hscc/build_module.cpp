/*
 * Turns a parsed score into the bytes of a module, or reports the first rule it breaks.
 * BuildModule checks the order list and the position jumps first, then lays out instruments, order
 * list, patterns and spare bytes in a buffer sized from the pattern count. The finished bytes are
 * then compared with the size the score asks for and passed to the player's own check. Faults go
 * through Fail, which puts the score's path and line before the message.
 */
#include "tools/hscc/build_module.h"

#include "music/hsc_module.h"

namespace hscc {

namespace {

uint8_t Reg20(const Operator& op) {
  return static_cast<uint8_t>(op.am << 7 | op.vib << 6 | op.eg << 5 | op.ksr << 4 | op.mult);
}
// The file stores the key scale level with its two bits in HSC-Tracker's order; the
// player swaps them back (bit 7 ^= bit 6), and the same swap undoes itself.
uint8_t Reg40(const Operator& op) {
  // A ksl of 1 gives 40h and is stored as C0h, 3 gives C0h and is stored as 40h; 0 and 2 have bit
  // 6 clear and stay as they are.
  const uint8_t opl = static_cast<uint8_t>(op.ksl << 6 | op.tl);
  return static_cast<uint8_t>(opl ^ ((opl & 0x40) << 1));
}
uint8_t Reg60(const Operator& op) { return static_cast<uint8_t>(op.ar << 4 | op.dr); }
uint8_t Reg80(const Operator& op) { return static_cast<uint8_t>(op.sl << 4 | op.rr); }

void WriteInstrument(const Instrument& ins, uint8_t* out) {
  // Each pair of register bytes holds the carrier first and the modulator second, the reverse of
  // the order in a score.
  out[0] = Reg20(ins.car);
  out[1] = Reg20(ins.mod);
  out[2] = Reg40(ins.car);
  out[3] = Reg40(ins.mod);
  out[4] = Reg60(ins.car);
  out[5] = Reg60(ins.mod);
  out[6] = Reg80(ins.car);
  out[7] = Reg80(ins.mod);
  out[8] = static_cast<uint8_t>(ins.fb << 1 | ins.con);
  out[9] = static_cast<uint8_t>(ins.car.wave);
  out[10] = static_cast<uint8_t>(ins.mod.wave);
  out[11] = static_cast<uint8_t>(ins.fine << 4);  // the player shifts it down
}

bool Fail(const Score& score, int line, const std::string& message, std::string& error) {
  error = score.path + ":" + std::to_string(line) + ": " + message;
  return false;
}

bool CheckOrder(const Score& score, std::string& error) {
  const int line = score.order_line;
  const int patterns = static_cast<int>(score.patterns.size());
  if (score.order.empty()) return Fail(score, line, "the tune has no order list", error);
  const OrderEntry& last = score.order.back();
  // Looking at the last entry is enough to find the ending, because ParseOrder refuses entries
  // after a loop or jump.
  if (last.kind == OrderEntry::kPattern)
    return Fail(score, line, "the order list must end in \"loop\" or \"jump N\" so the tune plays for ever", error);
  // The loop or jump takes a position too, so 49 patterns and their ending fill the 50 that are
  // played.
  if (score.order.size() > static_cast<size_t>(kPlayedOrders))
    return Fail(score, line, "at most 49 patterns and the loop in the order list (the player wraps at 50)", error);
  for (size_t i = 0; i < score.order.size(); ++i) {
    const OrderEntry& entry = score.order[i];
    if (entry.kind == OrderEntry::kPattern && (entry.value < 0 || entry.value >= patterns))
      return Fail(score, line,
                  "order position " + std::to_string(i) + " names pattern " + std::to_string(entry.value) +
                      ", but the tune has " + std::to_string(patterns) + " patterns",
                  error);
    if (entry.kind == OrderEntry::kJump) {
      // A jump at position 4 may name 0 to 3; naming itself or a later position is refused.
      if (entry.value < 0 || entry.value >= static_cast<int>(i))
        return Fail(score, line, "a jump must go back to an earlier order position", error);
      if (entry.value >= patterns)
        return Fail(score, line,
                    "jump " + std::to_string(entry.value) + " is not below the pattern count " +
                        std::to_string(patterns) + ": AdPlug would take it as the end of the song",
                    error);
    }
  }
  return true;
}

}  // namespace

bool BuildModule(const Score& score, std::vector<uint8_t>& module, std::string& error) {
  if (score.patterns.empty()) return Fail(score, 1, "the tune has no patterns", error);
  if (!CheckOrder(score, error)) return false;
  for (const Pattern& pattern : score.patterns)
    for (size_t i = 0; i < pattern.cells.size(); ++i) {
      const Cell& cell = pattern.cells[i];
      // A note byte with bit 7 set marks an instrument cell, whose effect byte is an instrument
      // number and must not be read as a jump. For the rest, Dx is taken to lead to position x +
      // 1: with five order entries D3 reaches the last one, and D4 is refused.
      if ((cell.effect >> 4) == 0xD && !(cell.note & 0x80) &&
          (cell.effect & 15) + 1 >= static_cast<int>(score.order.size()))
        return Fail(score, pattern.line,
                    "pattern " + std::to_string(pattern.number) + " row " + std::to_string(i / kChannels) +
                        ": position jump past the order list",
                    error);
    }

  // Zero filling leaves undefined instrument slots and empty cells as zero bytes, so the loops
  // below write just what the score defines.
  module.assign(music::hsc::kPatternOffset + score.patterns.size() * music::hsc::kPatternBytes, 0);
  for (int i = 0; i < kInstrumentCount; ++i) {
    const Instrument& ins = score.instruments[static_cast<size_t>(i)];
    if (ins.defined) WriteInstrument(ins, &module[static_cast<size_t>(i) * kInstrumentBytes]);
  }
  uint8_t* order = &module[music::hsc::kOrderOffset];
  // Positions after the score's own entries hold loop entries, since a zero there would read as
  // pattern 0.
  for (size_t i = 0; i < music::hsc::kOrderBytes; ++i) order[i] = music::hsc::kLoopEntry;
  for (size_t i = 0; i < score.order.size(); ++i) {
    const OrderEntry& entry = score.order[i];
    order[i] = entry.kind == OrderEntry::kPattern ? static_cast<uint8_t>(entry.value)
               : entry.kind == OrderEntry::kJump  ? static_cast<uint8_t>(0x80 | entry.value)
                                                  : music::hsc::kLoopEntry;
  }
  for (const Pattern& pattern : score.patterns) {
    // The buffer has room for this offset because ParsePatternHeader keeps each number equal to
    // the pattern's index.
    uint8_t* out = &module[music::hsc::kPatternOffset + static_cast<size_t>(pattern.number) * kPatternBytes];
    for (const Cell& cell : pattern.cells) {
      *out++ = cell.note;
      *out++ = cell.effect;
    }
  }
  // Growing the vector can move its storage, so the order pointer must not be used after this.
  module.insert(module.end(), score.spare.begin(), score.spare.end());

  if (score.size >= 0 && module.size() != static_cast<size_t>(score.size))
    return Fail(score, score.size_line,
                "the module comes out at " + std::to_string(module.size()) + " bytes, not " +
                    std::to_string(score.size) + " (" + std::to_string(score.patterns.size()) + " patterns, " +
                    std::to_string(score.spare.size()) + " spare bytes)",
                error);
  const music::hsc::ModuleFault fault = music::hsc::CheckModule(module.data(), module.size());
  if (fault != music::hsc::ModuleFault::kNone)
    return Fail(score, 1, std::string("the module fails the player's check: ") + music::hsc::to_string(fault), error);
  return true;
}

}  // namespace hscc
