/*
 * Turns a text file into sections of rows whose cells are found by column name. readTable goes
 * through the file line by line: a "## " heading opens a section, the first table line after it
 * names the columns, and each further one becomes a row. Rows keep file and line number, so that
 * code reading a cell later can still report its place through Row::fail. Lines that do not start
 * with a bar, and tables before the first heading, are ignored.
 */
#include "table.h"

#include <fstream>
#include <sstream>

namespace qzgen {

std::string trim(const std::string& text)
{
  // The carriage return is among the blanks, so lines with Windows endings give the same cells.
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos)
    return std::string();
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

std::vector<std::string> split(const std::string& text, char separator)
{
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  // An empty text gives no parts and a trailing separator adds none, but "a,,b" gives an empty
  // part in the middle.
  while (std::getline(in, part, separator))
    parts.push_back(trim(part));
  return parts;
}

std::map<std::string, std::string> parseOptions(const std::string& text)
{
  std::map<std::string, std::string> options;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    // Only the first = separates, so "a=b=c" gives the key a with the value b=c. When a key is
    // repeated, the last word wins.
    const size_t eq = word.find('=');
    if (eq == std::string::npos)
      options[word] = std::string();
    else
      options[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return options;
}

const std::string& Row::at(const std::string& column) const
{
  auto it = cells.find(column);
  if (it == cells.end())
    fail("no column \"" + column + "\"");
  return it->second;
}

void Row::fail(const std::string& text) const
{
  throw TableError(file + ":" + std::to_string(line) + ": " + text);
}

const Section& Table::section(const std::string& name) const
{
  for (const Section& s : sections)
    if (s.name == name)
      return s;
  throw TableError(file + ": no section \"" + name + "\"");
}

bool Table::has(const std::string& name) const
{
  for (const Section& s : sections)
    if (s.name == name)
      return true;
  return false;
}

namespace {

// The cells of "| a | b |  | c |": split at " | " only.
std::vector<std::string> cellsOf(const std::string& line)
{
  std::string inner = trim(line);
  // Drops the leading bar, which readTable has made sure of, and the closing bar if there is one.
  inner = inner.substr(1, inner.size() >= 2 && inner.back() == '|' ? inner.size() - 2 : inner.size() - 1);
  // The added blanks let a bar at either edge match " | " too, so an empty first or last cell is
  // not lost.
  inner = " " + inner + " ";
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t bar = inner.find(" | ", start);
    if (bar == std::string::npos) {
      cells.push_back(trim(inner.substr(start)));
      return cells;
    }
    cells.push_back(trim(inner.substr(start, bar - start)));
    // In "| a | | c |" this blank is also the one before the next bar, which makes the middle cell
    // empty instead of skipping it.
    start = bar + 2; // keep the blank after the bar as the start of the next cell
  }
}

} // namespace

Table readTable(const std::string& path)
{
  std::ifstream in(path);
  if (!in)
    throw TableError(path + ": cannot be read");
  Table table;
  table.file = path;
  std::string line;
  int number = 0;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    ++number;
    if (line.compare(0, 3, "## ") == 0) {
      table.sections.push_back(Section{trim(line.substr(3)), {}, {}});
      // The pointer is valid only until sections grows again, so it is renewed right after every
      // push_back.
      current = &table.sections.back();
      continue;
    }
    const std::string text = trim(line);
    if (text.empty() || text[0] != '|' || !current)
      continue;
    // The rule below the column names is recognised only without a blank after the bar; "| --- |"
    // would count as a row.
    if (text.compare(0, 4, "|---") == 0)
      continue;
    std::vector<std::string> cells = cellsOf(text);
    if (current->columns.empty()) {
      current->columns = cells;
      continue;
    }
    // Has to precede the loop below, which indexes the columns by cell number.
    if (cells.size() != current->columns.size())
      throw TableError(path + ":" + std::to_string(number) + ": " + std::to_string(cells.size()) +
                       " cells where section \"" + current->name + "\" has " +
                       std::to_string(current->columns.size()) + " columns");
    Row row;
    row.file = path;
    row.line = number;
    for (size_t i = 0; i < cells.size(); ++i)
      row.cells[current->columns[i]] = cells[i];
    current->rows.push_back(std::move(row));
  }
  return table;
}

} // namespace qzgen
