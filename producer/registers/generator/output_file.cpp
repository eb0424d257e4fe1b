#include "output_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qzgen {

void writeIfChanged(const std::string& path, const std::string& content)
{
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::stringstream old;
      old << in.rdbuf();
      if (old.str() == content)
        return;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out)
    throw std::runtime_error(path + ": cannot be written");
}

} // namespace qzgen
