// Reads a file of whole application records, back to back, one record at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "form/application_record.h"

namespace kovread {

struct FileSummary {
  bool readable = false;
  std::string error;        // why the file could not be read (when not readable)
  uint64_t size = 0;        // bytes read from the file
  uint64_t records = 0;     // whole records in it
  uint64_t tail_bytes = 0;  // bytes after the last whole record, not read as one
};

// record_index counts from 1. The record is as stored, length bytes not yet checked.
using RecordVisitor = std::function<void(const form::ApplicationRecord& record, uint64_t record_index)>;

// Reads path ("-" for standard input) and hands every whole record to visit.
FileSummary ReadRecordFile(const std::string& path, const RecordVisitor& visit);

}  // namespace kovread
