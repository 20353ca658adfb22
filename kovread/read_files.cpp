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

std::string Plural(uint64_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

// Output gathered in a string and written in large pieces.
class RecordPrinter::Output {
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

RecordPrinter::RecordPrinter(const Options& options, std::FILE* out, std::FILE* err)
    : options_(options), out_(out), err_(err), output_(std::make_unique<Output>(out)) {
  if (options_.mode == OutputMode::kCsv) AppendCsvHeader(output_->text());
}

RecordPrinter::~RecordPrinter() = default;

void RecordPrinter::Report(const std::string& message) {
  // Keep the order of what was printed: the records read so far come first.
  output_->Flush();
  std::fflush(out_);
  std::fprintf(err_, "kovread: %s\n", message.c_str());
}

void RecordPrinter::ReadFile(const std::string& path) {
  const std::string name = PrintableName(path == "-" ? "(standard input)" : path);
  bool faulty = false;
  const FileSummary summary = ReadRecordFile(path, [&](const form::ApplicationRecord& record, uint64_t index) {
    std::string& text = output_->text();
    switch (options_.mode) {
      case OutputMode::kPlain:
        if (any_record_) text += '\n';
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
    any_record_ = true;
    output_->FlushIfFull();
  });
  if (!summary.readable) {
    Report(name + ": cannot read: " + summary.error);
    status_ = 2;
    return;
  }
  const std::vector<std::string> shape_faults = CheckFileShape(summary);
  if (options_.mode == OutputMode::kCheck) {
    for (const std::string& fault : shape_faults) output_->text() += name + ": " + fault + "\n";
    if (!faulty && shape_faults.empty()) output_->text() += name + ": OK, " + Plural(summary.records, "record") + "\n";
    if ((faulty || !shape_faults.empty()) && status_ == 0) status_ = 1;
  } else {
    for (const std::string& fault : shape_faults) Report(name + ": " + fault);
  }
}

void RecordPrinter::ReadFolder(const std::string& path) {
  std::vector<std::string> files;
  std::string error;
  if (!FilesInFolder(path, files, error)) {
    Report(PrintableName(path) + ": cannot read: " + error);
    status_ = 2;
  } else if (files.empty() && options_.mode == OutputMode::kCheck) {
    output_->text() += PrintableName(path) + ": no files\n";
  }
  for (const std::string& file : files) ReadFile(file);
}

bool RecordPrinter::Flush() {
  output_->Flush();
  if (std::fflush(out_) != 0 || std::ferror(out_)) {
    std::fprintf(err_, "kovread: cannot write the output\n");
    return false;
  }
  return true;
}

int ReadFiles(const Options& options, std::FILE* out, std::FILE* err) {
  RecordPrinter printer(options, out, err);
  for (const std::string& path : options.files) {
    // A folder (an inbox) stands for the files in it, in name order.
    if (IsFolder(path)) printer.ReadFolder(path);
    else printer.ReadFile(path);
  }
  return printer.Flush() ? printer.status() : 2;
}

}  // namespace kovread
