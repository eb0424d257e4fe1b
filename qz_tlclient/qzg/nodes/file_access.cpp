/*
 * Copies whole files between a device and a std::string through GenApi's file protocol adapter,
 * attached to the caller's node map. Both directions open the file, hand it to a guard object that
 * closes it, and then move blocks at an offset that grows by what was really transferred. When
 * reading, the FileSize feature decides when the loop ends and whether the result counts as
 * complete. Failures detected here go through one helper that throws or returns the fallback.
 */
#include "file_access.h"

#include "features.h"

#include <GenApi/FileProtocolAdapter.h>
#include <GenApi/NodeMapRef.h>

#include <algorithm>
#include <stdexcept>

namespace qzg {
namespace {

constexpr int64_t kBlock = 512;

// Closes an opened device file however the transfer ends.
class OpenedFile
{
public:
  // Keeps a reference and the bare name pointer, so the adapter and the name must both outlive
  // this object.
  OpenedFile(GenApi::FileProtocolAdapter& adapter, const char* name) : m_adapter(adapter), m_name(name) {}
  ~OpenedFile()
  {
    // Destructors are noexcept by default, so an exception escaping from closeFile would end the
    // program.
    try {
      m_adapter.closeFile(m_name);
    } catch (...) {
      // The transfer's own result or exception is what the caller hears of.
    }
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

private:
  GenApi::FileProtocolAdapter& m_adapter;
  const char* m_name;
};

template <class R>
R fail(bool exception, const std::string& message, R fallback)
{
  if (exception)
    throw std::invalid_argument(message);
  return fallback;
}

GenApi::INodeMap* nodeMapOf(const std::shared_ptr<GenApi::CNodeMapRef>& nodemap)
{
  return nodemap && nodemap->_IsValid() ? nodemap->_Ptr() : nullptr;
}

} // namespace

std::string loadFile(const std::shared_ptr<GenApi::CNodeMapRef>& nodemap, const char* name, bool exception)
{
  const std::string file = name ? name : "";
  GenApi::FileProtocolAdapter adapter;
  adapter.attach(nodeMapOf(nodemap));
  if (!name || !adapter.openFile(name, std::ios_base::in))
    return fail(exception, "Cannot open file for reading: " + file, std::string());
  // Declared after the adapter and therefore destroyed before it, so each return or exception
  // below closes the file while the adapter still exists.
  OpenedFile opened(adapter, name);

  // Without a size the file is read until the device stops delivering.
  bool sizeKnown = true;
  uint64_t size = 0;
  try {
    // The exception flag is true so that a missing FileSize lands in the catch block; a default of
    // 0 would look like an empty file. A negative size turns into a huge unsigned one and fails
    // the limit check.
    size = static_cast<uint64_t>(getInteger(nodemap, "FileSize", nullptr, nullptr, true));
  } catch (const std::exception&) {
    sizeKnown = false;
    size = UINT64_MAX;
  }
  if (sizeKnown && size > kMaxDeviceFileSize)
    return fail(exception, "File too large: " + file + " (" + std::to_string(size) + " bytes)", std::string());

  std::string content;
  char block[kBlock] = {};
  uint64_t remaining = size;
  while (remaining != 0) {
    if (content.size() >= kMaxDeviceFileSize)
      return fail(exception, "File too large: " + file + " (more than " + std::to_string(kMaxDeviceFileSize) + " bytes)",
                  std::string());
    // A file of 1000 bytes is asked for as 512 and then 488. After a short read the next request
    // continues at the number of bytes collected so far.
    const int64_t asked = static_cast<int64_t>(std::min<uint64_t>(remaining, kBlock));
    int64_t got = adapter.read(block, static_cast<int64_t>(content.size()), asked, name);
    if (got <= 0) {
      // The device may tell in its result how much it could read after all;
      // never more than the block holds.
      const int64_t result = getInteger(nodemap, "FileOperationResult");
      if (result <= 0)
        break;
      got = adapter.read(block, static_cast<int64_t>(content.size()), std::min<int64_t>(result, asked), name);
      if (got <= 0)
        break;
    }
    // Capping at the request keeps the append inside the block and `remaining` from wrapping below
    // zero.
    got = std::min(got, asked);
    content.append(block, static_cast<size_t>(got));
    remaining -= static_cast<uint64_t>(got);
  }
  // With an unknown size there is nothing to compare, and what arrived before the device stopped
  // is the result.
  if (sizeKnown && content.size() != size)
    return fail(exception,
                "Cannot read file completely: " + file + " (" + std::to_string(content.size()) + " of " +
                  std::to_string(size) + " bytes)",
                std::string());
  return content;
}

bool saveFile(const std::shared_ptr<GenApi::CNodeMapRef>& nodemap, const char* name, const std::string& data,
              bool exception)
{
  const std::string file = name ? name : "";
  GenApi::FileProtocolAdapter adapter;
  adapter.attach(nodeMapOf(nodemap));
  if (!name || !adapter.openFile(name, std::ios_base::out))
    return fail(exception, "Cannot open file for writing: " + file, false);
  size_t offset = 0;
  {
    // The inner scope closes the file before the outcome is judged.
    OpenedFile opened(adapter, name);
    for (;;) {
      // Once everything is taken the length is 0, which caps `written` at 0 and ends the loop.
      // Empty data therefore makes one write call of length 0 and succeeds.
      const int64_t length = static_cast<int64_t>(std::min<size_t>(data.size() - offset, kBlock));
      int64_t written = adapter.write(data.data() + offset, static_cast<int64_t>(offset), length, name);
      // A device claiming more than it was given wrote what it was given at most.
      written = std::min(written, length);
      if (written <= 0)
        break;
      offset += static_cast<size_t>(written);
    }
  }
  if (offset == data.size())
    return true;
  return fail(exception,
              "Error: Can only write " + std::to_string(offset) + " of " + std::to_string(data.size()) + " bytes",
              false);
}

} // namespace qzg
