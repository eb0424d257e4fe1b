// One file of the virtual device behind the GenICam file access registers
// (FileSelector ... FileAccessBuffer at base address B, B + 4, ..., B + 36).
// The file lives in memory with a fixed maximum size. Writing the execute
// register runs the selected operation; closing a file that was written, and
// deleting it, hand the content to the validators, which accept or refuse it.
// No operation throws to the consumer: failures are reported through
// FileOperationStatus and a log line (tag "File").
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class RegisterMap;
class RegisterMapFile;

// Accepts (true) or refuses the file's content; may replace it with a silent setContent.
using FileValidator = std::function<bool(RegisterMapFile*)>;

class RegisterMapFile
{
public:
  // Values of FileOperationSelector, FileOpenMode and FileOperationStatus.
  enum Operation : uint32_t
  {
    kOpen = 0,
    kClose = 1,
    kRead = 2,
    kWrite = 3,
    kDelete = 4,
  };
  enum OpenMode : uint32_t
  {
    kModeRead = 0,
    kModeWrite = 1,
    kModeReadWrite = 2,
  };
  enum Status : uint32_t
  {
    kSuccess = 0,
    kFailure = 1,
    kInvalid = 2,
  };

  RegisterMapFile();
  // Removes its callback from the map it is attached to; the map must still live.
  ~RegisterMapFile();
  RegisterMapFile(const RegisterMapFile&) = delete;
  RegisterMapFile& operator=(const RegisterMapFile&) = delete;

  // Binds the file to the registers from `base` of a finalized map, with the
  // FileSelector value it answers to; the content is emptied and sized to
  // maxSize bytes.
  void attach(RegisterMap* map, uint32_t base, uint32_t selector, uint32_t maxSize);

  void addValidator(const FileValidator& validator);
  void clearValidators();

  uint32_t getFileSelector() const;
  uint32_t getMaxSize() const;
  // The first `length` bytes of the content.
  std::string getContent() const;
  // Replaces the content (cut at the maximum size, the rest zeroed) and,
  // unless silent, runs every validator (results ignored). Registers and open
  // state stay as they are.
  void setContent(const std::string& text, bool silent);

  // The callback on FileOperationExecute (B + 12).
  void onFileOperationExecute(RegisterMap* map, unsigned address);

private:
  // Every validator in order; the last one decides (none: accepted). A
  // validator that throws refuses.
  bool validate();
  void open();
  void close();
  void read();
  void write();
  void remove();
  uint32_t reg(uint32_t offset) const;
  void setReg(uint32_t offset, uint32_t value);

  mutable std::recursive_mutex m_mutex;
  RegisterMap* m_map = nullptr;
  uint32_t m_base = 0;
  uint32_t m_selector = 0;
  std::vector<uint8_t> m_content;
  uint32_t m_length = 0;
  bool m_openForReading = false;
  bool m_openForWriting = false;
  std::vector<FileValidator> m_validators;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
