// The folder edges the code may have: DESIGN.md's layering table, and the check of a
// source file's #include lines against it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace layering {

// One row of the table: code in a folder (or one file, or a sub-folder) may include its
// own folder's headers and those of the folders and libraries named.
struct Rule {
  std::string code_in;                // "form/", "host/main.cpp", "tools/hscc/"
  std::vector<std::string> folders;   // "device/", ...
  std::vector<std::string> libraries; // "SDL", "AdPlug", ...
  bool every_folder = false;
  bool every_library = false;
};

// The libraries the table can name, each by the headers that show it is used.
struct Library {
  std::string_view name;
  std::vector<std::string_view> header_prefixes;
};
const std::vector<Library>& KnownLibraries();

// Reads the first table after the heading "## Layering" of a markdown text. False with a
// message when there is none or a row names no place.
bool ParseTable(std::string_view markdown, std::vector<Rule>& rules, std::string& error);

// The row that governs a file (the longest code_in the path starts with), or null.
const Rule* RuleFor(const std::vector<Rule>& rules, std::string_view path);

// One include the table does not allow, or a file no row covers (line 0).
struct Violation {
  std::string path;
  int line = 0;
  std::string message;
};

// Checks one source file (path relative to the source root, with '/'). Appends what the
// table does not allow. folders are the top-level folders of the source tree: a quoted
// include naming one of them is an edge to that folder.
void CheckFile(const std::vector<Rule>& rules, const std::vector<std::string>& folders, std::string_view path,
               std::string_view text, std::vector<Violation>& violations);

// An edge in use: code under a row (from, the row's code_in) includes headers of to (a
// top-level folder, or a library's name).
struct Edge {
  std::string from, to;
  bool operator<(const Edge& other) const { return from != other.from ? from < other.from : to < other.to; }
};
// The edges a file's includes make, its own folder left out; none for a file no row covers.
std::vector<Edge> EdgesOf(const std::vector<Rule>& rules, const std::vector<std::string>& folders,
                          std::string_view path, std::string_view text);

}  // namespace layering
