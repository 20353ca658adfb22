/*
 * Builds key scripts that drive the program's form, runs the program in a limited child process,
 * and reads or builds the 522-byte records that the tests compare. Pass values go through
 * PassScript and FormScript into one script string, which a test hands to RunLimited or another
 * runner. Record helpers find their bytes through Spot, so kSpots is the one table of offsets
 * behind both MakeRecord and the readers. As root, GiveToRunUser must prepare files before
 * RunLimited drops to the same user id.
 */
#include "tests/form/form_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace form_tests {

// Each text field takes one length byte plus its maximum, an answer one byte: Handle starts at 40
// and holds 25, so Affils starts at 40 + 1 + 25 = 66.
const std::vector<FieldSpot> kSpots = {
    {"CreditLine", 0, 39},    {"Handle", 40, 25},      {"Affils", 66, 25},     {"FirstName", 92, 26},
    {"CurrentAge", 119, 8},   {"Street", 128, 25},     {"Zipcode", 154, 7},    {"CountryCity", 162, 24},
    {"DataPhone", 187, 12},   {"VoicePhone", 200, 11}, {"IsSysop", 212, 0},    {"BbsName", 213, 27},
    {"SysopName", 241, 28},   {"CosysopName", 270, 26}, {"BbsPhone", 297, 15}, {"OnlineTime", 313, 15},
    {"ModemSpeed", 329, 15},  {"InGroup", 345, 0},     {"Groups", 346, 43},    {"Plans", 390, 80},
    {"WhyAccept", 471, 49},   {"Confirmed", 521, 0},
};

const FieldSpot& Spot(const std::string& name) {
  for (const FieldSpot& spot : kSpots)
    if (name == spot.name) return spot;
  // A misspelt field name throws here instead of letting a test read some other field's bytes.
  throw std::invalid_argument("no field " + name);
}

// Empty text becomes a bare Enter with no quoted token, which leaves the field without typed
// characters.
std::string Line(const std::string& text) { return text.empty() ? "Enter " : "\"" + text + "\" Enter "; }

// Tokens must come in the order the form asks its questions, each ending in a space so that the
// next can be appended. Both key lists need at least one entry, because back() on an empty vector
// is undefined.
std::string PassScript(const Pass& pass) {
  std::string script;
  for (const std::string& text : pass.personal) script += Line(text);
  for (const std::string& key : pass.sysop_keys) script += key + " ";
  // Only the last key decides, so {"x", "Y"} still types the board fields, while {"y", "n"} would
  // skip them.
  const std::string sysop = pass.sysop_keys.back();
  if (sysop == "y" || sysop == "Y")
    for (const std::string& text : pass.board) script += Line(text);
  for (const std::string& key : pass.group_keys) script += key + " ";
  const std::string group = pass.group_keys.back();
  if (group == "y" || group == "Y") script += Line(pass.groups);
  script += Line(pass.plans) + Line(pass.why_accept) + pass.confirm_key + " ";
  return script;
}

std::string FormScript(const std::vector<Pass>& passes) {
  std::string script = kOpenForm;
  for (const Pass& pass : passes) script += PassScript(pass);
  // The form is opened once however many passes there are, and the closing keys follow the last
  // one.
  return script + "wait:10 " + kCloseNoticeAndQuit;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string text = testing_support::ReadFileText(path);
  return {text.begin(), text.end()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint8_t LengthAt(const std::vector<uint8_t>& record, const std::string& field) {
  return record.at(Spot(field).offset);
}

std::string TextAt(const std::vector<uint8_t>& record, const std::string& field) {
  const FieldSpot& spot = Spot(field);
  const size_t length = record.at(spot.offset);
  // The length is capped at the field's maximum, so a damaged Handle length of 200 yields 25
  // characters and never runs into Affils.
  return std::string(record.begin() + static_cast<std::ptrdiff_t>(spot.offset + 1),
                     record.begin() + static_cast<std::ptrdiff_t>(spot.offset + 1 + std::min(length, spot.max_length)));
}

uint8_t AnswerAt(const std::vector<uint8_t>& record, const std::string& field) {
  return record.at(Spot(field).offset);
}

std::vector<uint8_t> MakeRecord(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<uint8_t> record(kRecordSize, 0);
  for (const auto& [name, value] : fields) {
    const FieldSpot& spot = Spot(name);
    if (spot.max_length == 0) {
      // An answer has no length byte, so its character sits at the offset itself; an empty value
      // throws from at().
      record[spot.offset] = static_cast<uint8_t>(value.at(0));
      continue;
    }
    // The length byte takes the value's full size while the copy below stops at the maximum: 30
    // characters for Handle store length 30 but only 25 characters, leaving the next field
    // untouched.
    record[spot.offset] = static_cast<uint8_t>(value.size());
    for (size_t i = 0; i < value.size() && i < spot.max_length; ++i)
      record[spot.offset + 1 + i] = static_cast<uint8_t>(value[i]);
  }
  return record;
}

bool IsRunTimeErrorMessage(const std::string& text, int code) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", code);
  const std::string start = prefix;
  // The 12 are nine characters of location and the closing ".\r\n". Checking the size first keeps
  // the indexing below in range.
  if (text.size() != start.size() + 12 || text.compare(0, start.size(), start) != 0) return false;
  const std::string location = text.substr(start.size());
  for (size_t i = 0; i < 9; ++i) {
    const char c = location[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    // Index 4 must be the colon, and the other eight must be upper-case hex digits, as in
    // 12AB:00FF.
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return location.substr(9) == ".\r\n";
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name != ".stdout" && name != ".stderr") names.push_back(name);
  }
  // The directory iterator gives no fixed order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

bool RunningAsRoot() { return geteuid() == 0; }

namespace {
constexpr uid_t kNobody = 65534;
}

void GiveToRunUser(const std::string& path) {
  // Without root this does nothing, since the run then keeps the tests' own user.
  if (RunningAsRoot() && ::chown(path.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown " + path);
}

int64_t ExtraGroupOfRunUser() {
  if (RunningAsRoot()) {
    const group* users = getgrnam("users");
    // Root need not be a member of this group, because RunLimited grants it through setgroups.
    return users && users->gr_gid != kNobody ? users->gr_gid : -1;
  }
  gid_t groups[64];
  const int count = getgroups(64, groups);
  for (int i = 0; i < count; ++i)
    if (groups[i] != getegid()) return groups[i];
  return -1;
}

testing_support::RunResult RunLimited(const std::vector<std::string>& arguments, const std::string& directory,
                                      const ChildLimits& limits) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    // Once duplicated, the original ends are closed so the program holds each pipe only as its
    // standard output or error.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    if (chdir(directory.c_str()) != 0) _exit(127);
    // Zero is a real limit that refuses the first byte written to a file; only a negative value
    // means none.
    if (limits.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(limits.file_size_limit), static_cast<rlim_t>(limits.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    // The binary is opened while still root: a build under root's own home (mode 0700, as
    // /root is) lies out of nobody's reach by its path, but not by this descriptor.
    const int binary = open(KOVAPPLY_BINARY, O_PATH | O_CLOEXEC);
    if (binary < 0) _exit(127);
    const bool drop = limits.unprivileged && RunningAsRoot();
    const gid_t extra = static_cast<gid_t>(limits.extra_group);
    const size_t extras = limits.extra_group >= 0 ? 1 : 0;
    // The order matters: after setuid the process could no longer change its groups. With no extra
    // group the count is 0, which also clears root's supplementary groups.
    if (drop && (setgroups(extras, &extra) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(kCannotDropPrivileges);
    std::vector<const char*> argv = {KOVAPPLY_BINARY, "--headless"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    fexecve(binary, const_cast<char* const*>(argv.data()), environ);
    // A failed exec after dropping returns 126, which tests can turn into a skip; otherwise it is
    // 127.
    _exit(drop ? kCannotDropPrivileges : 127);
  }
  // The parent must give up its write ends, or read would never report end of file and the loop
  // below would not finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  testing_support::RunResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.standard_output, &result.standard_error};
  int open_pipes = 2;
  // Both pipes are drained together before waitpid, since a child blocked on one full pipe would
  // never exit.
  while (open_pipes > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so the finished pipe stays in the array while the
        // other is still read.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child)
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace form_tests
