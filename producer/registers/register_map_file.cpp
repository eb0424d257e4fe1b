/*
 * Carries out file operations on an in-memory buffer when a consumer writes the execute register.
 * attach() hooks onFileOperationExecute() to that register; the callback reads the selector and
 * operation registers and hands over to the matching handler. The handlers move bytes between the
 * content and the buffer registers and report through the result, size and status registers,
 * written silently so that they start no callbacks. The content keeps its full size throughout,
 * and a separate length says how much of it is valid. Where both locks are needed, the map's is
 * taken before the file's.
 */
#include "register_map_file.h"

#include "register_map.h"

#include <gentlcore/os/log.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {
namespace {

// Offsets of the file access registers from the base address.
constexpr uint32_t kSelector = 0;
constexpr uint32_t kOperationSelector = 4;
constexpr uint32_t kOpenMode = 8;
constexpr uint32_t kExecute = 12;
constexpr uint32_t kStatus = 16;
constexpr uint32_t kResult = 20;
constexpr uint32_t kSize = 24;
constexpr uint32_t kOffset = 28;
constexpr uint32_t kLength = 32;
constexpr uint32_t kBuffer = 36;
// One read or write moves at most this many bytes, so filling a 4096-byte file takes eight
// operations with rising offsets.
constexpr uint32_t kBufferSize = 512;

const char kTag[] = "File";

} // namespace

RegisterMapFile::RegisterMapFile() = default;

RegisterMapFile::~RegisterMapFile()
{
  if (m_map)
    m_map->removeCallbacks(this);
}

void RegisterMapFile::attach(RegisterMap* map, uint32_t base, uint32_t selector, uint32_t maxSize)
{
  RegisterMap* previous = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The old map is only remembered here; its callback is removed once the file's lock is
    // released.
    previous = m_map;
    m_map = map;
    m_base = base;
    m_selector = selector;
    m_length = 0;
    // Sizes and zeroes the content in one step. Validators added before stay in the list.
    m_content.assign(maxSize, 0);
  }
  // The map's lock is never taken while holding the file's.
  if (previous)
    previous->removeCallbacks(this);
  // A null map only detaches. The last argument marks the callback as this object's, which is what
  // removeCallbacks(this) goes by.
  if (map)
    map->addCallback(base + kExecute, [this](RegisterMap* m, unsigned a) { onFileOperationExecute(m, a); }, this);
}

void RegisterMapFile::addValidator(const FileValidator& validator)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_validators.push_back(validator);
}

void RegisterMapFile::clearValidators()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_validators.clear();
}

uint32_t RegisterMapFile::getFileSelector() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_selector;
}

uint32_t RegisterMapFile::getMaxSize() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return static_cast<uint32_t>(m_content.size());
}

std::string RegisterMapFile::getContent() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // The length is passed explicitly, so zero bytes inside the content survive and the unused tail
  // is left out.
  return std::string(reinterpret_cast<const char*>(m_content.data()), m_length);
}

void RegisterMapFile::setContent(const std::string& text, bool silent)
{
  // The validators may write registers, so the map's lock comes first, as
  // for every file operation that a register write starts; taking only the
  // file's lock here would let a validator and a concurrent port write wait
  // for each other for ever.
  std::unique_lock<std::recursive_mutex> mapLock;
  if (!silent && m_map)
    mapLock = std::unique_lock<std::recursive_mutex>(m_map->m_mutex);
  // The mutex is recursive because validators run with it held and call getContent() or a silent
  // setContent() on the same thread.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const size_t n = std::min(text.size(), m_content.size());
  std::memcpy(m_content.data(), text.data(), n);
  // Clears what a longer earlier content left behind the new text.
  std::fill(m_content.begin() + static_cast<std::ptrdiff_t>(n), m_content.end(), 0);
  m_length = static_cast<uint32_t>(n);
  if (!silent)
    validate();
}

uint32_t RegisterMapFile::reg(uint32_t offset) const { return m_map->getUInt32(m_base + offset); }

void RegisterMapFile::setReg(uint32_t offset, uint32_t value) { m_map->setUInt32(m_base + offset, value, true); }

bool RegisterMapFile::validate()
{
  const std::vector<FileValidator> validators = m_validators; // a validator may change the list
  bool accepted = true;
  for (const FileValidator& validator : validators) {
    try {
      // Each result replaces the one before: a refusal followed by an acceptance counts as
      // accepted.
      accepted = validator(this);
    } catch (const std::exception& e) {
      if (IsLogLevel(LOG_LEVEL_ERROR))
        QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Validation of file content failed: " << e.what());
      accepted = false;
    }
  }
  return accepted;
}

void RegisterMapFile::onFileOperationExecute(RegisterMap*, unsigned)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // attach() clears the pointer before it removes the callback, so a late call can still arrive
  // here.
  if (!m_map)
    return;
  // Reset silently, so that this callback does not run again and a consumer
  // polling the command finds it done at once.
  setReg(kExecute, 0);
  // The operation is meant for another file; result and status stay untouched.
  if (reg(kSelector) != m_selector)
    return;
  switch (reg(kOperationSelector)) {
  case kOpen: open(); break;
  case kClose: close(); break;
  case kRead: read(); break;
  case kWrite: write(); break;
  case kDelete: remove(); break;
  // An unknown operation leaves the status of the previous one in place.
  default: break;
  }
}

void RegisterMapFile::open()
{
  const uint32_t mode = reg(kOpenMode);
  const bool wasWriting = m_openForWriting;
  m_openForReading = mode == kModeRead || mode == kModeReadWrite;
  m_openForWriting = mode == kModeWrite || mode == kModeReadWrite;
  // Reopening without write access ends the writing as a close would, so the validators get to see
  // the content. Their verdict does not reach the status here.
  if (wasWriting && !m_openForWriting) {
    QZ_TL_LOG(kTag, LOG_LEVEL_WARN, "Opening file for reading that was open for writing before.");
    validate();
  }
  if (m_openForWriting) {
    // Opening for writing, read-write included, empties the file by its length alone. The size
    // register then tells the writer the capacity, whereas a reader gets the current length.
    m_length = 0;
    setReg(kSize, static_cast<uint32_t>(m_content.size()));
  } else if (m_openForReading) {
    setReg(kSize, m_length);
  }
  setReg(kStatus, kSuccess);
}

void RegisterMapFile::close()
{
  if (!m_openForReading && !m_openForWriting) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Close without open");
    setReg(kStatus, kFailure);
    return;
  }
  uint32_t status = kSuccess;
  if (m_openForWriting) {
    if (validate()) {
      QZ_TL_LOG(kTag, LOG_LEVEL_INFO, "File with " << m_length << " bytes successfully written.");
    } else {
      QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Content of file is invalid");
      status = kInvalid;
    }
  }
  // A refused file is closed as well; the consumer has to open it again to send new content.
  m_openForReading = false;
  m_openForWriting = false;
  // Read after validation, because a validator may have replaced the content and changed its
  // length.
  setReg(kSize, m_length);
  setReg(kStatus, status);
}

void RegisterMapFile::read()
{
  if (!m_openForReading) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Trying to read from file that has not been opened for reading");
    setReg(kResult, 0);
    setReg(kStatus, kFailure);
    return;
  }
  const uint32_t offset = reg(kOffset);
  const uint32_t requested = reg(kLength);
  // An offset equal to the length passes and gives 0 bytes with success, the normal end of file. A
  // larger one must stop here, or the unsigned subtraction below would wrap around.
  if (offset > m_length) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Invalid request to read beyond end of file");
    setReg(kResult, 0);
    setReg(kStatus, kFailure);
    return;
  }
  // With a length of 700, an offset of 512 and 512 bytes requested, n is 188.
  const uint32_t n = std::min({m_length - offset, kBufferSize, requested});
  m_map->setBytes(m_base + kBuffer, m_content.data() + offset, n, true);
  setReg(kResult, n);
  setReg(kStatus, kSuccess);
}

void RegisterMapFile::write()
{
  if (!m_openForWriting) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Trying to write to file that has not been opened for writing");
    setReg(kStatus, kFailure);
    return;
  }
  const uint32_t offset = reg(kOffset);
  const uint32_t n = std::min(reg(kLength), kBufferSize);
  // Added in 64 bits, so that an offset near the top of the 32-bit range cannot wrap into a valid
  // one. A write that does not fit is refused whole.
  if (uint64_t{offset} + n > m_content.size()) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Invalid request to write beyond maximum file size");
    setReg(kResult, 0);
    setReg(kStatus, kFailure);
    return;
  }
  m_map->getBytes(m_base + kBuffer, m_content.data() + offset, n);
  // The file ends where the latest write ends: 512 bytes at 0, then 100 at 512, make 612.
  m_length = offset + n;
  setReg(kResult, n);
  setReg(kStatus, kSuccess);
}

void RegisterMapFile::remove()
{
  // Needs no open file. The validators see an empty content and can refuse the deletion.
  m_length = 0;
  if (validate()) {
    QZ_TL_LOG(kTag, LOG_LEVEL_INFO, "File successfully deleted");
    setReg(kStatus, kSuccess);
  } else {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, "Error when deleting file");
    setReg(kStatus, kInvalid);
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
