// The score format, line by line ('#' after a blank starts a comment):
//
//   size 20020                  exact size of the module in bytes
//   spare 00                    bytes written after the last pattern (hex)
//   instrument 3 bass           instrument slot 0-127 and its name; then its three lines:
//     mod mult=1 tl=28 ar=15 dr=5 sl=4 rr=7 wave=0 eg=1 ksr=0 vib=0 am=0 ksl=0
//     car mult=1 tl=0 ...       the same keys for the carrier
//     voice fb=5 con=fm fine=0  feedback 0-7, connection fm|add, fine tune 0-15
//   order 0 1 2 1 3 loop        pattern numbers, then "loop" (back to the start) or "jump N"
//   pattern 0                   patterns in ascending order from 0, each of 64 rows:
//   00 | C-4 C4 | @bass | ... | off   a row number and nine cells, one a channel
//
// A cell is a note (C-4, F#2; "off" keys the note off; "..." none) with an optional
// effect of two hex digits, or "@name" to put an instrument on the channel.
#include "tools/hscc/parse_score.h"

#include <cctype>
#include <charconv>
#include <map>
#include <sstream>
#include <vector>

namespace hscc {

namespace {

// State carried from line to line while a score is read. At most one of instrument and pattern is
// set, as each header clears the other, and that decides which lines are accepted next. The
// references write straight into the caller's score and error.
struct Parser {
  Score& score;
  std::string& error;
  int line = 0;
  Instrument* instrument = nullptr;  // the one whose mod/car/voice lines follow
  // Points into score.patterns, whose growth can move the elements, so ParsePatternHeader takes it
  // anew after every push_back.
  Pattern* pattern = nullptr;
  // The row number expected next, which is also the count of rows read so far in the open pattern.
  int next_row = 0;
  // Filled by instrument headers and looked up by @name cells, so an instrument has to be defined
  // above the pattern that uses it.
  std::map<std::string, int> instrument_numbers;

  // Returns false so that a parsing function can report and leave in one statement.
  bool Fail(const std::string& message) {
    error = score.path + ":" + std::to_string(line) + ": " + message;
    return false;
  }
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Trim(const std::string& text) {
  // The carriage return counts as a blank here because getline leaves it on lines that end in CR
  // LF.
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool ParseInt(const std::string& text, int& value, int base = 10) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  // The number must fill the whole text: "12x" stops early and fails, as do an empty text and a
  // value too large for int. "08" is plain 8, since the base is given and a leading zero has no
  // meaning. Minus signs are accepted, so callers check the range themselves.
  return ec == std::errc() && ptr == end;
}

// Ties a key in the score to the operator member it sets and the largest value allowed, so a new
// key needs just one more table entry. The smallest value is 0 throughout.
struct Field {
  const char* key;
  int Operator::*member;
  int max;
};
constexpr Field kOperatorFields[] = {
    {"am", &Operator::am, 1},   {"vib", &Operator::vib, 1}, {"eg", &Operator::eg, 1},
    {"ksr", &Operator::ksr, 1}, {"mult", &Operator::mult, 15}, {"ksl", &Operator::ksl, 3},
    {"tl", &Operator::tl, 63},  {"ar", &Operator::ar, 15},   {"dr", &Operator::dr, 15},
    {"sl", &Operator::sl, 15},  {"rr", &Operator::rr, 15},   {"wave", &Operator::wave, 3},
};

bool SplitKeyValue(Parser& p, const std::string& word, std::string& key, std::string& value) {
  size_t eq = word.find('=');
  // Both sides must hold something: "=3" and "tl=" are refused alike.
  if (eq == std::string::npos || eq == 0 || eq + 1 == word.size())
    return p.Fail("expected key=value, got \"" + word + "\"");
  key = word.substr(0, eq);
  value = word.substr(eq + 1);
  return true;
}

// Reads the keys of a mod or car line into op. Keys may come in any order; one that is left out
// keeps the value op already has, and of a repeated key the last counts.
bool ParseOperator(Parser& p, const std::vector<std::string>& words, Operator& op) {
  // Word 0 is the line's own keyword, so the keys start at 1.
  for (size_t i = 1; i < words.size(); ++i) {
    std::string key, value;
    if (!SplitKeyValue(p, words[i], key, value)) return false;
    const Field* field = nullptr;
    for (const Field& f : kOperatorFields)
      if (key == f.key) field = &f;
    if (!field) return p.Fail("unknown operator key \"" + key + "\"");
    int v = 0;
    if (!ParseInt(value, v) || v < 0 || v > field->max)
      return p.Fail(key + " must be 0 to " + std::to_string(field->max) + ", got \"" + value + "\"");
    // The range check above also keeps the value within its register bits, which Reg20 to Reg80
    // join without masking.
    op.*(field->member) = v;
  }
  return true;
}

// Reads the settings that belong to the whole instrument. The keys are handled one by one instead
// of through a table because con takes a word, not a number.
bool ParseVoice(Parser& p, const std::vector<std::string>& words, Instrument& ins) {
  for (size_t i = 1; i < words.size(); ++i) {
    std::string key, value;
    if (!SplitKeyValue(p, words[i], key, value)) return false;
    int v = 0;
    if (key == "con") {
      if (value == "fm") ins.con = 0;
      else if (value == "add") ins.con = 1;
      else return p.Fail("con must be fm or add, got \"" + value + "\"");
    } else if (key == "fb") {
      if (!ParseInt(value, v) || v < 0 || v > 7) return p.Fail("fb must be 0 to 7, got \"" + value + "\"");
      ins.fb = v;
    } else if (key == "fine") {
      if (!ParseInt(value, v) || v < 0 || v > 15) return p.Fail("fine must be 0 to 15, got \"" + value + "\"");
      ins.fine = v;
    } else {
      return p.Fail("unknown voice key \"" + key + "\"");
    }
  }
  return true;
}

bool ParseInstrumentHeader(Parser& p, const std::vector<std::string>& words) {
  int number = 0;
  if (words.size() != 3 || !ParseInt(words[1], number))
    return p.Fail("expected: instrument NUMBER NAME");
  if (number < 0 || number >= kInstrumentCount) return p.Fail("instrument number must be 0 to 127");
  Instrument& ins = p.score.instruments[static_cast<size_t>(number)];
  // Number and name must both be new: a repeated number would overwrite a slot, and a repeated
  // name would make @name cells ambiguous.
  if (ins.defined) return p.Fail("instrument " + words[1] + " already defined on line " + std::to_string(ins.line));
  if (p.instrument_numbers.count(words[2])) return p.Fail("instrument name \"" + words[2] + "\" used twice");
  ins.defined = true;
  ins.name = words[2];
  ins.line = p.line;
  p.instrument_numbers[words[2]] = number;
  // This stays valid while later instruments are added, as the instruments are a fixed array
  // inside the score.
  p.instrument = &ins;
  // Closing the pattern makes ParseLine stop taking lines that begin with a digit as rows.
  p.pattern = nullptr;
  return true;
}

bool ParseOrder(Parser& p, const std::vector<std::string>& words) {
  // Keeps the first order line, where BuildModule reports faults in the list as a whole.
  if (p.score.order_line == 0) p.score.order_line = p.line;
  // An order list may continue over several order lines until a loop or jump ends it. This catches
  // a further line even when it holds no entries; the test in the loop below catches extra entries
  // on the same line.
  if (!p.score.order.empty() && p.score.order.back().kind != OrderEntry::kPattern)
    return p.Fail("order entries after the order list's loop or jump");
  for (size_t i = 1; i < words.size(); ++i) {
    OrderEntry entry;
    if (words[i] == "loop") {
      entry.kind = OrderEntry::kLoop;
    } else if (words[i] == "jump") {
      if (i + 1 >= words.size() || !ParseInt(words[i + 1], entry.value))
        return p.Fail("expected an order position after \"jump\"");
      entry.kind = OrderEntry::kJump;
      // Skips the position just read, which would otherwise be added as a pattern number.
      ++i;
    } else if (!ParseInt(words[i], entry.value)) {
      return p.Fail("order entry \"" + words[i] + "\" is not a pattern number, loop or jump");
    }
    if (!p.score.order.empty() && p.score.order.back().kind != OrderEntry::kPattern)
      return p.Fail("order entries after the order list's loop or jump");
    p.score.order.push_back(entry);
  }
  return true;
}

bool ParsePatternHeader(Parser& p, const std::vector<std::string>& words) {
  int number = 0;
  if (words.size() < 2 || !ParseInt(words[1], number)) return p.Fail("expected: pattern NUMBER");
  // The pattern before this one is complete only now that a new header arrives, so its rows are
  // counted here, before next_row is reset.
  if (p.pattern && p.next_row != kRows)
    return p.Fail("pattern " + std::to_string(p.pattern->number) + " has " + std::to_string(p.next_row) +
                  " rows, not 64");
  // Keeps every pattern's number equal to its index in the vector, which BuildModule relies on
  // when it places the cells.
  if (number != static_cast<int>(p.score.patterns.size()))
    return p.Fail("pattern " + words[1] + " out of sequence: expected pattern " +
                  std::to_string(p.score.patterns.size()));
  if (number >= kMaxPatterns) return p.Fail("at most 50 patterns");
  p.score.patterns.push_back(Pattern{});
  p.pattern = &p.score.patterns.back();
  p.pattern->number = number;
  p.pattern->line = p.line;
  p.instrument = nullptr;
  p.next_row = 0;
  return true;
}

// Note names as the tracker writes them: C-4, C#4 ... B-7; byte = octave * 12 + semitone + 1.
bool ParseNote(const std::string& text, uint8_t& note) {
  // Two characters a semitone, so semitone n is spelled at 2n and 2n + 1.
  static constexpr char kNames[] = "C-C#D-D#E-F-F#G-G#A-A#B-";
  if (text.size() != 3 || text[2] < '0' || text[2] > '7') return false;
  for (int semitone = 0; semitone < 12; ++semitone)
    if (text[0] == kNames[semitone * 2] && text[1] == kNames[semitone * 2 + 1]) {
      // C-0 becomes 1, which leaves 0 free for "no note"; C#4 becomes 4 * 12 + 1 + 1 = 50, and the
      // highest, B-7, becomes 96, below the key-off byte 7Fh.
      note = static_cast<uint8_t>((text[2] - '0') * 12 + semitone + 1);
      return true;
    }
  return false;
}

// Effects the player acts on, without the speed change (the tunes keep 2 ticks a row)
// and the drum mode (the level tap follows melodic key-ons).
bool CheckEffect(Parser& p, uint8_t effect, int channel) {
  const std::string where = "channel " + std::to_string(channel + 1) + ": ";
  // The high digit chooses the effect and the low digit is its parameter, except under 0, where
  // each low digit is an effect of its own.
  switch (effect >> 4) {
    case 0x0:
      if (effect == 0x00 || effect == 0x01 || effect == 0x03) return true;
      if (effect == 0x05 || effect == 0x06) return p.Fail(where + "drum mode (05/06) is not used by these tunes");
      return p.Fail(where + "effect 0" + "0123456789ABCDEF"[effect & 15] + " does nothing in the player");
    case 0x1: case 0x2: case 0x6: case 0xA: case 0xB: case 0xC: case 0xD:
      return true;
    case 0xF:
      return p.Fail(where + "speed change (Fx): the tunes keep the starting speed of 2 ticks a row");
    default:
      return p.Fail(where + "effect " + std::string(1, "0123456789ABCDEF"[effect >> 4]) + "x does nothing in the player");
  }
}

// Fills one cell from its text. The cell starts out as two zero bytes, so an empty text or a
// missing effect needs no write.
bool ParseCell(Parser& p, const std::string& text, int channel, Cell& cell) {
  const std::vector<std::string> words = Words(text);
  const std::string where = "channel " + std::to_string(channel + 1) + ": ";
  if (words.empty()) return true;
  if (words[0][0] == '@') {
    if (words.size() != 1) return p.Fail(where + "an instrument cell holds nothing else");
    auto it = p.instrument_numbers.find(words[0].substr(1));
    if (it == p.instrument_numbers.end()) return p.Fail(where + "no instrument named \"" + words[0].substr(1) + "\"");
    // Bit 7 of the note byte marks the cell as an instrument change, and the effect byte then
    // carries the slot number. That is why no note or effect can share the cell.
    cell.note = 0x80;
    cell.effect = static_cast<uint8_t>(it->second);
    return true;
  }
  if (words.size() > 2) return p.Fail(where + "a cell is a note and at most one effect");
  const std::string& note = words[0];
  if (note == "off" || note == "^^^") {
    cell.note = 0x7F;
  } else if (note == "..." || note == "---" || note == ".") {
    cell.note = 0;
  } else if (!ParseNote(note, cell.note)) {
    return p.Fail(where + "\"" + note + "\" is not a note (C-0 to B-7), off, ... or @instrument");
  }
  // A ".." is a placeholder for no effect and leaves the byte at zero.
  if (words.size() == 2 && words[1] != "..") {
    int effect = 0;
    if (words[1].size() != 2 || !ParseInt(words[1], effect, 16))
      return p.Fail(where + "effect \"" + words[1] + "\" is not two hex digits");
    if (!CheckEffect(p, static_cast<uint8_t>(effect), channel)) return false;
    cell.effect = static_cast<uint8_t>(effect);
  }
  return true;
}

// Reads one row of the open pattern; p.pattern must be set, which ParseLine makes sure of before
// calling.
bool ParseRow(Parser& p, const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    if (c == '|') {
      fields.push_back(Trim(field));
      field.clear();
    } else {
      field += c;
    }
  }
  // No bar follows the last cell, so it is added after the loop.
  fields.push_back(Trim(field));
  // A closing bar at the end of the row yields one extra, empty field, 11 instead of 10, which is
  // dropped here.
  if (fields.size() == kChannels + 2 && fields.back().empty()) fields.pop_back();
  if (fields.size() != kChannels + 1)
    return p.Fail("a row is a row number and 9 cells separated by |, found " + std::to_string(fields.size() - 1) +
                  " cells");
  int row = 0;
  if (!ParseInt(fields[0], row)) return p.Fail("\"" + fields[0] + "\" is not a row number");
  // Rows must come without gaps or repeats, so a lost line is noticed at the next row.
  if (row != p.next_row) return p.Fail("row " + fields[0] + " where row " + std::to_string(p.next_row) + " belongs");
  // After row 63 the expected row is 64, so a surplus row numbered 64 passes the test above and
  // has to be stopped here, before it indexes past the cells.
  if (row >= kRows) return p.Fail("a pattern has 64 rows, 00 to 63");
  // Cells are stored row by row: row 2, channel 3 is cell 2 * 9 + 3 = 21.
  for (int channel = 0; channel < kChannels; ++channel)
    if (!ParseCell(p, fields[static_cast<size_t>(channel + 1)], channel,
                   p.pattern->cells[static_cast<size_t>(row * kChannels + channel)]))
      return false;
  ++p.next_row;
  return true;
}

// A comment runs from a '#' at the start of a line or after a blank (so C#4 stays a note).
std::string StripComment(const std::string& raw) {
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) return raw.substr(0, i);
  return raw;
}

// Handles one line by its first word. Blank lines and lines with nothing but a comment are
// accepted and change nothing.
bool ParseLine(Parser& p, const std::string& raw) {
  const std::string text = StripComment(raw);
  const std::vector<std::string> words = Words(text);
  if (words.empty()) return true;
  const std::string& head = words[0];
  // A row gets the text instead of the words, because its cells are divided by bars and may be
  // empty. With no pattern open, a line starting with a digit falls through to the unknown-line
  // error.
  if (p.pattern && std::isdigit(static_cast<unsigned char>(head[0]))) return ParseRow(p, text);
  if (head == "size") {
    if (words.size() != 2 || !ParseInt(words[1], p.score.size)) return p.Fail("expected: size BYTES");
    p.score.size_line = p.line;
    return true;
  }
  if (head == "spare") {
    for (size_t i = 1; i < words.size(); ++i) {
      int byte = 0;
      if (words[i].size() != 2 || !ParseInt(words[i], byte, 16)) return p.Fail("spare bytes are two hex digits each");
      // Several spare lines add up, in the order they are written.
      p.score.spare.push_back(static_cast<uint8_t>(byte));
    }
    return true;
  }
  if (head == "instrument") return ParseInstrumentHeader(p, words);
  if (head == "mod" || head == "car" || head == "voice") {
    // These lines carry no number of their own and apply to the latest instrument header, until a
    // pattern header ends it.
    if (!p.instrument) return p.Fail("\"" + head + "\" outside an instrument");
    if (head == "mod") return ParseOperator(p, words, p.instrument->mod);
    if (head == "car") return ParseOperator(p, words, p.instrument->car);
    return ParseVoice(p, words, *p.instrument);
  }
  if (head == "order") return ParseOrder(p, words);
  if (head == "pattern") return ParsePatternHeader(p, words);
  return p.Fail("unknown line \"" + head + "\"");
}

}  // namespace

// Expects a fresh score: order entries, patterns and spare bytes are appended to what is there,
// and an instrument already defined counts as a duplicate. After a failure the score holds what
// was read up to the fault.
bool ParseScore(const std::string& path, const std::string& text, Score& score, std::string& error) {
  score.path = path;
  Parser p{score, error, 0, nullptr, nullptr, 0, {}};
  std::istringstream in(text);
  for (std::string raw; std::getline(in, raw);) {
    // Counted before parsing, so the first line is 1 in messages.
    ++p.line;
    if (!ParseLine(p, raw)) return false;
  }
  // No further header follows the last pattern, so its row count is checked here.
  if (p.pattern && p.next_row != kRows)
    return p.Fail("pattern " + std::to_string(p.pattern->number) + " has " + std::to_string(p.next_row) +
                  " rows, not 64");
  return true;
}

}  // namespace hscc
