#include "kovread/command_line.h"

namespace kovread {

bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  options = Options{};
  bool mode_given = false, options_ended = false;
  const auto set_mode = [&](OutputMode mode, const std::string& name) {
    if (mode_given && options.mode != mode) {
      error = "choose one of --json, --csv and --check, not " + name + " as well";
      return false;
    }
    options.mode = mode;
    mode_given = true;
    return true;
  };
  for (const std::string& argument : arguments) {
    if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
      options.files.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--json") {
      if (!set_mode(OutputMode::kJson, argument)) return false;
    } else if (argument == "--csv") {
      if (!set_mode(OutputMode::kCsv, argument)) return false;
    } else if (argument == "--check") {
      if (!set_mode(OutputMode::kCheck, argument)) return false;
    } else if (argument == "--help" || argument == "-h") {
      options.show_help = true;
    } else if (argument == "--version") {
      options.show_version = true;
    } else {
      error = "unknown option " + argument + " (kovread --help lists the options)";
      return false;
    }
  }
  if (options.files.empty() && !options.show_help && !options.show_version) {
    error = "no file given (kovread --help)";
    return false;
  }
  return true;
}

std::string HelpText() {
  return "Usage: kovread [--json | --csv | --check] FILE...\n"
         "Shows the KOV membership applications in APPLY.KOV files: every 522-byte record\n"
         "in each FILE (\"-\" reads standard input), in the order of the form. A folder (an\n"
         "inbox) stands for the files in it, in name order; hidden files, subfolders and\n"
         "what is not a file (a FIFO, a device) are passed over.\n"
         "\n"
         "  (no option)   each record as labels and values\n"
         "  --json        one JSON object a line: file, record (from 1) and every field\n"
         "  --csv         a header line, then one row a record (RFC 4180)\n"
         "  --check       report every fault: a size that is not whole records, a length\n"
         "                byte above its field's maximum, no handle, no answers at all, an\n"
         "                answer that is not y/Y/n/N (y/Y for the last), board fields or\n"
         "                groups filled after a no\n"
         "  -h, --help    this text\n"
         "  --version     the version\n"
         "\n"
         "Text is code page 437, written as UTF-8; control codes show as their screen\n"
         "glyphs, so no record can send a control sequence to the terminal.\n"
         "\n"
         "Exit status: 0 all sound, 1 --check reported a fault, 2 a file could not be read\n"
         "(kovread goes on with the next file) or the command line is wrong.\n";
}

std::string VersionText() { return "kovread " KOV_VERSION "\n"; }

}  // namespace kovread
