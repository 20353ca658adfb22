// A record's fields as text: plain (label and value), JSON and CSV. Code page 437 goes
// out as UTF-8 with every code as the program's screen shows it, control codes as their
// glyphs, so nothing in a record can reach a terminal as a control sequence.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "form/application_record.h"

namespace kovread {

// Appends count code page 437 bytes as UTF-8.
void AppendCp437(std::string& out, const uint8_t* bytes, size_t count);
// The characters of one field as code page 437 bytes: a text up to its maximum (a longer
// length byte is cut), an answer as its one character or nothing for code 0.
std::string_view FieldBytes(const form::ApplicationRecord& record, const form::FieldInfo& field);
// A file name as given, safe to print: UTF-8 kept, control bytes as their glyphs,
// bytes that are not UTF-8 as U+FFFD.
std::string PrintableName(std::string_view name);

// "== NAME: record N ==", then one "Label:  value" line a form field, in the form's order.
void AppendPlainRecord(std::string& out, const form::ApplicationRecord& record, std::string_view name,
                       uint64_t record_index);
// One JSON object on one line: "file", "record" (from 1) and every field by its name.
void AppendJsonRecord(std::string& out, const form::ApplicationRecord& record, std::string_view name,
                      uint64_t record_index);
// RFC 4180: a header line, then one row a record, CRLF line ends, fields quoted when they
// hold a comma, a quote or a line break.
void AppendCsvHeader(std::string& out);
void AppendCsvRecord(std::string& out, const form::ApplicationRecord& record, std::string_view name,
                     uint64_t record_index);

}  // namespace kovread
