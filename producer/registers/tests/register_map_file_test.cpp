// The calibration file of the virtual device, driven through its registers
// as a consumer's GenICam file access does.
#include "test_map.h"

#include <registers/register_map_file.h>
#include <registers/register_map_stereo.h>

#include <memory>

using GenTLCore::qz_depth_engine::RegisterMapFile;
using GenTLCore::qz_depth_engine::RegisterMapStereo;
namespace Reg = GenTLCore::qz_depth_engine::StereoRegister;
using qztest::LogCapture;
using qztest::portRead;
using qztest::portReadUInt32;
using qztest::portWrite;
using qztest::portWriteUInt32;
using qztest::thrownMessage;

namespace {

// Drives the device's calibration file through registers: parameters and data first, then the
// operation, then a 1 to the execute register, which runs the operation within that write. The
// outcome is read back from the status, result and size registers. In these tests status 0 is
// success, 1 a request refused by the protocol and 2 content refused by a validator. The fixture's
// validator counts its calls, keeps the content it was shown and answers with a flag the test
// sets. The last test attaches a file to a small plain map instead, to check what happens when the
// file is destroyed.
constexpr uint32_t kOpen = RegisterMapFile::kOpen;
constexpr uint32_t kClose = RegisterMapFile::kClose;
constexpr uint32_t kRead = RegisterMapFile::kRead;
constexpr uint32_t kWrite = RegisterMapFile::kWrite;
constexpr uint32_t kDelete = RegisterMapFile::kDelete;
constexpr uint32_t kModeRead = RegisterMapFile::kModeRead;
constexpr uint32_t kModeWrite = RegisterMapFile::kModeWrite;
constexpr uint32_t kModeReadWrite = RegisterMapFile::kModeReadWrite;

struct FileAccess : ::testing::Test
{
  RegisterMapStereo map;
  // Counts since the start or since a test last set it to 0.
  int validations = 0;
  std::vector<std::string> validated;
  // Read when the validator runs, so a test can change the answer between two operations.
  bool accept = true;

  void SetUp() override
  {
    map.addFileValidator([this](RegisterMapFile* file) {
      ++validations;
      validated.push_back(file->getContent());
      return accept;
    });
  }

  // The selector has to come first, because the write to the execute register runs whatever is
  // selected at that moment.
  void execute(uint32_t operation)
  {
    portWriteUInt32(map, Reg::FileOperationSelectorReg, operation);
    portWriteUInt32(map, Reg::FileOperationExecuteReg, 1);
  }
  void open(uint32_t mode)
  {
    portWriteUInt32(map, Reg::FileOpenModeReg, mode);
    execute(kOpen);
  }
  // Data, offset and length must all be in place before the execute. The buffer register holds 512
  // bytes, so data must not be longer.
  void writeBlock(uint32_t offset, const std::vector<uint8_t>& data)
  {
    portWrite(map, Reg::FileAccessBuffer, data);
    portWriteUInt32(map, Reg::FileAccessOffsetReg, offset);
    portWriteUInt32(map, Reg::FileAccessLengthReg, static_cast<uint32_t>(data.size()));
    execute(kWrite);
  }
  // The bytes arrive in FileAccessBuffer, where the caller fetches them with portRead.
  void readBlock(uint32_t offset, uint32_t length)
  {
    portWriteUInt32(map, Reg::FileAccessOffsetReg, offset);
    portWriteUInt32(map, Reg::FileAccessLengthReg, length);
    execute(kRead);
  }
  uint32_t status() const { return portReadUInt32(map, Reg::FileOperationStatusReg); }
  uint32_t result() const { return portReadUInt32(map, Reg::FileOperationResultReg); }
  uint32_t size() const { return portReadUInt32(map, Reg::FileSizeReg); }

  // A 612-byte file written in two blocks: 512 bytes of 'a'..., then 100 of 'b'.
  void upload612()
  {
    open(kModeWrite);
    writeBlock(0, std::vector<uint8_t>(512, 'a'));
    writeBlock(512, std::vector<uint8_t>(100, 'b'));
    // Closing after a write is what asks the validators.
    execute(kClose);
  }
};

} // namespace

TEST_F(FileAccess, ExecuteRunsOnceAndResetsItself)
{
  map.setFileContent("12345", true);
  open(kModeRead);
  EXPECT_EQ(portReadUInt32(map, Reg::FileOperationExecuteReg), 0u);
  EXPECT_EQ(size(), 5u);
  EXPECT_EQ(status(), 0u);

  // Another file selected: nothing happens but the reset.
  portWriteUInt32(map, Reg::FileSelectorReg, 1);
  // If the selector were ignored, this would close the file and the close after it would report
  // status 1.
  execute(kClose);
  EXPECT_EQ(portReadUInt32(map, Reg::FileOperationExecuteReg), 0u);
  portWriteUInt32(map, Reg::FileSelectorReg, 0);
  execute(kClose); // the file is still open, so this close succeeds
  EXPECT_EQ(status(), 0u);
  execute(7); // no such operation
  EXPECT_EQ(status(), 0u);
}

TEST_F(FileAccess, UploadIsValidatedAtClose)
{
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted);
    accept = accepted;
    LogCapture log;
    open(kModeWrite);
    // While the file is open for writing, the size register shows the maximum, not the length
    // written so far.
    EXPECT_EQ(size(), 4096u);
    upload612();
    // The byte count of the last block, which the close leaves in place.
    EXPECT_EQ(result(), 100u);
    EXPECT_EQ(size(), 612u);
    EXPECT_EQ(status(), accepted ? 0u : 2u);
    // Refused content is reported by the status but stays in the file.
    EXPECT_EQ(map.getFileContent(), std::string(512, 'a') + std::string(100, 'b'));
    EXPECT_EQ(validated.back(), map.getFileContent());
    if (accepted)
      EXPECT_TRUE(log.has("INFO", "File with 612 bytes successfully written."));
    else
      EXPECT_TRUE(log.has("ERROR", "Content of file is invalid"));
  }
}

TEST_F(FileAccess, DownloadMovesAtMostOneBufferFromTheOffset)
{
  upload612();
  open(kModeRead);
  EXPECT_EQ(size(), 612u);
  // A marker in the whole buffer shows which bytes the read leaves alone.
  portWrite(map, Reg::FileAccessBuffer, std::vector<uint8_t>(512, 'z'));
  // From offset 600 only 612 - 600 = 12 bytes are left, so 12 are moved although 512 were asked
  // for. They are all 'b', since that block starts at 512.
  readBlock(600, 512);
  EXPECT_EQ(result(), 12u);
  EXPECT_EQ(status(), 0u);
  std::vector<uint8_t> expected(512, 'z');
  std::fill(expected.begin(), expected.begin() + 12, 'b');
  EXPECT_EQ(portRead(map, Reg::FileAccessBuffer, 512), expected);
  readBlock(0, 3);
  EXPECT_EQ(result(), 3u);
  readBlock(612, 10); // at the end: nothing moved, success
  EXPECT_EQ(result(), 0u);
  EXPECT_EQ(status(), 0u);
}

TEST_F(FileAccess, ProtocolErrorsReportFailure)
{
  LogCapture log;
  // Leaves a closed file of 612 bytes, which the first three cases need closed.
  upload612();
  const struct
  {
    std::function<void()> steps;
    uint32_t status;
    uint32_t result; // kept: the value before
    const char* line;
  } cases[] = {
      {[&] { readBlock(0, 10); }, 1, 0, "Trying to read from file that has not been opened for reading"},
      {[&] { writeBlock(0, {1}); }, 1, 7, "Trying to write to file that has not been opened for writing"},
      {[&] { execute(kClose); }, 1, 7, "Close without open"},
      {[&] {
         open(kModeRead);
         // 613 is one past the end; a read at 612 itself would succeed and move nothing.
         readBlock(613, 10);
       }, 1, 0, "Invalid request to read beyond end of file"},
      {[&] {
         open(kModeWrite);
         // 3800 + 512 = 4312 is above the maximum of 4096.
         writeBlock(3800, std::vector<uint8_t>(512, 1));
       }, 1, 0,
       "Invalid request to write beyond maximum file size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A seed that tells an untouched result from one set to 0: the write without open and the
    // close leave the 7, the other three cases end at 0.
    map.setUInt32(Reg::FileOperationResultReg, 7, true);
    c.steps();
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(result(), c.result);
    EXPECT_TRUE(log.has("ERROR", c.line));
    // Closes what the case opened, so that the next one starts with a closed file. Where nothing
    // is open this close fails, and its status is not looked at.
    execute(kClose);
  }
  // A length above the buffer moves one buffer; the write near the end fits.
  open(kModeWrite);
  portWriteUInt32(map, Reg::FileAccessOffsetReg, 4096 - 512);
  // The length is cut to 512 before the size check: 3584 + 512 = 4096 just fits, while 3584 +
  // 100000 would not.
  portWriteUInt32(map, Reg::FileAccessLengthReg, 100000);
  execute(kWrite);
  EXPECT_EQ(status(), 0u);
  EXPECT_EQ(result(), 512u);
  // An offset near 2^32 must not wrap past the size check.
  portWriteUInt32(map, Reg::FileAccessOffsetReg, 0xFFFFFF00u);
  // In 32 bits 0xFFFFFF00 + 512 comes out as 0x100, which would pass a check against 4096.
  portWriteUInt32(map, Reg::FileAccessLengthReg, 512);
  execute(kWrite);
  EXPECT_EQ(status(), 1u);
}

TEST_F(FileAccess, ClosingTwiceFails)
{
  LogCapture log;
  open(kModeRead);
  execute(kClose);
  EXPECT_EQ(status(), 0u);
  execute(kClose);
  EXPECT_EQ(status(), 1u);
  EXPECT_TRUE(log.has("ERROR", "Close without open"));
  // Closing a file that was only open for reading asks no validator.
  EXPECT_EQ(validations, 0);
}

TEST_F(FileAccess, ReopeningForReadingValidatesTheWrittenContent)
{
  LogCapture log;
  open(kModeReadWrite);
  writeBlock(0, {'x', 'y', 'z'});
  accept = false; // the result is ignored here
  // Opened again without a close, so the pending write is validated now; the refusal does not show
  // in the status.
  open(kModeRead);
  EXPECT_TRUE(log.has("WARN", "Opening file for reading that was open for writing before."));
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(validated.back(), "xyz");
  EXPECT_EQ(size(), 3u);
  EXPECT_EQ(status(), 0u);
  // Open for writing again resets the length without validating.
  open(kModeWrite);
  open(kModeWrite);
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(map.getFileContent(), "");
}

TEST_F(FileAccess, DeleteEmptiesTheFileAndAsksTheValidators)
{
  upload612();
  // Forgets the validation from the upload's close, so that only the deletes are counted.
  validations = 0;
  for (bool accepted : {true, false}) {
    LogCapture log;
    accept = accepted;
    execute(kDelete);
    // The validators are asked when the content is already empty. The second pass deletes an empty
    // file and still asks.
    EXPECT_EQ(validated.back(), "");
    EXPECT_EQ(status(), accepted ? 0u : 2u);
    EXPECT_EQ(size(), 612u); // shown again at the next open or close
    EXPECT_TRUE(accepted ? log.has("INFO", "File successfully deleted") : log.has("ERROR", "Error when deleting file"));
  }
  EXPECT_EQ(validations, 2);
}

TEST_F(FileAccess, SetContentCutsAtTheMaximumAndValidatesUnlessSilent)
{
  map.setFileContent(std::string(5000, 'q'), true);
  EXPECT_EQ(map.getFileContent(), std::string(4096, 'q'));
  EXPECT_EQ(validations, 0);
  map.setFileContent("short", false);
  EXPECT_EQ(map.getFileContent(), "short");
  EXPECT_EQ(validations, 1);
  // Only the last validator decides; a throwing one refuses.
  map.addFileValidator([](RegisterMapFile*) -> bool { throw std::runtime_error("cannot parse"); });
  LogCapture log;
  upload612();
  // The fixture's validator accepts, but the one added later decides. Its exception becomes a
  // refusal with its text in the log and does not leave the register write.
  EXPECT_EQ(status(), 2u);
  EXPECT_NE(log.text().find("cannot parse"), std::string::npos);
}

TEST_F(FileAccess, ValidatorsMayReplaceTheContentAndWriteRegisters)
{
  map.addFileValidator([this](RegisterMapFile* file) {
    file->setContent("replaced", true);
    map.setBool(Reg::QzCalibrationAvailableReg, true, true);
    return true;
  });
  upload612();
  EXPECT_EQ(status(), 0u);
  EXPECT_EQ(map.getFileContent(), "replaced");
  // The length of "replaced", not 612, so the size is taken after the validators have run.
  EXPECT_EQ(size(), 8u);
  EXPECT_TRUE(map.getBool(Reg::QzCalibrationAvailableReg));
}

namespace {

// The registers a file attached at address 0 works with: nine of four bytes at 0 to 32, then the
// buffer of 512 bytes at 36. The test uses the open mode at 8, the execute register at 12 and the
// size at 24.
struct SmallMap : qztest::TestMap
{
  SmallMap()
  {
    for (uint32_t offset = 0; offset < 36; offset += 4)
      addUInt32(offset, true, true, 0);
    addRegister(36, 512, true, true);
    finalize();
  }
};

} // namespace

TEST(RegisterMapFileLifetime, AFileThatGoesTakesItsCallbackWithIt)
{
  SmallMap map;
  auto file = std::make_unique<RegisterMapFile>();
  file->attach(&map, 0, 0, 64);
  EXPECT_EQ(file->getMaxSize(), 64u);
  EXPECT_EQ(file->getFileSelector(), 0u);
  portWriteUInt32(map, 8, kModeWrite);
  // No operation was selected, so the selector still holds 0, and that opens the file: the size
  // turns to the maximum of 64.
  portWriteUInt32(map, 12, 1);
  EXPECT_EQ(portReadUInt32(map, 24), 64u);
  file.reset();
  // The execute register no longer reaches the destroyed file.
  portWriteUInt32(map, 12, 1);
  // The 1 stays because the reset to 0 is the work of the file's callback, which went with the
  // file.
  EXPECT_EQ(portReadUInt32(map, 12), 1u);
}
