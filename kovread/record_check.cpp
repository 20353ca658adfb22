#include "kovread/record_check.h"

#include <cstdio>
#include <initializer_list>

#include "kovread/record_text.h"

namespace kovread {

namespace {

using form::ApplicationRecord;
using form::FieldInfo;
using form::FieldKind;
using form::kApplicationFields;

bool IsYes(uint8_t answer) { return answer == 'y' || answer == 'Y'; }
// Nothing typed into a field: no byte, or only blanks.
bool IsBlank(std::string_view text) { return text.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos; }
bool IsNo(uint8_t answer) { return answer == 'n' || answer == 'N'; }

// An answer as "'x' (78h)": the glyph the screen shows, and the code.
std::string DescribeAnswer(uint8_t answer) {
  char code[8];
  std::snprintf(code, sizeof code, "%02Xh", answer);
  if (answer == 0) return std::string("code ") + code;
  std::string text = "'";
  AppendCp437(text, &answer, 1);
  return text + "' (" + code + ")";
}

std::string Describe(const FieldInfo& field, const std::string& fault) {
  return std::string(field.name) + ": " + fault;
}

const FieldInfo& Field(std::string_view name) {
  for (const FieldInfo& field : kApplicationFields)
    if (field.name == name) return field;
  return kApplicationFields[0];
}

void CheckFilledAfterNo(const ApplicationRecord& record, std::initializer_list<std::string_view> names,
                        std::string_view question, uint8_t answer, std::vector<std::string>& faults) {
  if (!IsNo(answer)) return;
  for (const std::string_view name : names) {
    const FieldInfo& field = Field(name);
    if (FieldBytes(record, field).empty()) continue;
    faults.push_back(Describe(field, "filled although " + std::string(question) + " is " + DescribeAnswer(answer)));
  }
}

}  // namespace

std::vector<std::string> CheckRecord(const ApplicationRecord& record) {
  std::vector<std::string> faults;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  bool answered = false;  // a field besides the handle (and the program's credit line) filled in
  for (const FieldInfo& field : kApplicationFields) {
    const uint8_t value = bytes[field.offset];
    if (field.kind == FieldKind::kText) {
      if (value > field.max_length)
        faults.push_back(Describe(field, "length byte " + std::to_string(value) + " above the field's maximum " +
                                             std::to_string(field.max_length)));
      const bool blank = IsBlank(FieldBytes(record, field));
      if (field.name == "Handle" && blank) faults.push_back(Describe(field, "empty: the application has no handle"));
      if (field.name != "Handle" && field.name != "CreditLine" && !blank) answered = true;
    } else if (field.name == "Confirmed") {
      if (!IsYes(value)) faults.push_back(Describe(field, "answer " + DescribeAnswer(value) + " is not y or Y"));
    } else if (!IsYes(value) && !IsNo(value)) {
      faults.push_back(Describe(field, "answer " + DescribeAnswer(value) + " is not y, Y, n or N"));
    }
  }
  if (!answered) faults.push_back("no answers: every field but the handle is empty");
  CheckFilledAfterNo(record, {"BbsName", "SysopName", "CosysopName", "BbsPhone", "OnlineTime", "ModemSpeed"},
                     "IsSysop", record.IsSysop, faults);
  CheckFilledAfterNo(record, {"Groups"}, "InGroup", record.InGroup, faults);
  return faults;
}

std::vector<std::string> CheckFileShape(const FileSummary& summary) {
  std::vector<std::string> faults;
  if (summary.size == 0) faults.push_back("empty: no record");
  if (summary.tail_bytes != 0)
    faults.push_back(std::to_string(summary.size) + " bytes is not a whole number of " +
                     std::to_string(form::kApplicationRecordSize) + "-byte records: the last " +
                     std::to_string(summary.tail_bytes) + " bytes were not read");
  return faults;
}

}  // namespace kovread
