// The roster: officers, divisions, members and distribution sites, as 80-column lines
// filled once at program start and drawn by the viewer below the visible screen.
#pragma once
#include <array>
#include <cstdint>

#include "device/short_string.h"

namespace roster {

using RosterLine = device::ShortString<80>;

constexpr int kRosterPlaces = 200;
// Entry 154 is the last whose row (entry + 49) lies wholly inside the 32 KB of video memory.
constexpr int16_t kMaxRosterLineCount = 154;

// Places numbered from 1: entry i is RosterTable[i - 1]. Every place starts empty.
extern std::array<RosterLine, kRosterPlaces> RosterTable;
// The entries the viewer draws, 1 to RosterLineCount.
extern int16_t RosterLineCount;

// Entry i of the table, counted from 1.
inline RosterLine& RosterEntry(int i) { return RosterTable[static_cast<size_t>(i - 1)]; }

// Fills the table, sets RosterLineCount to 120 and ScrollPosition to 800. Runs once.
void BuildRoster();

}  // namespace roster
