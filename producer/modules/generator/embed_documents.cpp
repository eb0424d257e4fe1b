// Writes text files as C++ byte arrays, each with its size, for the program
// to serve them unchanged.
//   qz_embed_documents <output .cpp> <header> <name>=<file> ...
// The source includes <header>, which declares for every name
//   extern const uint8_t <name>[];  extern const size_t <name>Size;
#include "output_file.h"

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
  if (argc < 4) {
    std::cerr << "usage: " << argv[0] << " <output .cpp> <header> <name>=<file> ...\n";
    return 2;
  }
  try {
    std::ostringstream out;
    out << "// Generated from the module description documents; do not edit.\n"
           "#include \""
        << argv[2] << "\"\n\nnamespace GenTLCore {\nnamespace qz_depth_engine {\n";
    for (int i = 3; i < argc; ++i) {
      const std::string entry = argv[i];
      const size_t equals = entry.find('=');
      if (equals == 0 || equals == std::string::npos)
        throw std::runtime_error(entry + ": expected <name>=<file>");
      const std::string name = entry.substr(0, equals);
      const std::string bytes = qzgen::readFile(entry.substr(equals + 1));
      if (bytes.empty())
        throw std::runtime_error(entry.substr(equals + 1) + ": is empty");
      out << "\nconst uint8_t " << name << "[] = {" << qzgen::byteList(bytes) << "\n};\nconst size_t " << name
          << "Size = " << bytes.size() << "u;\n";
    }
    out << "\n} // namespace qz_depth_engine\n} // namespace GenTLCore\n";
    qzgen::writeIfChanged(argv[1], out.str());
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
