#include "kovread/command_line.h"

#include <algorithm>

namespace kovread {

namespace {

constexpr OptionRow kRows[] = {
    {.name = "--json", .help = "one JSON object a line: file, record (from 1) and every field",
     .mode = OutputMode::kJson},
    {.name = "--csv", .help = "a header line, then one row a record (RFC 4180)", .mode = OutputMode::kCsv},
    {.name = "--check",
     .help = "report every fault: a size that is not whole records, a length\n"
             "byte above its field's maximum, no handle, no answers at all, an\n"
             "answer that is not y/Y/n/N (y/Y for the last), board fields or\n"
             "groups filled after a no",
     .mode = OutputMode::kCheck},
    {.name = "--follow",
     .help = "prints each application as it arrives in FOLDER (an inbox), in the\n"
             "chosen output, until interrupted; what is there at the start is not\n"
             "shown",
     .flag = &Options::follow},
    {.name = "--help", .alias = "-h", .help = "this text", .flag = &Options::show_help},
    {.name = "--version", .help = "the version", .flag = &Options::show_version},
};

// The ways of output, as "--json, --csv and --check" (or with another separator).
std::string ModeNames(std::string_view separator, std::string_view last_separator) {
  std::vector<std::string_view> names;
  for (const OptionRow& row : kRows)
    if (!row.flag) names.push_back(row.name);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? last_separator : separator;
    text += names[i];
  }
  return text;
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kRows; }

bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  options = Options{};
  bool mode_given = false, options_ended = false;
  for (const std::string& argument : arguments) {
    if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
      options.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), [&](const OptionRow& row) {
      return row.name == argument || (!row.alias.empty() && row.alias == argument);
    });
    if (row == std::end(kRows)) {
      error = "unknown option " + argument + " (kovread --help lists the options)";
      return false;
    }
    if (row->flag) {
      options.*row->flag = true;
      continue;
    }
    if (mode_given && options.mode != row->mode) {
      error = "choose one of " + ModeNames(", ", " and ") + ", not " + argument + " as well";
      return false;
    }
    options.mode = row->mode;
    mode_given = true;
  }
  if (options.show_help || options.show_version) return true;
  if (options.files.empty()) {
    error = options.follow ? "--follow needs the folder to follow (kovread --help)" : "no file given (kovread --help)";
    return false;
  }
  if (options.follow && (options.files.size() != 1 || options.files[0] == "-")) {
    error = "--follow follows one folder, not " + std::to_string(options.files.size()) + " files";
    if (options.files.size() == 1) error = "--follow follows a folder, not standard input";
    return false;
  }
  return true;
}

std::string HelpText() {
  constexpr size_t kTextColumn = 16;
  std::string text = "Usage: kovread [" + ModeNames(" | ", " | ") + "] FILE...\n" +
                     "       kovread [" + ModeNames(" | ", " | ") + "] --follow FOLDER\n"
                     "Shows the KOV membership applications in APPLY.KOV files: every 522-byte record\n"
                     "in each FILE (\"-\" reads standard input), in the order of the form. A folder (an\n"
                     "inbox) stands for the files in it, in name order; hidden files, subfolders and\n"
                     "what is not a file (a FIFO, a device) are passed over.\n"
                     "\n"
                     "  (no option)   each record as labels and values\n";
  for (const OptionRow& row : kRows) {
    std::string line = "  ";
    if (!row.alias.empty()) line += std::string(row.alias) + ", ";
    line += row.name;
    line.resize(std::max(kTextColumn, line.size() + 1), ' ');
    for (const char c : row.help) {
      line += c;
      if (c == '\n') line.append(kTextColumn, ' ');
    }
    text += line + "\n";
  }
  return text +
         "\n"
         "Text is code page 437, written as UTF-8; control codes show as their screen\n"
         "glyphs, so no record can send a control sequence to the terminal.\n"
         "\n"
         "Exit status: 0 all sound, 1 --check reported a fault, 2 a file could not be read\n"
         "(kovread goes on with the next file) or the command line is wrong.\n";
}

std::string VersionText() { return "kovread " KOV_VERSION "\n"; }

}  // namespace kovread
