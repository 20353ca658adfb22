// A node of a board for the door's tests: its directory with the dropfile, an inbox and a
// temporary directory of its own; and the form a caller types, with the key script that
// types the same answers headless, so that a call's record can be compared with a
// headless run's byte for byte.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/form/form_run.h"
#include "tests/support/run_headless.h"

namespace calls_tests {

constexpr int kDoorFd = 7;  // the board's number for the caller's socket
// The sanitizer build starts slowly on a busy machine.
inline const std::chrono::milliseconds kStart(15000);

inline std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline bool NoCallDirectoryLeft(const std::string& tmp) {
  for (const std::string& name : Entries(tmp))
    if (name.rfind("kovapply-call-", 0) == 0) return false;
  return true;
}

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Variables set for the programs a test starts, and put back as they were after it.
class EnvironmentFor {
 public:
  explicit EnvironmentFor(std::vector<std::pair<std::string, std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~EnvironmentFor() {
    for (const auto& [name, old] : saved_) {
      if (old) setenv(name.c_str(), old->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A node of a board: its directory, the dropfile (file_name with text), an inbox and a
// temporary directory.
struct Node {
  std::string dir, inbox, tmp, file_name;
  Node(const std::string& name, const std::string& dropfile_name, const std::string& dropfile_text)
      : file_name(dropfile_name) {
    dir = testing_support::MakeTempDirectory(name) + "/node";
    inbox = dir + "/../inbox";
    tmp = dir + "/../tmp";
    for (const std::string& d : {dir, inbox, tmp}) std::filesystem::create_directories(d);
    std::ofstream(dir + "/" + dropfile_name, std::ios::binary) << dropfile_text;
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  std::vector<std::string> Door(std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {"--door", file_name, "--inbox", inbox};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
};

// The form's answers; the handle and the affiliation as a caller types them (any bytes)
// and as a key script does (UTF-8).
struct FormAnswers {
  std::string typed_handle = "Zed Kool", scripted_handle = "Zed Kool";
  std::string typed_affils = "Void Crew", scripted_affils = "Void Crew";
};

inline std::vector<std::string> OtherFields() {
  return {"Alfred", "03-14-77", "12 Nowhere Lane", "1234 AB", "Nowhere / Oz", "+31-555-0101", "+31-555-010"};
}

// The whole form as a caller types it, Enter as CR, ending with the final y.
inline std::string TypedForm(const FormAnswers& answers = {}) {
  std::string keys = answers.typed_handle + "\r" + answers.typed_affils + "\r";
  for (const std::string& field : OtherFields()) keys += field + "\r";
  return keys + "ny" + "KOV, NULL\r" + "Coding in asm\r" + "Because I code fast\r" + "Y";
}

// The same as a key script from the menu, with the notice closed and the program ended.
inline std::string ScriptedForm(const FormAnswers& answers = {}) {
  std::string script = form_tests::kOpenForm + form_tests::Line(answers.scripted_handle) +
                       form_tests::Line(answers.scripted_affils);
  for (const std::string& field : OtherFields()) script += form_tests::Line(field);
  return script + "n y " + form_tests::Line("KOV, NULL") + form_tests::Line("Coding in asm") +
         form_tests::Line("Because I code fast") + "Y wait:10 " + form_tests::kCloseNoticeAndQuit;
}

// The record a headless run of the same answers saves.
inline std::vector<uint8_t> HeadlessRecord(const FormAnswers& answers = {}) {
  const std::string plain = testing_support::MakeTempDirectory("door_plain");
  if (testing_support::RunHeadless({"--keys", ScriptedForm(answers), "--max-frames", "30000"}, plain).exit_code != 0)
    return {};
  return form_tests::ReadBytes(plain + "/APPLY.KOV");
}

// The text of the saved notice as a caller's screen shows it.
inline const std::string kSavedNotice = "S0 Y0UR D0N";

}  // namespace calls_tests
