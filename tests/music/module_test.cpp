// The two tunes as modules: sizes, order lists, the player's checks, and the
// checks themselves on modules made to break them.
#include <gtest/gtest.h>

#include <vector>

#include "music/hsc_module.h"
#include "music/player.h"

namespace {

namespace hsc = music::hsc;

// The size and pattern count are written out by hand, so the tests compare the module with fixed
// numbers and not with values worked out from the module itself.
struct TuneCase {
  const char* name;
  const music::Tune* tune;
  size_t size;
  int patterns;
};
// A pattern is 64 rows of 9 two-byte cells, 1152 bytes, and the patterns start at byte 1587. Tune
// 2 is 1587 + 11 * 1152 = 14259 exactly; tune 1 is 1587 + 16 * 1152 = 20019, plus one byte more.
const TuneCase kTunes[] = {{"tune 1", &music::Tune1, 20020, 16}, {"tune 2", &music::Tune2, 14259, 11}};

TEST(Tunes, HaveTheirExactSizesAndPassThePlayersChecks) {
  for (const TuneCase& t : kTunes) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.tune->size, t.size);
    EXPECT_EQ(hsc::PatternCount(t.tune->size), t.patterns);
    EXPECT_EQ(hsc::CheckModule(t.tune->data, t.tune->size), hsc::ModuleFault::kNone);
  }
  EXPECT_EQ(music::Tune1.data[20019], 0) << "the spare byte";
}

TEST(Tunes, OrderListsUseEveryPatternAndLoopForEverAfterAMinuteOrMore) {
  for (const TuneCase& t : kTunes) {
    SCOPED_TRACE(t.name);
    const uint8_t* order = t.tune->data + hsc::kOrderOffset;
    const int length = hsc::OrderLength(t.tune->data);
    // Checked before order[length] is read, so the entry that ends the list lies among the
    // positions that are played.
    ASSERT_LT(length, hsc::kPlayedPositions);
    EXPECT_EQ(order[length], hsc::kLoopEntry) << "the list ends by going back to its start";
    std::vector<bool> used(static_cast<size_t>(t.patterns));
    for (int i = 0; i < length; ++i) {
      // An ASSERT, since the entry is the index into used on the next line and must be in range
      // there.
      ASSERT_LT(order[i], t.patterns);
      used[order[i]] = true;
    }
    for (int p = 0; p < t.patterns; ++p) EXPECT_TRUE(used[static_cast<size_t>(p)]) << "pattern " << p;
    // 64 rows a pattern at 2 ticks a row, 18.2 ticks a second.
    EXPECT_GE(length * 64 * 2 / 18.2065, 60.0);
  }
}

TEST(Tunes, KeepTheStartingSpeedAndTheMelodicVoices) {
  for (const TuneCase& t : kTunes) {
    SCOPED_TRACE(t.name);
    const uint8_t* cells = t.tune->data + hsc::kPatternOffset;
    // Cells are byte pairs, the note first and its effect second, so the step is 2 and i stays on
    // a note byte.
    for (size_t i = 0; i < static_cast<size_t>(t.patterns) * hsc::kPatternBytes; i += 2) {
      if (cells[i] & 0x80) continue;  // set instrument: the effect byte is its number
      EXPECT_NE(cells[i + 1] & 0xF0, 0xF0) << "speed change at byte " << i;
      EXPECT_NE(cells[i + 1], 0x05) << "drum mode at byte " << i;
    }
  }
}

// A module of n patterns whose order list is the given entries, then FFh.
std::vector<uint8_t> Module(int patterns, std::vector<uint8_t> order) {
  // Zero-filled, so every cell starts with no note, no instrument change and no effect; a case
  // then fails only for what it puts in.
  std::vector<uint8_t> m(hsc::kPatternOffset + static_cast<size_t>(patterns) * hsc::kPatternBytes, 0);
  // An order of 51 entries fills the whole list and leaves no FFh, which the case with no end
  // relies on. Entries past the list's size are dropped.
  for (size_t i = 0; i < hsc::kOrderBytes; ++i) m[hsc::kOrderOffset + i] = i < order.size() ? order[i] : 0xFF;
  return m;
}

TEST(CheckModule, RefusesWhatAdPlugWouldMisplay) {
  using F = hsc::ModuleFault;
  struct Case {
    const char* what;
    std::vector<uint8_t> module;
    F fault;
  };
  // One byte under the smallest size accepted, while too_long is two over the largest: a single
  // trailing byte is allowed, as a case below shows.
  std::vector<uint8_t> too_short(hsc::kMinModuleBytes - 1, 0xFF);
  std::vector<uint8_t> too_long = Module(50, {0});
  too_long.resize(too_long.size() + 2);
  std::vector<uint8_t> bad_instrument = Module(2, {0, 1});
  // The fault sits in the second pattern, so a check that stopped after the first would miss it.
  // The note byte 80h makes the effect byte an instrument number, and 200 is above 127.
  bad_instrument[hsc::kPatternOffset + hsc::kPatternBytes + 10] = 0x80;
  bad_instrument[hsc::kPatternOffset + hsc::kPatternBytes + 11] = 200;
  // Jump entries are 80h plus the target, and the target is held against the pattern count before
  // the entry it lands on is looked at. With the order 0, 1, 83h, FFh the target is 3: out of
  // range for 3 patterns, but with 4 patterns it passes that test and is refused for landing on
  // the FFh.
  const Case cases[] = {
      {"plain loop", Module(3, {0, 1, 2}), F::kNone},
      {"jump back", Module(3, {0, 1, 2, 0x81}), F::kNone},
      {"50 positions, no end", Module(2, std::vector<uint8_t>(51, 1)), F::kNone},
      {"one trailing byte", [] { auto m = Module(50, {0}); m.push_back(0); return m; }(), F::kNone},
      {"pattern beyond the module", Module(3, {0, 3}), F::kPatternOutOfRange},
      {"pattern beyond the module, even after a jump", Module(3, {0, 0x80, 7}), F::kPatternOutOfRange},
      {"jump target not below the pattern count", Module(3, {0, 1, 2, 0x83}), F::kJumpOutOfRange},
      {"jump onto a jump", Module(3, {0, 0x80 | 2, 0x80}), F::kJumpToJump},
      {"jump onto the end", Module(3, {0, 1, 0x83, 0xFF}), F::kJumpOutOfRange},
      {"jump onto the end marker", Module(4, {0, 1, 0x83, 0xFF}), F::kJumpToJump},
      {"the end at position 0", Module(2, {0xFF}), F::kJumpToJump},
      {"a jump at position 0", Module(3, {0x81, 1}), F::kJumpToJump},
      {"a jump onto a jump after the end (a Dxh effect reaches it)", Module(4, {0, 0xFF, 0x83, 0x80}),
       F::kJumpToJump},
      {"a pattern beyond the module after the end", Module(2, {0, 0xFF, 9}), F::kPatternOutOfRange},
      {"too short", too_short, F::kBadSize},
      {"too long", too_long, F::kBadSize},
      {"instrument over 127", bad_instrument, F::kInstrumentOutOfRange},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hsc::CheckModule(c.module.data(), c.module.size()), c.fault) << c.what;
}

}  // namespace
