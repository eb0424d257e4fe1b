/*
 * Builds the archive in a growable libzip buffer and copies the finished bytes out; a libzip
 * failure after the buffer exists leads to the throw at the end, so the cleanup runs first.
 */
#include "zip_archive.h"

#include <zip.h>

#include <cstdio>
#include <stdexcept>

namespace simcam {

std::string ZipOne(const std::string& entryName, const std::string& content)
{
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target)
    throw std::runtime_error("simcam: cannot create a zip buffer");
  // zip_close and zip_discard release the archive's hold on the buffer; this second reference
  // keeps it readable afterwards.
  zip_source_keep(target);
  std::string archive;
  zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  bool ok = zip != nullptr;
  if (ok) {
    // libzip takes no copy and reads the bytes in zip_close, so content must stay unchanged until
    // then.
    zip_source_t* entry = zip_source_buffer(zip, content.data(), content.size(), 0);
    const zip_int64_t index = entry ? zip_file_add(zip, entryName.c_str(), entry, ZIP_FL_OVERWRITE) : -1;
    // A failed add leaves entry with the caller; after a successful one the archive frees it.
    if (index < 0) {
      zip_source_free(entry);
      zip_discard(zip);
      ok = false;
    } else {
      zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
      if (zip_close(zip) != 0) {
        zip_discard(zip);
        ok = false;
      }
    }
  }
  if (ok && zip_source_open(target) == 0) {
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    if (size > 0) {
      archive.resize(static_cast<size_t>(size));
      ok = zip_source_read(target, &archive[0], static_cast<zip_uint64_t>(size)) == size;
    }
    zip_source_close(target);
  } else {
    ok = false;
  }
  zip_source_free(target);
  zip_error_fini(&error);
  if (!ok || archive.empty())
    throw std::runtime_error("simcam: cannot zip " + entryName);
  return archive;
}

} // namespace simcam
