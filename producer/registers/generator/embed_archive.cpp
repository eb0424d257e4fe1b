// Zips the description document into an archive with one deflated member
// and writes the archive as a C++ array (and as a file beside it).
//   qz_device_archive <document> <member name> <output .cpp> <output .zip>
// The member's time stamp is fixed, so the same document always gives the
// same archive.
#include "output_file.h"

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::runtime_error zipFailure(const char* what, zip_error_t* error)
{
  std::runtime_error e(std::string(what) + ": " + zip_error_strerror(error));
  zip_error_fini(error);
  return e;
}

std::string zipDocument(const std::string& document, const std::string& member)
{
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!archive)
    throw zipFailure("archive buffer", &error);
  zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
  if (!zip) {
    zip_source_free(archive);
    throw zipFailure("archive", &error);
  }
  zip_source_keep(archive); // read back after zip_close
  zip_source_t* data = zip_source_buffer(zip, document.data(), document.size(), 0);
  const zip_int64_t index = data ? zip_file_add(zip, member.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0) {
    if (data)
      zip_source_free(data);
    zip_discard(zip);
    zip_source_free(archive);
    throw std::runtime_error("cannot add the member");
  }
  std::tm stamp{};
  stamp.tm_year = 2024 - 1900;
  stamp.tm_mon = 0;
  stamp.tm_mday = 1;
  stamp.tm_hour = 12;
  if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0 ||
      zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), timegm(&stamp), 0) != 0 || zip_close(zip) != 0) {
    zip_discard(zip);
    zip_source_free(archive);
    throw std::runtime_error("cannot write the archive");
  }
  std::string bytes;
  if (zip_source_open(archive) == 0) {
    zip_source_seek(archive, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(archive);
    zip_source_seek(archive, 0, SEEK_SET);
    if (size > 0) {
      bytes.resize(static_cast<size_t>(size));
      if (zip_source_read(archive, &bytes[0], static_cast<zip_uint64_t>(size)) != size)
        bytes.clear();
    }
    zip_source_close(archive);
  }
  zip_source_free(archive);
  if (bytes.empty())
    throw std::runtime_error("cannot read the archive back");
  return bytes;
}

std::string asSource(const std::string& bytes)
{
  std::ostringstream out;
  out << "// Generated from the device's description document; do not edit.\n"
         "#include <registers/device_archive.h>\n\n"
         "namespace GenTLCore {\nnamespace qz_depth_engine {\n\n"
         "alignas(8) const uint8_t kDeviceArchive[] = {"
      << qzgen::byteList(bytes) << "\n};\nconst uint32_t kDeviceArchiveSize = " << bytes.size()
      << "u;\n\n} // namespace qz_depth_engine\n} // namespace GenTLCore\n";
  return out.str();
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 5) {
    std::cerr << "usage: " << argv[0] << " <document> <member name> <output .cpp> <output .zip>\n";
    return 2;
  }
  try {
    const std::string archive = zipDocument(qzgen::readFile(argv[1]), argv[2]);
    if (archive.size() > UINT32_MAX)
      throw std::runtime_error("archive too large");
    qzgen::writeIfChanged(argv[4], archive);
    qzgen::writeIfChanged(argv[3], asSource(archive));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
