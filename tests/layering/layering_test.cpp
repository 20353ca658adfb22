// The layering check: the rules DESIGN.md's table gives, and the check run on a tree with
// a planted bad include.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/layering/layering_rules.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a caller sees it as a failed parse or a failed search in the text.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The folders handed to the check, each with its closing slash, the form in which the parsed rules
// hold them too.
const std::vector<std::string> kFolders = {"device/", "screens/", "effects/", "roster/", "music/", "form/",
                                           "shell/",  "host/",    "kovread/", "tools/",  "tests/", "bench/"};

// EXPECT and not ASSERT here: ASSERT returns without a value and does not compile in a function
// that returns one. After a failed parse the caller goes on with whatever rules were filled in.
std::vector<layering::Rule> ProjectRules() {
  std::vector<layering::Rule> rules;
  std::string error;
  EXPECT_TRUE(layering::ParseTable(ReadText(fs::path(SOURCE_DIR) / "DESIGN.md"), rules, error)) << error;
  return rules;
}

TEST(Layering, ProjectTableAllowsTheEdgesItNamesOnly) {
  const auto rules = ProjectRules();
  struct Case {
    const char* path;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"form/form_entry.cpp", "#include \"shell/menu_state.h\"", false},  // the back edge
      {"form/form_entry.cpp", "#include \"screens/cursor.h\"", true},
      {"form/form_entry.cpp", "#include \"form/form_layout.h\"", true},  // its own folder
      {"device/machine.cpp", "#include \"host/front_end.h\"", false},
      {"device/machine.cpp", "#include <vector>", true},  // the standard library
      {"effects/banner.cpp", "#include <SDL.h>", false},   // SDL is the host's
      {"host/window.cpp", "#include <SDL.h>", true},
      {"host/window.cpp", "#include \"shell/program.h\"", false},
      {"host/main.cpp", "#include \"shell/program.h\"", true},  // the file's own row
      {"tools/hscc/main.cpp", "#include \"music/hsc_module.h\"", true},
      {"tools/hscc/main.cpp", "#include \"host/png_writer.h\"", false},
      {"tests/x/y_test.cpp", "#include \"shell/program.h\"", true},
      {"shell/main_menu.cpp", "  #  include \"host/window.h\"  // spaced", false},
  };
  for (const Case& c : cases) {
    std::vector<layering::Violation> violations;
    layering::CheckFile(rules, kFolders, c.path, std::string("// a file\n") + c.include + "\n", violations);
    EXPECT_EQ(violations.empty(), c.allowed) << c.path << ": " << c.include;
    if (!violations.empty()) {
      EXPECT_EQ(violations[0].line, 2) << c.path;
    }
  }
}

TEST(Layering, FileNoRowCoversIsNamed) {
  std::vector<layering::Violation> violations;
  layering::CheckFile(ProjectRules(), {"newfolder/"}, "newfolder/a.cpp", "int a;\n", violations);
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_EQ(violations[0].line, 0);
}

TEST(Layering, TableErrorsAreReported) {
  std::vector<layering::Rule> rules;
  std::string error;
  EXPECT_FALSE(layering::ParseTable("# Design\n\nno table\n", rules, error));
  // The left cell here is a bare word, without the quoting that folder names have in the table
  // below. The error must give the row's number, counted from 1 after the heading and the dashes.
  EXPECT_FALSE(layering::ParseTable("## Layering\n\n| code in | may include |\n|---|---|\n| all | `a/` |\n", rules,
                                    error));
  EXPECT_NE(error.find("row 1"), std::string::npos) << error;
  // The same vector went through the two failed calls above. A row naming two folders on the left
  // becomes two rules with the same right side: a/ and b/ give 2, and the x/ row after the blank
  // line would make it 3.
  ASSERT_TRUE(layering::ParseTable(
      "## Layering\n\n| code in | may include |\n|---|---|\n| `a/`, `b/` | `c/`, SDL |\n\n| `x/` | `y/` |\n", rules,
      error));
  ASSERT_EQ(rules.size(), 2u);  // the first table only
  EXPECT_EQ(rules[1].code_in, "b/");
  EXPECT_EQ(rules[1].folders, std::vector<std::string>{"c/"});
  // The right cell is split by kind: the entry in quotes goes to the folders, the bare SDL to the
  // libraries.
  EXPECT_EQ(rules[1].libraries, std::vector<std::string>{"SDL"});
}

// The command on a tree with the project's table and one planted bad include: it fails
// and names the file, the line and the edge.
TEST(Layering, PlantedBadIncludeFailsTheCheck) {
  // The process id keeps test runs going on at once apart, and the removal clears what an earlier
  // run with the same id may have left.
  const fs::path root = fs::path(::testing::TempDir()) / ("layering-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "form");
  fs::create_directories(root / "shell");
  fs::create_directories(root / "build" / "form");  // build trees are not looked at
  fs::copy_file(fs::path(SOURCE_DIR) / "DESIGN.md", root / "DESIGN.md");
  // Each stream is a temporary, closed at the end of its statement, so the file is complete on
  // disk before the command reads the tree.
  std::ofstream(root / "shell" / "menu_state.h") << "#pragma once\n";
  std::ofstream(root / "form" / "form_entry.cpp") << "#include \"form/form_entry.h\"\n#include <cstdint>\n";
  std::ofstream(root / "build" / "form" / "generated.cpp") << "#include \"shell/menu_state.h\"\n";
  // Both redirections truncate, so after the second run the err file holds that run's messages and
  // none of the first's.
  const std::string command = std::string(LAYERING_BINARY) + " " + root.string() + " 2>" + (root / "err").string() +
                              " >" + (root / "out").string();
  // The tree must pass before the bad file is planted, or the failure below would prove nothing.
  // It also shows that build/form is skipped, since generated.cpp holds the very include that is
  // refused later.
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(root / "err");

  std::ofstream(root / "form" / "planted.cpp") << "// planted\n#include \"shell/menu_state.h\"\n";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code; the code can be taken from it only after
  // a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadText(root / "err");
  EXPECT_NE(err.find("form/planted.cpp:2: form/ may not include shell/"), std::string::npos) << err;
  EXPECT_EQ(err.find("generated.cpp"), std::string::npos) << err;
  fs::remove_all(root);
}

}  // namespace
