// Reading the device table: sections of "|"-tables in a text file.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qzgen {

// A failure with the place in the table it refers to.
struct TableError : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

struct Row
{
  int line = 0;
  std::map<std::string, std::string> cells;
  // The cell of a column (empty when blank); a column the section lacks is an error.
  const std::string& at(const std::string& column) const;
  [[noreturn]] void fail(const std::string& text) const;
  std::string file;
};

struct Section
{
  std::string name;
  std::vector<std::string> columns;
  std::vector<Row> rows;
};

struct Table
{
  std::string file;
  std::vector<Section> sections;
  // The section of that name; missing is an error.
  const Section& section(const std::string& name) const;
  bool has(const std::string& name) const;
};

Table readTable(const std::string& path);

// Helpers for cells.
std::string trim(const std::string& text);
std::vector<std::string> split(const std::string& text, char separator);
// "key=value" and bare "flag" words separated by blanks.
std::map<std::string, std::string> parseOptions(const std::string& text);

} // namespace qzgen
