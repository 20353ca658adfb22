// kovread run as a command over small files: one record the program's own form saved,
// several records, cut and damaged files, hostile text, and unreadable files among
// readable ones.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "form/application_record.h"

namespace {

constexpr size_t kRecordSize = 522;
const std::string kFixtures = KOVREAD_FIXTURES;

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh directory for one test's files; kovread runs inside it.
class Kovread : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kovread-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    form_record_ = Slurp(kFixtures + "/form.kov");
    ASSERT_EQ(form_record_.size(), kRecordSize);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Outcome Kov(const std::vector<std::string>& arguments) {
    const std::string out_path = (dir_ / ".out").string(), err_path = (dir_ / ".err").string();
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(dir_.c_str()) != 0 || !freopen(out_path.c_str(), "w", stdout) ||
          !freopen(err_path.c_str(), "w", stderr))
        _exit(127);
      std::vector<const char*> argv = {KOVREAD_BINARY};
      for (const std::string& argument : arguments) argv.push_back(argument.c_str());
      argv.push_back(nullptr);
      alarm(30);  // a kovread that waits for ever (on a FIFO, say) fails the test, ended by SIGALRM
      execv(KOVREAD_BINARY, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    Outcome run;
    int status = 0;
    if (waitpid(child, &status, 0) == child) run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out_path);
    run.err = Slurp(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return run;
  }

  void Write(const std::string& name, const std::string& bytes) { Spit((dir_ / name).string(), bytes); }

  // The form's record with one field's bytes replaced (offset from the record's start).
  std::string Patched(std::initializer_list<std::pair<size_t, std::string>> patches) const {
    std::string record = form_record_;
    for (const auto& [offset, bytes] : patches) record.replace(offset, bytes.size(), bytes);
    return record;
  }

  static std::string Text(const std::string& value) { return std::string(1, static_cast<char>(value.size())) + value; }

  std::filesystem::path dir_;
  std::string form_record_;
};

std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t at = text.find(end, start);
    lines.push_back(text.substr(start, at - start));
    if (at == std::string::npos) break;
    start = at + end.size();
  }
  return lines;
}

// A reader of RFC 4180 rows, written here to check what kovread writes.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, row_has_content = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
      row_has_content = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      row_has_content = false;
      ++i;
    } else {
      field += c;
      row_has_content = true;
    }
  }
  if (row_has_content || !field.empty()) rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

TEST_F(Kovread, ShowsTheFormsRecordByLabel) {
  Write("form.kov", form_record_);
  const Outcome run = Kov({"form.kov"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, Slurp(kFixtures + "/form.txt"));
  EXPECT_EQ(run.err, "");
}

TEST_F(Kovread, ReadsEveryRecordOfAFile) {
  Write("three.kov", form_record_ + Patched({{40, Text("Second")}}) + Patched({{40, Text("Third")}}));
  const Outcome plain = Kov({"three.kov"});
  EXPECT_EQ(plain.exit_code, 0);
  const std::vector<std::string> lines = Lines(plain.out);
  ASSERT_EQ(lines.size(), 3 * 22 + 2u);  // heading and 21 fields a record, a blank line between
  EXPECT_EQ(lines[0], "== three.kov: record 1 ==");
  EXPECT_EQ(lines[23], "== three.kov: record 2 ==");
  EXPECT_EQ(lines[24], "Handle:                    Second");
  EXPECT_EQ(lines[46], "== three.kov: record 3 ==");
  EXPECT_EQ(lines[47], "Handle:                    Third");

  const Outcome json = Kov({"--json", "three.kov"});
  EXPECT_EQ(json.exit_code, 0);
  const std::vector<std::string> objects = Lines(json.out);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[1].rfind(R"({"file":"three.kov","record":2,"CreditLine":"KOV APPLY (C) )", 0), 0u) << objects[1];
  EXPECT_NE(objects[2].find(R"("Handle":"Third","Affils":"Void Crew","FirstName":"René",)"), std::string::npos);
  EXPECT_TRUE(objects[2].ends_with(R"(,"Confirmed":"Y"})")) << objects[2];

  const Outcome csv = Kov({"--csv", "three.kov"});
  EXPECT_EQ(csv.exit_code, 0);
  const auto rows = ParseCsv(csv.out);
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(rows[0].size(), 24u);
  EXPECT_EQ(rows[0][0], "file");
  EXPECT_EQ(rows[0][3], "Handle");
  EXPECT_EQ(rows[0][23], "Confirmed");
  EXPECT_EQ(rows[3][1], "3");
  EXPECT_EQ(rows[3][3], "Third");
  EXPECT_EQ(rows[3][20], "KOV, NULL");  // Groups, quoted for its comma
}

TEST_F(Kovread, QuotesAsJsonAndCsvNeedIt) {
  Write("quotes.kov", Patched({{40, Text(R"(A "quoted", back\slash)")}}));
  const Outcome json = Kov({"--json", "quotes.kov"});
  EXPECT_NE(json.out.find(R"("Handle":"A \"quoted\", back\\slash")"), std::string::npos) << json.out;
  const Outcome csv = Kov({"--csv", "quotes.kov"});
  EXPECT_NE(csv.out.find(R"(,"A ""quoted"", back\slash",)"), std::string::npos) << csv.out;
  EXPECT_EQ(ParseCsv(csv.out)[1][3], R"(A "quoted", back\slash)");
  EXPECT_EQ(csv.out.substr(csv.out.size() - 2), "\r\n");
}

// Escape sequences, bells and line breaks inside a record come out as glyphs.
TEST_F(Kovread, NoControlByteReachesTheTerminal) {
  const std::string hostile = "\x1B[2J\x1B]0;owned\x07\r\n\x7F\x9B";
  Write("hostile.kov", Patched({{40, Text(hostile)}, {212, "\x1B"}}));
  Write("name\x1B[31m.kov", form_record_);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"hostile.kov", "name\x1B[31m.kov"}, {"--json", "hostile.kov"},
        {"--csv", "hostile.kov"}, {"--check", "hostile.kov", "name\x1B[31m.kov"}}) {
    const Outcome run = Kov(arguments);
    for (const std::string* stream : {&run.out, &run.err}) {
      for (const char c : *stream) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n' || byte == '\r') << arguments[0] << ": byte " << int{byte};
        EXPECT_NE(byte, 0x7F) << arguments[0];
      }
      EXPECT_EQ(stream->find("\xC2\x9B"), std::string::npos) << "a C1 control (CSI) in UTF-8";
    }
  }
  // ESC shows as its glyph ←, BEL as •, CR as ♪, LF as ◙, DEL as ⌂, 9Bh as ¢.
  const Outcome plain = Kov({"hostile.kov"});
  EXPECT_NE(plain.out.find("Handle:                    ←[2J←]0;owned•♪◙⌂¢\n"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("Are You A SysOp:           ←\n"), std::string::npos);
}

TEST_F(Kovread, CutFileShowsItsWholeRecordsAndReportsTheTail) {
  Write("cut.kov", form_record_ + form_record_ + form_record_.substr(0, 100));
  const Outcome plain = Kov({"cut.kov"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_NE(plain.out.find("== cut.kov: record 2 =="), std::string::npos);
  EXPECT_EQ(plain.out.find("record 3"), std::string::npos);
  EXPECT_EQ(plain.err, "kovread: cut.kov: 1144 bytes is not a whole number of 522-byte records: the last 100 bytes were not read\n");
  const Outcome check = Kov({"--check", "cut.kov"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out, "cut.kov: 1144 bytes is not a whole number of 522-byte records: the last 100 bytes were not read\n");
}

TEST_F(Kovread, DamagedLengthsAreCutAndReported) {
  Write("damaged.kov", Patched({{40, "\xC8"}, {390, "\xFF"}}));
  const Outcome plain = Kov({"damaged.kov"});
  EXPECT_EQ(plain.exit_code, 0);
  // Handle shows its 25 bytes: the name and then what lies behind it in the field.
  EXPECT_NE(plain.out.find("Handle:                    Zed Kool"), std::string::npos);
  EXPECT_EQ(Lines(plain.out)[1].size(), 27 + 25u) << Lines(plain.out)[1];
  const Outcome check = Kov({"--check", "damaged.kov"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out,
            "damaged.kov: record 1: Handle: length byte 200 above the field's maximum 25\n"
            "damaged.kov: record 1: Plans: length byte 255 above the field's maximum 80\n");
}

TEST_F(Kovread, CheckReportsEveryFault) {
  std::string record = Patched({{212, "x"}, {345, "N"}, {521, "n"}, {40, "\x1A"}});
  const std::string no_board = Patched({{212, "n"}, {345, std::string(1, '\0')}});
  Write("faults.kov", record + no_board + form_record_);
  Write("empty.kov", "");
  Write("good.kov", form_record_ + form_record_);
  const Outcome check = Kov({"--check", "faults.kov", "empty.kov", "good.kov"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out,
            "faults.kov: record 1: Handle: length byte 26 above the field's maximum 25\n"
            "faults.kov: record 1: IsSysop: answer 'x' (78h) is not y, Y, n or N\n"
            "faults.kov: record 1: Confirmed: answer 'n' (6Eh) is not y or Y\n"
            "faults.kov: record 1: Groups: filled although InGroup is 'N' (4Eh)\n"
            "faults.kov: record 2: InGroup: answer code 00h is not y, Y, n or N\n"
            "faults.kov: record 2: BbsName: filled although IsSysop is 'n' (6Eh)\n"
            "faults.kov: record 2: SysopName: filled although IsSysop is 'n' (6Eh)\n"
            "faults.kov: record 2: CosysopName: filled although IsSysop is 'n' (6Eh)\n"
            "faults.kov: record 2: BbsPhone: filled although IsSysop is 'n' (6Eh)\n"
            "faults.kov: record 2: OnlineTime: filled although IsSysop is 'n' (6Eh)\n"
            "faults.kov: record 2: ModemSpeed: filled although IsSysop is 'n' (6Eh)\n"
            "empty.kov: empty: no record\n"
            "good.kov: OK, 2 records\n");
}

// What nobody typed is a fault too: an application with no handle, or with nothing but a
// handle (every field the applicant types empty; the credit line is the program's own).
TEST_F(Kovread, CheckReportsNoHandleAndNoAnswers) {
  std::string empty = form_record_;
  for (const form::FieldInfo& field : form::kApplicationFields)
    if (field.kind == form::FieldKind::kText && field.name != "CreditLine") empty[field.offset] = '\0';
  std::string handle_only = empty;
  handle_only.replace(40, 9, Text("Zed Kool"));
  Write("empty.kov", empty);
  Write("handle.kov", handle_only);
  Write("blanks.kov", Patched({{40, Text("   ")}}));
  const Outcome check = Kov({"--check", "empty.kov", "handle.kov", "blanks.kov"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out,
            "empty.kov: record 1: Handle: empty: the application has no handle\n"
            "empty.kov: record 1: no answers: every field but the handle is empty\n"
            "handle.kov: record 1: no answers: every field but the handle is empty\n"
            "blanks.kov: record 1: Handle: empty: the application has no handle\n");
}

// A file that cannot be read is named with the reason; the others are still read.
TEST_F(Kovread, GoesOnAfterAnUnreadableFile) {
  Write("a.kov", form_record_);
  Write("c.kov", Patched({{40, Text("Third File")}}));
  const Outcome plain = Kov({"a.kov", "missing.kov", "a.kov/b.kov", "c.kov"});
  EXPECT_EQ(plain.exit_code, 2);
  EXPECT_NE(plain.out.find("== a.kov: record 1 =="), std::string::npos);
  EXPECT_NE(plain.out.find("== c.kov: record 1 ==\nHandle:                    Third File\n"), std::string::npos);
  EXPECT_EQ(plain.err,
            "kovread: missing.kov: cannot read: No such file or directory\n"
            "kovread: a.kov/b.kov: cannot read: Not a directory\n");
  const Outcome check = Kov({"--check", "a.kov", "missing.kov", "c.kov"});
  EXPECT_EQ(check.exit_code, 2);
  EXPECT_EQ(check.out, "a.kov: OK, 1 record\nc.kov: OK, 1 record\n");
}

// An inbox folder is read as its files in name order (the order the applications came
// in); hidden files (a delivery being written), subfolders, what is not a file (a FIFO
// would wait for a writer for ever, a link to a device read on and on) and symbolic links
// (to somebody's file elsewhere, which nobody delivered) are passed over.
TEST_F(Kovread, ReadsAFolderAsItsFiles) {
  std::filesystem::create_directories(dir_ / "inbox" / "old");
  Write("inbox/20261224-101500.000-n2-p9-1.KOV", Patched({{40, Text("Second")}}));
  Write("inbox/20261224-093000.250-n1-p7-1.KOV", Patched({{40, Text("First")}}));
  Write("inbox/.incoming-p8-0", "half a rec");
  Write("inbox/old/20260101-000000.000-p1-1.KOV", form_record_);
  ASSERT_EQ(mkfifo((dir_ / "inbox" / "20261224-100000.000-p3-1.KOV").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir_ / "inbox" / "zero.KOV");
  Write("elsewhere.kov", form_record_);
  std::filesystem::create_symlink(dir_ / "elsewhere.kov", dir_ / "inbox" / "20261224-095000.000-p4-1.KOV");
  std::filesystem::create_directories(dir_ / "empty");
  const Outcome json = Kov({"--json", "inbox"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  const size_t first = json.out.find("{\"file\":\"inbox/20261224-093000.250-n1-p7-1.KOV\",\"record\":1,");
  const size_t second = json.out.find("{\"file\":\"inbox/20261224-101500.000-n2-p9-1.KOV\",\"record\":1,");
  ASSERT_NE(first, std::string::npos) << json.out;
  ASSERT_NE(second, std::string::npos) << json.out;
  EXPECT_LT(first, second);
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 2) << "nothing else is read";
  const Outcome check = Kov({"--check", "inbox/", "empty"});
  EXPECT_EQ(check.exit_code, 0);
  EXPECT_EQ(check.out,
            "inbox/20261224-093000.250-n1-p7-1.KOV: OK, 1 record\n"
            "inbox/20261224-101500.000-n2-p9-1.KOV: OK, 1 record\n"
            "empty: no files\n");
}

TEST_F(Kovread, ExitStatusOfCheck) {
  Write("good.kov", form_record_);
  Write("bad.kov", Patched({{521, "?"}}));
  const struct {
    std::vector<std::string> files;
    int status;
  } cases[] = {{{"good.kov"}, 0}, {{"bad.kov", "good.kov"}, 1}, {{"bad.kov", "nothing.kov"}, 2}, {{"nothing.kov"}, 2}};
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--check"};
    arguments.insert(arguments.end(), c.files.begin(), c.files.end());
    EXPECT_EQ(Kov(arguments).exit_code, c.status) << c.files[0];
  }
}

TEST_F(Kovread, StandardInputAsDash) {
  Write("form.kov", form_record_);
  const pid_t child = fork();
  if (child == 0) {
    if (!freopen((dir_ / "form.kov").c_str(), "r", stdin)) _exit(127);
    if (!freopen((dir_ / "stdin.out").c_str(), "w", stdout)) _exit(127);
    execl(KOVREAD_BINARY, KOVREAD_BINARY, "--check", "-", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Slurp((dir_ / "stdin.out").string()), "(standard input): OK, 1 record\n");
}

TEST_F(Kovread, CommandLine) {
  const Outcome help = Kov({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: kovread [--json | --csv | --check] FILE...\n", 0), 0u);
  const Outcome version = Kov({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("kovread ", 0), 0u);
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } wrong[] = {
      {{}, "kovread: no file given (kovread --help)\n"},
      {{"--jsn", "a.kov"}, "kovread: unknown option --jsn (kovread --help lists the options)\n"},
      {{"--json", "--csv", "a.kov"}, "kovread: choose one of --json, --csv and --check, not --csv as well\n"},
  };
  for (const auto& c : wrong) {
    const Outcome run = Kov(c.arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
  }
  // After --, a name that starts with a dash is a file.
  Write("--json", form_record_);
  EXPECT_EQ(Kov({"--check", "--", "--json"}).out, "--json: OK, 1 record\n");
}

}  // namespace
