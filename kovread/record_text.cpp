#include "kovread/record_text.h"

#include <array>

#include "device/cp437.h"

namespace kovread {

namespace {

using form::FieldInfo;
using form::FieldKind;
using form::kApplicationFields;

// Each code's UTF-8 bytes, made once from the shared code page 437 table.
struct Utf8Code {
  std::array<char, 4> bytes{};
  uint8_t length = 0;
};

const std::array<Utf8Code, 256>& Utf8Table() {
  static const std::array<Utf8Code, 256> table = [] {
    std::array<Utf8Code, 256> codes{};
    for (size_t code = 0; code < codes.size(); ++code) {
      std::string text;
      device::AppendUtf8(text, device::Cp437ToUnicode(static_cast<uint8_t>(code)));
      codes[code].length = static_cast<uint8_t>(text.size());
      for (size_t i = 0; i < text.size(); ++i) codes[code].bytes[i] = text[i];
    }
    return codes;
  }();
  return table;
}

// The text mode's labels line up at the widest label of the form fields.
constexpr size_t kLabelWidth = [] {
  size_t width = 0;
  for (const FieldInfo& field : kApplicationFields)
    if (field.name != "CreditLine" && field.label.size() > width) width = field.label.size();
  return width;
}();

void AppendNumber(std::string& out, uint64_t value) { out += std::to_string(value); }

void AppendJsonString(std::string& out, std::string_view cp437) {
  const std::array<Utf8Code, 256>& table = Utf8Table();
  out += '"';
  for (const char c : cp437) {
    // Every other code comes out as a printable glyph, never as a control character.
    if (c == '"' || c == '\\') out += '\\';
    const Utf8Code& code = table[static_cast<uint8_t>(c)];
    out.append(code.bytes.data(), code.length);
  }
  out += '"';
}

// Code page 437 bytes as one field. Line breaks cannot occur (they come out as glyphs),
// so a comma or a quote is what calls for quoting.
void AppendCsvField(std::string& out, std::string_view cp437) {
  bool quoted = false;
  for (const char c : cp437) quoted |= c == ',' || c == '"';
  if (quoted) out += '"';
  const std::array<Utf8Code, 256>& table = Utf8Table();
  for (const char c : cp437) {
    if (c == '"') out += '"';
    const Utf8Code& code = table[static_cast<uint8_t>(c)];
    out.append(code.bytes.data(), code.length);
  }
  if (quoted) out += '"';
}

// A file name, printable UTF-8 already, as one field.
void AppendCsvName(std::string& out, std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

void AppendCp437(std::string& out, const uint8_t* bytes, size_t count) {
  const std::array<Utf8Code, 256>& table = Utf8Table();
  for (size_t i = 0; i < count; ++i) {
    const Utf8Code& code = table[bytes[i]];
    out.append(code.bytes.data(), code.length);
  }
}

std::string_view FieldBytes(const form::ApplicationRecord& record, const FieldInfo& field) {
  const char* bytes = reinterpret_cast<const char*>(&record) + field.offset;
  if (field.kind == FieldKind::kAnswer) return bytes[0] == 0 ? std::string_view{} : std::string_view{bytes, 1};
  const uint8_t length = static_cast<uint8_t>(bytes[0]);
  return {bytes + 1, length <= field.max_length ? length : field.max_length};
}

std::string PrintableName(std::string_view name) {
  std::string out;
  const std::string text(name);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t c = device::DecodeUtf8(text, pos);
    if (c < 0x20 || c == 0x7F) {
      // Control bytes show as the glyphs the program's screen gives them.
      const uint8_t code = static_cast<uint8_t>(c);
      AppendCp437(out, &code, 1);
    } else if (c == U'\uFFFD' || (c >= 0x80 && c < 0xA0)) {
      // Not UTF-8, or a C1 control: neither may reach the terminal as it is.
      device::AppendUtf8(out, U'\uFFFD');
    } else {
      out.append(text, start, pos - start);
    }
  }
  return out;
}

void AppendPlainRecord(std::string& out, const form::ApplicationRecord& record, std::string_view name,
                       uint64_t record_index) {
  out += "== ";
  out += name;
  out += ": record ";
  AppendNumber(out, record_index);
  out += " ==\n";
  for (const FieldInfo& field : kApplicationFields) {
    if (field.name == "CreditLine") continue;  // not part of the form
    out += field.label;
    out += ':';
    const std::string_view value = FieldBytes(record, field);
    if (!value.empty()) {
      out.append(kLabelWidth + 2 - field.label.size(), ' ');
      AppendCp437(out, reinterpret_cast<const uint8_t*>(value.data()), value.size());
    }
    out += '\n';
  }
}

void AppendJsonRecord(std::string& out, const form::ApplicationRecord& record, std::string_view name,
                      uint64_t record_index) {
  out += "{\"file\":\"";
  // The name is printable UTF-8 already; only the quote and the backslash need escapes.
  for (const char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += "\",\"record\":";
  AppendNumber(out, record_index);
  for (const FieldInfo& field : kApplicationFields) {
    out += ",\"";
    out += field.name;
    out += "\":";
    AppendJsonString(out, FieldBytes(record, field));
  }
  out += "}\n";
}

void AppendCsvHeader(std::string& out) {
  out += "file,record";
  for (const FieldInfo& field : kApplicationFields) {
    out += ',';
    out += field.name;
  }
  out += "\r\n";
}

void AppendCsvRecord(std::string& out, const form::ApplicationRecord& record, std::string_view name,
                     uint64_t record_index) {
  AppendCsvName(out, name);
  out += ',';
  AppendNumber(out, record_index);
  for (const FieldInfo& field : kApplicationFields) {
    out += ',';
    AppendCsvField(out, FieldBytes(record, field));
  }
  out += "\r\n";
}

}  // namespace kovread
