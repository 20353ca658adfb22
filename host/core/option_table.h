// The host options, a row each: the parser takes them by their rows, --help prints the
// rows, and the manual page is checked against them. A new option is a new row.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "host/core/options.h"

namespace host {

// What an option takes after it ("--name value" or "--name=value").
enum class OptionValue {
  kNone,      // nothing: a switch (a value after "=" is ignored)
  kText,      // any text, empty too
  kFileName,  // a file's name, not empty
  kFolder,    // a folder's name, not empty
  kEmulator,  // an OPL emulator's name, not empty (the machine checks the name)
  kNumber,    // a whole number within the row's bounds
  kDuration,  // minutes, or seconds, minutes or hours with a unit (90s, 10m, 2h); 0 for none
  kLook,      // the window's look by name (sharp, smooth, whole, crt)
  kColours,   // 16, 256 or 24bit, kept as the number of colours
  kAddress,   // HOST:PORT with a numeric address (or localhost), never a name to look up
};

// The groups of --help, in the order it shows them.
enum class OptionGroup { kFrontEnds, kHeadlessRuns, kEndOfRun, kWindowRuns, kSoundAndTerminal, kCalls, kInformation };

// A set of options only one of which can be given (the same one again is fine).
enum class OneOf { kNoSet, kFrontEnd, kKeyScript };

// The front ends an option goes with.
enum class GoesWith {
  kAnyFrontEnd,
  kHeadless,        // needs --headless
  kTerminal,        // not the window or headless
  kWindow,          // not the terminal or headless, nor a call
  kTerminalChosen,  // not the window or headless, and chooses the terminal (a call's options)
};

struct OptionRow {
  std::string_view name = {};   // "--keys"
  std::string_view alias = {};  // a short name for a switch ("-h"), or none
  OptionValue value = OptionValue::kNone;
  std::string_view value_name = {};  // what --help and the manual page call the value: "FILE"
  // What a refused value should have been, as the message says it; empty: the kind's.
  std::string_view needs = {};
  int64_t least = 0, most = 0;  // a number's bounds
  OptionGroup group = OptionGroup::kFrontEnds;
  std::string_view help = {};  // its text in --help; a line break goes on in the same column
  OneOf one_of = OneOf::kNoSet;
  FrontEndKind chooses = FrontEndKind::kAuto;  // the front end it chooses, if any
  GoesWith goes_with = GoesWith::kAnyFrontEnd;
  // Where it puts what it is given: a switch sets a flag (or chooses a front end), a name
  // or text goes in a string, a number or duration in a number.
  bool HostOptions::*flag = nullptr;
  std::string HostOptions::*text = nullptr;
  int64_t HostOptions::*number = nullptr;
};

// Every host option, in --help's order within each group.
std::span<const OptionRow> OptionTable();
// The title --help gives a group.
std::string_view GroupTitle(OptionGroup group);
// What a refused value of this row should have been.
std::string_view ValueNeeds(const OptionRow& row);

}  // namespace host
