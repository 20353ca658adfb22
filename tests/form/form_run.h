// End-to-end helpers for the form tests: key scripts that fill the form, reading
// APPLY.KOV back, and a headless run in a child with a file size limit or without
// root's privileges.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_headless.h"

namespace form_tests {

constexpr size_t kRecordSize = 522;

// The record's fields by offset and size, written out here from the file format so the
// tests do not lean on the program's own table.
struct FieldSpot {
  const char* name;
  size_t offset;
  size_t max_length;  // 0 for an answer byte
};
const FieldSpot& Spot(const std::string& name);
extern const std::vector<FieldSpot> kSpots;

// The menu's first frame comes after the start squash; Enter then opens the form.
inline const std::string kOpenForm = "wait:60 Enter wait:10 ";
// After the saved notice: a key the menu ignores closes it, then the fifth item ends the run.
inline const std::string kCloseNoticeAndQuit = "x wait:10 Down Down Down Down Enter";

// One typed line: the text (UTF-8) then Enter.
std::string Line(const std::string& text);

// The answers of one pass over the form; board fields and Groups are typed only when
// their question's last key is y or Y. Question keys are script tokens ("x", "Y", "Up").
struct Pass {
  std::vector<std::string> personal = {"Zed Kool", "Void Crew", "Alfred", "03-14-77", "12 Nowhere Lane",
                                       "1234 AB", "Nowhere / Oz", "+31-555-0101", "+31-555-010"};
  std::vector<std::string> sysop_keys = {"y"};
  std::vector<std::string> board = {"The Dark Hall", "Zed Kool", "Nobody Else", "+31-555-0199", "22:00-06:00",
                                    "28800"};
  std::vector<std::string> group_keys = {"y"};
  std::string groups = "KOV, NULL";
  std::string plans = "Coding in asm";
  std::string why_accept = "Because I code fast";
  std::string confirm_key = "Y";
};
std::string PassScript(const Pass& pass);

// The whole run: open the form, the passes, close the notice and leave by item 5.
std::string FormScript(const std::vector<Pass>& passes);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A record's text field as stored (length byte, then that many characters).
std::string TextAt(const std::vector<uint8_t>& record, const std::string& field);
uint8_t LengthAt(const std::vector<uint8_t>& record, const std::string& field);
uint8_t AnswerAt(const std::vector<uint8_t>& record, const std::string& field);
// A 522-byte record with the given texts (code page 437 bytes) and answers.
std::vector<uint8_t> MakeRecord(const std::vector<std::pair<std::string, std::string>>& fields);

// True for exactly "Runtime error NNN at SSSS:OOOO." and CR LF, NNN the code in three digits
// and the location in upper-case hexadecimal.
bool IsRunTimeErrorMessage(const std::string& text, int code);

// Names in directory other than the run's own dumps; a save leaves only APPLY.KOV.
std::vector<std::string> DirectoryEntries(const std::string& directory);

struct ChildLimits {
  int64_t file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
  bool unprivileged = false;     // as root: run as nobody, so that mode bits count
  int64_t extra_group = -1;      // unprivileged: a group the run user is also in, -1 for none
};
constexpr int kCannotDropPrivileges = 126;
// Runs kovapply --headless with arguments in directory under the limits. Output comes
// back through pipes, so a size limit does not touch it.
testing_support::RunResult RunLimited(const std::vector<std::string>& arguments, const std::string& directory,
                                      const ChildLimits& limits);
// The user an unprivileged run uses (nobody when the tests run as root, else ourselves).
bool RunningAsRoot();
void GiveToRunUser(const std::string& path);
// A group the run user can be in besides its own (as root: users; else one of ours), -1 for none.
int64_t ExtraGroupOfRunUser();

}  // namespace form_tests
