// Reading the headless binary's dumps in tests: text dumps are UTF-8, one character a cell.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

// The lines of a dump, without their line ends.
std::vector<std::string> DumpLines(const std::string& text);
// A text dump line split into its cells, each one UTF-8 character.
std::vector<std::string> DumpCells(const std::string& line);
// Cells [first, first + count) of a text dump line (0-based columns), joined.
std::string DumpColumns(const std::string& line, int first, int count);
std::string Repeat(const std::string& text, int times);

}  // namespace testing_support
