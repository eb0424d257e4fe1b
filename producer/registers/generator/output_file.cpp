/*
 * Reads and writes whole files in binary mode, so that contents compare byte for byte, and turns
 * bytes into decimal array elements.
 */
#include "output_file.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qzgen {

std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(path + ": cannot be read");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeIfChanged(const std::string& path, const std::string& content)
{
  {
    // The block closes this stream before the same path is opened for writing.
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
  // Closing flushes the buffer, so a late write error still shows in the test below.
  out.close();
  if (!out)
    throw std::runtime_error(path + ": cannot be written");
}

std::string byteList(const std::string& bytes)
{
  std::ostringstream out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0)
      out << "\n ";
    // Without the casts a char would print as a character; byte 0xFF becomes 255.
    out << ' ' << static_cast<unsigned>(static_cast<uint8_t>(bytes[i])) << ',';
  }
  return out.str();
}

} // namespace qzgen
