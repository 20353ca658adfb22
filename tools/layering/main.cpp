// layering: checks every source file's #include lines against the layering table in
// DESIGN.md and names each edge the table does not allow.
//   layering SOURCE_DIR           exit 0 when every include is allowed, else 1
//   layering --edges SOURCE_DIR   also lists the edges in use, folder by folder
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/layering/layering_rules.h"

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  text = out.str();
  return true;
}

bool IsSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".c";
}

// Build trees and hidden folders hold no source of ours.
bool Skipped(const std::string& name) { return name.empty() || name[0] == '.' || name.starts_with("build"); }

}  // namespace

int main(int argc, char** argv) {
  bool list_edges = false;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--edges") list_edges = true;
    else if (root.empty() && !arg.starts_with("--")) root = arg;
    else {
      std::fprintf(stderr, "usage: layering [--edges] SOURCE_DIR\n");
      return 2;
    }
  }
  if (root.empty()) {
    std::fprintf(stderr, "usage: layering [--edges] SOURCE_DIR\n");
    return 2;
  }
  std::string design;
  if (!ReadFile(fs::path(root) / "DESIGN.md", design)) {
    std::fprintf(stderr, "layering: cannot read %s/DESIGN.md\n", root.c_str());
    return 2;
  }
  std::vector<layering::Rule> rules;
  std::string error;
  if (!layering::ParseTable(design, rules, error)) {
    std::fprintf(stderr, "layering: DESIGN.md: %s\n", error.c_str());
    return 2;
  }

  std::vector<std::string> folders;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, ec))
    if (entry.is_directory() && !Skipped(entry.path().filename().string()))
      folders.push_back(entry.path().filename().string() + "/");
  std::vector<std::string> files;
  for (const std::string& folder : folders)
    for (auto it = fs::recursive_directory_iterator(fs::path(root) / folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory() && Skipped(it->path().filename().string())) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && IsSource(it->path()))
        files.push_back(fs::relative(it->path(), root).generic_string());
    }
  std::sort(files.begin(), files.end());

  std::vector<layering::Violation> violations;
  std::map<layering::Edge, int> edges;
  for (const std::string& file : files) {
    std::string text;
    if (!ReadFile(fs::path(root) / file, text)) {
      violations.push_back({file, 0, "cannot read it"});
      continue;
    }
    layering::CheckFile(rules, folders, file, text, violations);
    for (const layering::Edge& edge : layering::EdgesOf(rules, folders, file, text)) ++edges[edge];
  }
  if (list_edges) {
    std::string from;
    for (const auto& [edge, count] : edges) {
      if (edge.from != from) std::printf("%s%s ->", from.empty() ? "" : "\n", edge.from.c_str());
      from = edge.from;
      std::printf(" %s (%d)", edge.to.c_str(), count);
    }
    if (!from.empty()) std::printf("\n");
  }
  for (const layering::Violation& v : violations) std::fprintf(stderr, "%s:%d: %s\n", v.path.c_str(), v.line, v.message.c_str());
  if (!violations.empty()) {
    std::fprintf(stderr, "layering: %zu include(s) the layering table does not allow\n", violations.size());
    return 1;
  }
  std::printf("layering: %zu files, every include allowed\n", files.size());
  return 0;
}
