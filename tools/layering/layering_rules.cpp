#include "tools/layering/layering_rules.h"

#include <algorithm>

namespace layering {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The cells of a table row "| a | b |".
std::vector<std::string_view> Cells(std::string_view line) {
  std::vector<std::string_view> cells;
  line = Trim(line);
  if (line.empty() || line.front() != '|') return cells;
  line.remove_prefix(1);
  for (size_t bar; (bar = line.find('|')) != std::string_view::npos; line.remove_prefix(bar + 1))
    cells.push_back(Trim(line.substr(0, bar)));
  return cells;
}

// The `quoted` words of a cell.
std::vector<std::string> Quoted(std::string_view cell) {
  std::vector<std::string> words;
  for (size_t open; (open = cell.find('`')) != std::string_view::npos;) {
    const size_t close = cell.find('`', open + 1);
    if (close == std::string_view::npos) break;
    words.emplace_back(cell.substr(open + 1, close - open - 1));
    cell.remove_prefix(close + 1);
  }
  return words;
}

// The folder a row's own code lives in: the row's folder, or a file's folder.
std::string_view OwnFolder(std::string_view code_in) {
  if (code_in.ends_with('/')) return code_in;
  const size_t slash = code_in.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : code_in.substr(0, slash + 1);
}

struct Include {
  int line = 0;
  bool quoted = false;  // "x" rather than <x>
  std::string target;
};

std::vector<Include> Includes(std::string_view text) {
  std::vector<Include> includes;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    line = Trim(line);
    if (!line.starts_with('#')) continue;
    line = Trim(line.substr(1));
    if (!line.starts_with("include")) continue;
    line = Trim(line.substr(7));
    if (line.empty() || (line.front() != '"' && line.front() != '<')) continue;
    const char close = line.front() == '"' ? '"' : '>';
    const size_t stop = line.find(close, 1);
    if (stop == std::string_view::npos) continue;
    includes.push_back({number, close == '"', std::string(line.substr(1, stop - 1))});
  }
  return includes;
}

const Library* LibraryOf(std::string_view header) {
  for (const Library& library : KnownLibraries())
    for (std::string_view prefix : library.header_prefixes)
      if (header.starts_with(prefix)) return &library;
  return nullptr;
}

// The folder a quoted include names ("device/", "host/terminal/"), when its top-level
// folder is one of the tree's; else empty.
std::string FolderOf(const std::vector<std::string>& folders, std::string_view header) {
  const size_t slash = header.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string top(header.substr(0, slash + 1));
  if (std::find(folders.begin(), folders.end(), top) == folders.end()) return {};
  return std::string(header.substr(0, header.rfind('/') + 1));
}

std::string Allowed(const Rule& rule) {
  std::string list;
  const auto add = [&](std::string_view item) {
    if (!list.empty()) list += ", ";
    list += item;
  };
  if (rule.every_folder) add("every folder");
  for (const std::string& folder : rule.folders) add(folder);
  if (rule.every_library) add("every library");
  for (const std::string& library : rule.libraries) add(library);
  return list.empty() ? "only its own folder" : list;
}

// A header of the including code's own folder: one that a row of that same folder governs
// (so host/main.cpp's own folder is host/, but not host/terminal/, which has a row).
bool OwnHeader(const std::vector<Rule>& rules, const Rule& rule, std::string_view header) {
  const std::string_view own = OwnFolder(rule.code_in);
  if (own.empty() || !header.starts_with(own)) return false;
  const Rule* header_rule = RuleFor(rules, header);
  return !header_rule || OwnFolder(header_rule->code_in) == own;
}

}  // namespace

const std::vector<Library>& KnownLibraries() {
  static const std::vector<Library> libraries = {
      {"SDL", {"SDL.h", "SDL_", "SDL2/"}},
      {"AdPlug", {"adplug/"}},
      {"Emscripten", {"emscripten.h", "emscripten/"}},
      {"libpng", {"png.h", "pngconf.h"}},
      {"GoogleTest", {"gtest/", "gmock/"}},
      {"Google Benchmark", {"benchmark/"}},
  };
  return libraries;
}

bool ParseTable(std::string_view markdown, std::vector<Rule>& rules, std::string& error) {
  rules.clear();
  const size_t heading = markdown.starts_with("## Layering") ? 0 : markdown.find("\n## Layering");
  if (heading == std::string_view::npos) {
    error = "no \"## Layering\" heading";
    return false;
  }
  std::string_view text = markdown.substr(heading == 0 ? 0 : heading + 1);
  text.remove_prefix(std::min(text.size(), text.find('\n')));
  bool in_table = false;
  int row = 0;
  while (!text.empty()) {
    text.remove_prefix(1);  // the line feed
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    const std::vector<std::string_view> cells = Cells(line);
    if (cells.empty()) {
      if (in_table) break;
      if (Trim(line).starts_with("#")) break;  // the next section: no table here
      continue;
    }
    in_table = true;
    if (++row <= 2) continue;  // the header and its rule
    if (cells.size() < 2) {
      error = "layering row " + std::to_string(row - 2) + " has fewer than two cells";
      return false;
    }
    const std::vector<std::string> places = Quoted(cells[0]);
    if (places.empty()) {
      error = "layering row " + std::to_string(row - 2) + " names no folder or file";
      return false;
    }
    Rule allowed;
    for (std::string& folder : Quoted(cells[1]))
      if (folder.ends_with('/')) allowed.folders.push_back(std::move(folder));
    allowed.every_folder = cells[1].find("every folder") != std::string_view::npos;
    allowed.every_library = cells[1].find("every library") != std::string_view::npos;
    for (const Library& library : KnownLibraries())
      if (cells[1].find(library.name) != std::string_view::npos) allowed.libraries.emplace_back(library.name);
    for (const std::string& place : places) {
      Rule rule = allowed;
      rule.code_in = place;
      rules.push_back(std::move(rule));
    }
  }
  if (rules.empty()) {
    error = "no layering table after \"## Layering\"";
    return false;
  }
  return true;
}

const Rule* RuleFor(const std::vector<Rule>& rules, std::string_view path) {
  const Rule* best = nullptr;
  for (const Rule& rule : rules) {
    const bool covers = rule.code_in.ends_with('/') ? path.starts_with(rule.code_in) : path == rule.code_in;
    if (covers && (!best || rule.code_in.size() > best->code_in.size())) best = &rule;
  }
  return best;
}

void CheckFile(const std::vector<Rule>& rules, const std::vector<std::string>& folders, std::string_view path,
               std::string_view text, std::vector<Violation>& violations) {
  const Rule* rule = RuleFor(rules, path);
  if (!rule) {
    violations.push_back({std::string(path), 0, "no row of DESIGN.md's layering table covers this file"});
    return;
  }
  for (const Include& include : Includes(text)) {
    std::string to;
    bool allowed = false;
    if (include.quoted) {
      to = FolderOf(folders, include.target);
      if (to.empty() || OwnHeader(rules, *rule, include.target)) continue;
      allowed = rule->every_folder ||
                std::any_of(rule->folders.begin(), rule->folders.end(),
                            [&](const std::string& folder) { return include.target.starts_with(folder); });
    } else {
      const Library* library = LibraryOf(include.target);
      if (!library) continue;  // the standard library and the system's own headers
      to = library->name;
      allowed = rule->every_library ||
                std::find(rule->libraries.begin(), rule->libraries.end(), library->name) != rule->libraries.end();
    }
    if (allowed) continue;
    violations.push_back({std::string(path), include.line,
                          rule->code_in + " may not include " + to + " (" + include.target +
                              "); DESIGN.md's layering allows " + Allowed(*rule)});
  }
}

std::vector<Edge> EdgesOf(const std::vector<Rule>& rules, const std::vector<std::string>& folders,
                          std::string_view path, std::string_view text) {
  std::vector<Edge> edges;
  const Rule* rule = RuleFor(rules, path);
  if (!rule) return edges;
  for (const Include& include : Includes(text)) {
    std::string to;
    if (include.quoted && !OwnHeader(rules, *rule, include.target)) to = FolderOf(folders, include.target);
    else if (!include.quoted)
      if (const Library* library = LibraryOf(include.target)) to = library->name;
    if (!to.empty()) edges.push_back({rule->code_in, to});
  }
  return edges;
}

}  // namespace layering
