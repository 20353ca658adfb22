// Every row of a program's option table has an entry under OPTIONS in its manual page (a
// .TP whose tag line starts with the option and names its value), and every option such
// an entry names is a row of the table. Each one missing is named, and where.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/option_table.h"
#include "kovread/command_line.h"

namespace {

struct TableOption {
  std::string name;
  std::string value_name;  // empty: it takes none
};

struct PageEntry {
  std::string option;
  std::string tag;  // the tag line, its \- written -
  int line;
};

// The options each .TP tag line names in the page's OPTIONS section.
std::vector<PageEntry> PageEntries(std::istream& page) {
  static const std::regex option(R"(\\-(\\-)?[A-Za-z][A-Za-z0-9\\-]*)");
  static const std::regex escaped_dash(R"(\\-)");
  std::vector<PageEntry> entries;
  bool in_options = false, tag_next = false;
  std::string text;
  for (int line = 1; std::getline(page, text); ++line) {
    if (text.starts_with(".SH")) {
      in_options = text == ".SH OPTIONS" || text == ".SH \"OPTIONS\"";
      tag_next = false;
    } else if (in_options && tag_next) {
      const std::string tag = std::regex_replace(text, escaped_dash, "-");
      for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        entries.push_back({std::regex_replace(it->str(), escaped_dash, "-"), tag, line});
      tag_next = false;
    } else if (in_options && text.starts_with(".TP")) {
      tag_next = true;
    }
  }
  return entries;
}

std::string Escaped(const std::string& text) { return std::regex_replace(text, std::regex("-"), "\\-"); }

// What the table and the page do not agree on, a sentence each.
std::vector<std::string> Differences(const std::vector<TableOption>& table, const std::string& table_place,
                                     std::istream& page, const std::string& page_name) {
  const std::vector<PageEntry> entries = PageEntries(page);
  std::vector<std::string> differences;
  for (const TableOption& row : table) {
    bool described = false;
    for (const PageEntry& entry : entries) {
      if (entry.option != row.name) continue;
      described = true;
      const std::regex value_word("(^|[^A-Za-z])" + row.value_name + "([^A-Za-z]|$)");
      if (!row.value_name.empty() && !std::regex_search(entry.tag, value_word))
        differences.push_back(page_name + ":" + std::to_string(entry.line) + ": the entry for " + row.name +
                              " does not name its value " + row.value_name + ", as " + table_place + " does");
    }
    const std::string tag = row.value_name.empty() ? ".B " + Escaped(row.name)
                                                   : ".BI " + Escaped(row.name) + " \" " + row.value_name + "\"";
    if (!described)
      differences.push_back(row.name + " is a row of " + table_place + ", but " + page_name +
                            " has no entry for it under OPTIONS (add a .TP entry whose tag is " + tag + ")");
  }
  for (const PageEntry& entry : entries) {
    bool in_table = false;
    for (const TableOption& row : table) in_table = in_table || row.name == entry.option;
    if (!in_table)
      differences.push_back(page_name + ":" + std::to_string(entry.line) + " describes " + entry.option +
                            " under OPTIONS, but " + table_place + " has no row for it");
  }
  return differences;
}

// A table's names: each option with its value (kovread's take none), and its short name.
template <typename Row>
std::vector<TableOption> Names(std::span<const Row> rows) {
  std::vector<TableOption> names;
  for (const Row& row : rows) {
    std::string value_name;
    if constexpr (requires { row.value_name; }) value_name = row.value_name;
    names.push_back({std::string(row.name), value_name});
    if (!row.alias.empty()) names.push_back({std::string(row.alias), ""});
  }
  return names;
}

std::vector<std::string> PageDifferences(const std::vector<TableOption>& table, const std::string& table_place,
                                         const std::string& page_name) {
  std::ifstream page(std::string(KOV_MAN_SOURCES) + "/" + page_name);
  EXPECT_TRUE(page) << "cannot read " << page_name;
  return Differences(table, table_place, page, "packaging/man/" + page_name);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ManPageOptions, KovapplyPageDescribesTheHostOptionTable) {
  const auto table = Names(host::OptionTable());
  const auto differences = PageDifferences(table, "host/core/option_table.cpp", "kovapply.6.in");
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

TEST(ManPageOptions, KovreadPageDescribesItsOptionTable) {
  const auto table = Names(kovread::OptionTable());
  const auto differences = PageDifferences(table, "kovread/command_line.cpp", "kovread.1.in");
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

// Entries outside OPTIONS do not count; a row with no entry, an entry without the row's
// value and an entry with no row are each named, the page's with its line.
TEST(ManPageOptions, WhatDiffersIsNamedWithItsPlace) {
  std::istringstream page(
      ".SH DESCRIPTION\n"
      ".TP\n"
      ".B \\-\\-gone\n"
      ".SH OPTIONS\n"
      ".TP\n"
      ".BI \\-\\-keys \" SCRIPT\"\n"
      "The script.\n"
      ".TP\n"
      ".B \\-\\-door\n"
      "A door.\n"
      ".TP\n"
      ".BR \\-x \", \" \\-\\-extra\n"
      ".SH EXIT STATUS\n"
      ".TP\n"
      ".B \\-\\-later\n");
  const std::vector<TableOption> table = {{"--keys", "SCRIPT"}, {"--door", "FILE"}, {"--gone", ""}, {"-x", ""}};
  EXPECT_EQ(Differences(table, "the table", page, "page"),
            (std::vector<std::string>{
                "page:9: the entry for --door does not name its value FILE, as the table does",
                "--gone is a row of the table, but page has no entry for it under OPTIONS (add a .TP entry whose tag "
                "is .B \\-\\-gone)",
                "page:12 describes --extra under OPTIONS, but the table has no row for it",
            }));
}

}  // namespace
