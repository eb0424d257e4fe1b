// The module documents are served exactly as their .xml files beside the
// modules hold them.
#include <module_xml.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace GenTLCore::qz_depth_engine;

// Compares the documents built into the producer with the files in the source directory, which are
// read in binary mode so that line ends count too.
std::string sourceFile(const std::string& name)
{
  std::ifstream in(std::string(QZ_MODULE_DOCUMENT_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ModuleXml, DocumentsAreTheirFilesByteForByte)
{
  const struct
  {
    const char* file;
    const std::string& (*document)();
  } cases[] = {
      {"system_module.xml", &systemXml},
      {"interface_module.xml", &interfaceXml},
      {"local_device_module.xml", &deviceXml},
      {"data_stream_module.xml", &streamXml},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = sourceFile(c.file);
    // A file that cannot be opened reads as an empty string, so this stops the test before a
    // missing file could match an empty document.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(c.document(), file);
  }
}

} // namespace
