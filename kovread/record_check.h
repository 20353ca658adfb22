// --check: the faults a record or a file can carry, each as one line of text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "form/application_record.h"
#include "kovread/record_file.h"

namespace kovread {

// A length byte above its field's maximum, no handle, no answers (every field but the
// handle empty), an answer that is not y/Y/n/N (y/Y for the last question), board fields
// or groups filled although their question says no.
std::vector<std::string> CheckRecord(const form::ApplicationRecord& record);
// A file that holds no record, or bytes after the last whole record.
std::vector<std::string> CheckFileShape(const FileSummary& summary);

}  // namespace kovread
