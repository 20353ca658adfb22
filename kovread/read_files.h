// Runs kovread over its files: each file in turn, every record in it, in the chosen
// output; a file that cannot be read is reported and the next one taken.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "kovread/command_line.h"

namespace kovread {

// Prints the records of one file after another in the chosen output (what a run over
// files and --follow share); the CSV header once, a blank line between plain records.
class RecordPrinter {
 public:
  RecordPrinter(const Options& options, std::FILE* out, std::FILE* err);
  RecordPrinter(const RecordPrinter&) = delete;
  RecordPrinter& operator=(const RecordPrinter&) = delete;
  ~RecordPrinter();

  // Every record of the file, or what is wrong with it.
  void ReadFile(const std::string& path);
  // A folder: the files in it, in name order.
  void ReadFolder(const std::string& path);
  // Writes out what was gathered; false (and said on err) when the output cannot be written.
  bool Flush();
  // 0 sound, 1 a fault reported by --check, 2 a file not read.
  int status() const { return status_; }

 private:
  class Output;
  void Report(const std::string& message);  // a line on err, after what was printed so far

  const Options& options_;
  std::FILE* out_;
  std::FILE* err_;
  std::unique_ptr<Output> output_;
  int status_ = 0;
  bool any_record_ = false;
};

// Returns the exit status: 0 sound, 1 a fault reported by --check, 2 a file not read.
int ReadFiles(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace kovread
