#include "tests/support/mini_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "device/cp437.h"

namespace testing_support {

using host::TerminalCell;

void MiniTerminal::Fail(const std::string& what) {
  if (strict) ADD_FAILURE() << what;
}

void MiniTerminal::Sgr(const std::vector<int>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == 0) {
      pen = TerminalCell{};
    } else if (p[i] == 5) {
      pen.blink = true;
    } else if (p[i] == 25) {
      pen.blink = false;
    } else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      const uint32_t rgb = 0xFF000000u | static_cast<uint32_t>(p[i + 2]) << 16 | static_cast<uint32_t>(p[i + 3]) << 8 |
                           static_cast<uint32_t>(p[i + 4]);
      (p[i] == 38 ? pen.foreground : pen.background) = rgb;
      i += 4;
    } else {
      Fail("SGR " + std::to_string(p[i]));
    }
  }
}

size_t MiniTerminal::Sequence(const std::string& bytes, size_t i) {
  if (i + 1 >= bytes.size()) {
    Fail("a cut-off escape sequence");
    return bytes.size();
  }
  if (bytes[i + 1] == 'M') {  // reverse index
    if (row == 0) Fail("a reverse index at the top scrolls");
    row = std::max(0, row - 1);
    return i + 2;
  }
  if (bytes[i + 1] != '[') {
    Fail(std::string("ESC ") + bytes[i + 1]);
    return i + 2;
  }
  size_t j = i + 2;
  const bool private_mode = j < bytes.size() && (bytes[j] == '?' || bytes[j] == '<' || bytes[j] == '>' || bytes[j] == '=');
  const char marker = private_mode ? bytes[j++] : 0;
  std::vector<int> p(1, 0);
  bool any = false;
  for (; j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'); ++j) {
    if (bytes[j] == ';') p.push_back(0);
    else p.back() = p.back() * 10 + (bytes[j] - '0');
    any = true;
  }
  std::string intermediates;
  for (; j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F; ++j) intermediates += bytes[j];
  if (j >= bytes.size()) {
    Fail("a cut-off control sequence");
    return bytes.size();
  }
  const char final = bytes[j];
  const int n = any && p[0] > 0 ? p[0] : 1;
  if (intermediates == " " && final == 'q') {  // DECSCUSR: the cursor's shape
    cursor_shape = p[0];
  } else if (!intermediates.empty()) {
    Fail("sequence with " + intermediates);
  } else if (marker == '?') {
    if (final != 'h' && final != 'l') Fail(std::string("private sequence ending ") + final);
    else if (p[0] == 25) cursor_visible = final == 'h';
    else if (p[0] != 2026) Fail("mode " + std::to_string(p[0]));
  } else if (marker) {
    Fail(std::string("sequence with ") + marker);
  } else if (final == 'H') {
    row = std::min(kHeight - 1, n - 1);
    column = std::min(kWidth - 1, (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1);
  } else if (final == 'G') {
    column = std::min(kWidth - 1, n - 1);
  } else if (final == 'd') {
    row = std::min(kHeight - 1, n - 1);
  } else if (final == 'C') {
    column = std::min(kWidth - 1, column + n);
  } else if (final == 'D') {
    column = std::max(0, column - n);
  } else if (final == 'B') {
    row = std::min(kHeight - 1, row + n);
  } else if (final == 'A') {
    row = std::max(0, row - n);
  } else if (final == 'P' || final == '@') {  // delete or insert characters
    TerminalCell blank = pen;  // the terminal's own choice of colour: the pen's here
    blank.code = ' ';
    TerminalCell* line = &at(row, 0);
    if (final == 'P') {
      std::copy(line + std::min(kWidth, column + n), line + kWidth, line + column);
      std::fill(line + std::max(column, kWidth - n), line + kWidth, blank);
    } else {
      std::copy_backward(line + column, line + std::max(column, kWidth - n), line + kWidth);
      std::fill(line + column, line + std::min(kWidth, column + n), blank);
    }
  } else if (final == 'J' && p[0] == 2) {
    TerminalCell blank = pen;
    blank.code = ' ';
    cells.fill(blank);
  } else if (final == 'm') {
    Sgr(p);
  } else {
    Fail(std::string("sequence ending ") + final);
  }
  return j + 1;
}

void MiniTerminal::Feed(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b') {
      i = Sequence(bytes, i);
      continue;
    }
    if (!cp437 && (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\b')) {
      if (bytes[i] == '\r') {
        column = 0;
      } else if (bytes[i] == '\n') {
        if (row == kHeight - 1) Fail("a line feed at the bottom scrolls");
        row = std::min(kHeight - 1, row + 1);
      } else {
        column = std::max(0, column - 1);
      }
      ++i;
      continue;
    }
    uint8_t code = 0;
    if (cp437) {
      code = static_cast<uint8_t>(bytes[i++]);
    } else {
      const int found = device::UnicodeToCp437(device::DecodeUtf8(bytes, i));
      code = static_cast<uint8_t>(found < 0 ? 0 : found);
    }
    TerminalCell& cell = at(row, column);
    cell = pen;
    cell.code = code;
    if (column < kWidth - 1) ++column;  // no autowrap: the cursor stays at the edge
  }
}

std::string MiniTerminal::RowText(int r) {
  std::string text;
  for (int c = 0; c < kWidth; ++c) text += static_cast<char>(at(r, c).code);
  return text;
}

}  // namespace testing_support
