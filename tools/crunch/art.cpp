#include "tools/crunch/art.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "device/cp437.h"

namespace crunch {

namespace {

enum class Section { kHeader, kText, kForeground, kBackground };

std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool ParseInt(const std::string& word, int& value, int base = 10) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value, base);
  return ec == std::errc() && ptr == end;
}

// "7" or "3-19".
bool ParseRange(const std::string& word, int& first, int& last) {
  const size_t dash = word.find('-');
  if (dash == std::string::npos) {
    if (!ParseInt(word, first)) return false;
    last = first;
    return true;
  }
  return ParseInt(word.substr(0, dash), first) && ParseInt(word.substr(dash + 1), last) && first <= last;
}

bool ParseRegion(const std::string& rows, const std::string& columns, Region& region) {
  return ParseRange(rows, region.first_row, region.last_row) && region.first_row >= 1 &&
         region.last_row <= kRows && ParseRange(columns, region.first_column, region.last_column) &&
         region.first_column >= 1 && region.last_column <= kColumns;
}

// The characters of a layer line, one per cell.
std::vector<char32_t> Decode(const std::string& line) {
  std::vector<char32_t> out;
  for (size_t pos = 0; pos < line.size();) out.push_back(device::DecodeUtf8(line, pos));
  return out;
}

bool ParseHeader(const std::string& line, int number, Art& art, std::string& error) {
  const std::vector<std::string> words = Words(line);
  if (words.empty() || words[0][0] == '#') return true;
  const std::string& key = words[0];
  const std::string where = At(art.file, number);
  auto need = [&](size_t count) {
    if (words.size() >= count) return true;
    error = where + "\"" + key + "\" needs " + std::to_string(count - 1) + " values";
    return false;
  };
  if (key == "image") {
    if (!need(2)) return false;
    art.name = words[1];
  } else if (key == "length" || key == "offset" || key == "max-padding") {
    if (!need(2)) return false;
    int value = 0;
    if (!ParseInt(words[1], value) || value < 0 || value > 65535) {
      error = where + "bad number \"" + words[1] + "\"";
      return false;
    }
    (key == "length" ? art.length : key == "offset" ? art.offset : art.max_padding) = value;
    if (key == "offset" && (value % 2 != 0 || value >= 160)) {
      error = where + "the offset must be even and within row 1 (0-158)";
      return false;
    }
  } else if (key == "rows") {
    art.rows_given = true;
    art.rows_line = number;
    for (size_t i = 1; i < words.size(); ++i) {
      int first = 0, last = 0;
      if (!ParseRange(words[i], first, last) || first < 1 || last > kRows) {
        error = where + "bad row range \"" + words[i] + "\"";
        return false;
      }
      for (int r = first; r <= last; ++r) art.rows[r] = true;
    }
  } else if (key == "columns") {
    if (!need(2)) return false;
    if (!ParseRegion("1-25", words[1], art.columns)) {
      error = where + "bad column range \"" + words[1] + "\"";
      return false;
    }
  } else if (key == "leave" || key == "blank" || key == "blank-or-leave") {
    if (!need(3)) return false;
    Region region;
    if (!ParseRegion(words[1], words[2], region)) {
      error = where + "bad region \"" + words[1] + " " + words[2] + "\" (rows 1-25, columns 1-80)";
      return false;
    }
    if (key == "leave") {
      art.leave.push_back(region);
      art.leave_lines.push_back(number);
      return true;
    }
    BlankRule rule{region, kAny, key == "blank-or-leave", number};
    if (words.size() >= 5 && words[3] == "attr") {
      if (!ParseInt(words[4], rule.attribute, 16) || rule.attribute > 0xFF) {
        error = where + "bad attribute \"" + words[4] + "\"";
        return false;
      }
    } else if (words.size() > 3) {
      error = where + "expected \"attr XX\" after the region";
      return false;
    }
    art.blanks.push_back(rule);
  } else if (key == "text") {
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    TextRule rule;
    rule.line = number;
    if (words.size() < 4 || open == close || !ParseInt(words[1], rule.row) || !ParseInt(words[2], rule.column) ||
        rule.row < 1 || rule.row > kRows || rule.column < 1 || rule.column > kColumns) {
      error = where + "expected text ROW COLUMN \"TEXT\"";
      return false;
    }
    rule.text = line.substr(open + 1, close - open - 1);
    for (char32_t c : Decode(rule.text)) {
      const int code = device::UnicodeToCp437(c);
      if (code < 0) {
        error = where + "a character of the quoted text has no code page 437 code";
        return false;
      }
      rule.codes.push_back(static_cast<uint8_t>(code));
    }
    art.texts.push_back(rule);
  } else {
    error = where + "unknown header word \"" + key + "\"";
    return false;
  }
  return true;
}

int Nibble(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  return -2;
}

bool ParseLayerRow(Section section, const std::string& line, int number, int row, Art& art, std::string& error) {
  const std::vector<char32_t> cells = Decode(line);
  if (cells.size() > static_cast<size_t>(kColumns)) {
    error = At(art.file, number) + "row " + std::to_string(row + 1) + " has " + std::to_string(cells.size()) +
            " cells, more than 80";
    return false;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    const char32_t c = cells[i];
    Cell& cell = art.cells[row][i];
    const std::string where =
        At(art.file, number) + "row " + std::to_string(row + 1) + ", column " + std::to_string(i + 1) + ": ";
    if (section == Section::kText) {
      const int code = device::UnicodeToCp437(c);
      if (code < 0) {
        error = where + "character U+" + std::to_string(static_cast<uint32_t>(c)) + " has no code page 437 code";
        return false;
      }
      cell.character = static_cast<uint8_t>(code);
      continue;
    }
    if (c == U' ' || c == U'-') {
      if (section == Section::kForeground) cell.written = false;
      continue;
    }
    const int value = c == U'?' ? kAny : Nibble(c);
    if (value == -2) {
      error = where + "expected a colour 0-9, A-F, ? or -";
      return false;
    }
    if (section == Section::kForeground) {
      cell.written = true;
      cell.foreground = value;
    } else {
      cell.background = value;
    }
  }
  return true;
}

}  // namespace

bool ParseArt(const std::string& text, const std::string& file, Art& art, std::string& error) {
  art = Art{};
  art.file = file;
  for (auto& row : art.cells)
    for (Cell& cell : row) cell.background = 0;
  Section section = Section::kHeader;
  int row = 0;
  int number = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "[text]" || line == "[fg]" || line == "[bg]") {
      section = line == "[text]" ? Section::kText : line == "[fg]" ? Section::kForeground : Section::kBackground;
      row = 0;
      continue;
    }
    if (section == Section::kHeader) {
      if (!ParseHeader(line, number, art, error)) return false;
      continue;
    }
    if (row >= kRows) {
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      error = At(file, number) + "more than 25 rows in a layer";
      return false;
    }
    if (section == Section::kText) art.text_line[row] = number;
    if (section == Section::kForeground) art.fg_line[row] = number;
    if (!ParseLayerRow(section, line, number, row, art, error)) return false;
    ++row;
  }
  if (art.name.empty() || art.length < 0 || art.offset < 0 || !art.rows_given) {
    error = file + ": the header needs \"image\", \"length\", \"offset\" and \"rows\"";
    return false;
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  contents = out.str();
  return true;
}

}  // namespace crunch
