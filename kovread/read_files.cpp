#include "kovread/read_files.h"

#include <string>
#include <vector>

#include "kovread/folder.h"
#include "kovread/record_check.h"
#include "kovread/record_file.h"
#include "kovread/record_text.h"

namespace kovread {

namespace {

constexpr size_t kFlushBytes = 1 << 20;

// Output gathered in a string and written in large pieces.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) { text_.reserve(kFlushBytes + (64 << 10)); }
  std::string& text() { return text_; }
  void FlushIfFull() {
    if (text_.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), file_);
    text_.clear();
  }

 private:
  std::FILE* file_;
  std::string text_;
};

std::string Plural(uint64_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

int ReadFiles(const Options& options, std::FILE* out, std::FILE* err) {
  Output output(out);
  int status = 0;
  bool any_record = false;
  if (options.mode == OutputMode::kCsv) AppendCsvHeader(output.text());
  const auto read_file = [&](const std::string& path) {
    const std::string name = PrintableName(path == "-" ? "(standard input)" : path);
    bool faulty = false;
    const FileSummary summary = ReadRecordFile(path, [&](const form::ApplicationRecord& record, uint64_t index) {
      std::string& text = output.text();
      switch (options.mode) {
        case OutputMode::kPlain:
          if (any_record) text += '\n';
          AppendPlainRecord(text, record, name, index);
          break;
        case OutputMode::kJson:
          AppendJsonRecord(text, record, name, index);
          break;
        case OutputMode::kCsv:
          AppendCsvRecord(text, record, name, index);
          break;
        case OutputMode::kCheck:
          for (const std::string& fault : CheckRecord(record)) {
            text += name + ": record " + std::to_string(index) + ": " + fault + "\n";
            faulty = true;
          }
          break;
      }
      any_record = true;
      output.FlushIfFull();
    });
    if (!summary.readable) {
      // Keep the order of what was printed: the records read so far come first.
      output.Flush();
      std::fflush(out);
      std::fprintf(err, "kovread: %s: cannot read: %s\n", name.c_str(), summary.error.c_str());
      status = 2;
      return;
    }
    const std::vector<std::string> shape_faults = CheckFileShape(summary);
    if (options.mode == OutputMode::kCheck) {
      for (const std::string& fault : shape_faults) output.text() += name + ": " + fault + "\n";
      if (!faulty && shape_faults.empty())
        output.text() += name + ": OK, " + Plural(summary.records, "record") + "\n";
      if ((faulty || !shape_faults.empty()) && status == 0) status = 1;
    } else if (!shape_faults.empty()) {
      output.Flush();
      std::fflush(out);
      for (const std::string& fault : shape_faults) std::fprintf(err, "kovread: %s: %s\n", name.c_str(), fault.c_str());
    }
  };
  for (const std::string& path : options.files) {
    if (!IsFolder(path)) {
      read_file(path);
      continue;
    }
    // A folder (an inbox) stands for the files in it, in name order.
    std::vector<std::string> files;
    std::string error;
    if (!FilesInFolder(path, files, error)) {
      output.Flush();
      std::fflush(out);
      std::fprintf(err, "kovread: %s: cannot read: %s\n", PrintableName(path).c_str(), error.c_str());
      status = 2;
    } else if (files.empty() && options.mode == OutputMode::kCheck) {
      output.text() += PrintableName(path) + ": no files\n";
    }
    for (const std::string& file : files) read_file(file);
  }
  output.Flush();
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "kovread: cannot write the output\n");
    return 2;
  }
  return status;
}

}  // namespace kovread
