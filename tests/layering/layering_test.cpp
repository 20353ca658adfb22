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

const std::vector<std::string> kFolders = {"platform/", "device/", "screens/", "effects/", "roster/",
                                           "music/",    "form/",   "shell/",   "host/",    "kovread/",
                                           "tools/",    "tests/",  "bench/"};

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
      {"device/machine.cpp", "#include \"host/core/front_end.h\"", false},
      {"device/machine.cpp", "#include <vector>", true},  // the standard library
      // The system's files: the DOS layer and the save's observers reach them, the program
      // does not, and they include nothing of ours.
      {"device/dos.cpp", "#include \"platform/files.h\"", true},
      {"form/application_file.cpp", "#include \"platform/files.h\"", false},
      {"host/calls/call.cpp", "#include \"platform/files.h\"", true},
      {"platform/posix/files.cpp", "#include \"device/dos.h\"", false},
      {"platform/posix/files.cpp", "#include \"platform/files.h\"", true},
      {"effects/banner.cpp", "#include <SDL.h>", false},   // SDL is the host's
      {"host/window/window.cpp", "#include <SDL.h>", true},
      {"host/window/window.cpp", "#include \"shell/program.h\"", false},
      {"host/main.cpp", "#include \"shell/program.h\"", true},  // the file's own row
      {"host/main.cpp", "#include \"host/terminal/terminal.h\"", true},
      {"tools/hscc/main.cpp", "#include \"music/hsc_module.h\"", true},
      {"tools/hscc/main.cpp", "#include \"host/capture/png_writer.h\"", false},
      {"tests/x/y_test.cpp", "#include \"shell/program.h\"", true},
      {"shell/main_menu.cpp", "  #  include \"host/window/window.h\"  // spaced", false},
      // The host's rooms: SDL in the window only, no front end's folder included by
      // another, the page on the core, the pixels and the files alone.
      {"host/core/headless.cpp", "#include <SDL.h>", false},
      {"host/core/headless.cpp", "#include \"host/terminal/painter.h\"", false},
      {"host/core/headless.cpp", "#include \"host/calls/telnet.h\"", false},
      {"host/core/headless.cpp", "#include \"host/capture/screenshot.h\"", true},
      {"host/pixels/rasterizer.cpp", "#include \"host/core/options.h\"", false},
      {"host/pixels/rasterizer.cpp", "#include <SDL.h>", false},
      {"host/capture/screenshot.cpp", "#include \"host/core/options.h\"", false},
      {"host/capture/screenshot.cpp", "#include \"host/pixels/rasterizer.h\"", true},
      {"host/calls/door.cpp", "#include \"host/terminal/painter.h\"", false},
      {"host/calls/door.cpp", "#include <SDL.h>", false},
      {"host/calls/door.cpp", "#include \"host/core/options.h\"", true},
      {"host/terminal/terminal.cpp", "#include <SDL.h>", false},
      // The terminal's line is an interface in the core: the front end knows no transport.
      {"host/terminal/terminal.cpp", "#include \"host/calls/caller_line.h\"", false},
      {"host/terminal/terminal.cpp", "#include \"host/core/terminal_line.h\"", true},
      {"host/calls/caller_line.cpp", "#include \"host/core/terminal_line.h\"", true},
      {"host/terminal/terminal.cpp", "#include \"host/window/audio_output.h\"", false},
      {"host/terminal/painter.cpp", "#include \"host/terminal/moves.h\"", true},  // its own folder
      {"host/window/window.cpp", "#include \"host/terminal/painter.h\"", false},
      {"host/window/window.cpp", "#include \"host/calls/call.h\"", false},
      {"web/page_screen.cpp", "#include \"host/window/window.h\"", false},
      {"web/page_screen.cpp", "#include \"host/terminal/frame.h\"", false},
      {"web/page_screen.cpp", "#include \"host/calls/inbox.h\"", false},
      {"web/page_screen.cpp", "#include <SDL.h>", false},
      {"web/page_screen.cpp", "#include \"host/pixels/window_scaler.h\"", true},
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
  // A new folder, and a file dropped at the top of host/ beside the rooms.
  for (const char* path : {"newfolder/a.cpp", "host/helpers.cpp"}) {
    std::vector<layering::Violation> violations;
    layering::CheckFile(ProjectRules(), {"newfolder/", "host/"}, path, "int a;\n", violations);
    ASSERT_EQ(violations.size(), 1u) << path;
    EXPECT_EQ(violations[0].line, 0) << path;
  }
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
  const fs::path root = fs::path(::testing::TempDir()) / ("layering-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "form");
  fs::create_directories(root / "shell");
  fs::create_directories(root / "build" / "form");  // build trees are not looked at
  fs::copy_file(fs::path(SOURCE_DIR) / "DESIGN.md", root / "DESIGN.md");
  std::ofstream(root / "shell" / "menu_state.h") << "#pragma once\n";
  std::ofstream(root / "form" / "form_entry.cpp") << "#include \"form/form_entry.h\"\n#include <cstdint>\n";
  std::ofstream(root / "build" / "form" / "generated.cpp") << "#include \"shell/menu_state.h\"\n";
  const std::string command = std::string(LAYERING_BINARY) + " " + root.string() + " 2>" + (root / "err").string() +
                              " >" + (root / "out").string();
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(root / "err");

  std::ofstream(root / "form" / "planted.cpp") << "// planted\n#include \"shell/menu_state.h\"\n";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadText(root / "err");
  EXPECT_NE(err.find("form/planted.cpp:2: form/ may not include shell/"), std::string::npos) << err;
  EXPECT_EQ(err.find("generated.cpp"), std::string::npos) << err;

  // One in each of the host's rooms and in the system's files, each named.
  const std::pair<const char*, const char*> planted[] = {
      {"host/core/planted.cpp", "#include \"host/terminal/painter.h\""},
      {"host/pixels/planted.cpp", "#include <SDL.h>"},
      {"host/capture/planted.cpp", "#include \"host/core/options.h\""},
      {"host/calls/planted.cpp", "#include \"host/window/window.h\""},
      {"host/terminal/planted.cpp", "#include \"host/window/audio_output.h\""},
      {"host/window/planted.cpp", "#include \"host/calls/call.h\""},
      {"platform/posix/planted.cpp", "#include \"form/application_file.h\""},
  };
  for (const auto& [path, include] : planted) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << "// planted\n" << include << "\n";
  }
  EXPECT_NE(std::system(command.c_str()), 0);
  const std::string rooms = ReadText(root / "err");
  for (const auto& [path, include] : planted)
    EXPECT_NE(rooms.find(std::string(path) + ":2: "), std::string::npos) << path << "\n" << rooms;
  fs::remove_all(root);
}

}  // namespace
