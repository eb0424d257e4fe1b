// Reading and writing files on a simulated camera in 512-byte blocks.
#include <support/simcam_fixture.h>
#include <support/thrown_message.h>

#include <GenApi/NodeMapRef.h>

#include <stdexcept>

namespace qzgtest {
namespace {

// Gives each test a camera with file features, whose contents and faults are set by configuration
// lines, and counts the file operations that reach it.
class Files : public SimCamTest
{
protected:
  // The lines land in the camera's section. The device is kept in a member so that it stays open
  // while the test uses the returned node map. Counters are cleared last, leaving only the test's
  // own operations.
  qzg::NodeMapPtr camera(const std::string& lines)
  {
    writeConfig("[interface if0]\n[camera cam0]\nfeatures = standard files\n" + lines);
    path = useProducer();
    dev = device("cam0");
    dev->open(qzg::Device::CONTROL);
    qzg::NodeMapPtr nm = dev->getRemoteNodeMap();
    resetCounts(path);
    return nm;
  }

  // The pattern that fileBytes gives a simulated file. Only the low byte is kept: index 37 gives
  // 259, stored as 3.
  static std::string bytes(size_t n)
  {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
      s[i] = static_cast<char>(i * 7);
    return s;
  }

  std::string path;
  std::shared_ptr<qzg::Device> dev;
};

TEST_F(Files, LoadInBlocks)
{
  // 1300 bytes are two full blocks and a last one of 276; the last read asks for just the
  // remainder. 512 bytes fill one block exactly.
  qzg::NodeMapPtr nm = camera("fileBytes.UserFile = 1300\nfileBytes.UserData = 512\n");
  EXPECT_EQ(qzg::loadFile(nm, "UserFile", true), bytes(1300));
  EXPECT_EQ(count(path, "fileop:Read:512"), 2);
  EXPECT_EQ(count(path, "fileop:Read:276"), 1);
  EXPECT_EQ(count(path, "fileop:Close"), 1);
  resetCounts(path);
  EXPECT_EQ(qzg::loadFile(nm, "UserData", true), bytes(512));
  EXPECT_EQ(count(path, "fileop:Read:512"), 1);
  EXPECT_EQ(count(path, "fileop:Open"), 1);
}

TEST_F(Files, EmptyAndUnknownFiles)
{
  qzg::NodeMapPtr nm = camera("");
  EXPECT_EQ(qzg::loadFile(nm, "UserFile", true), "");
  EXPECT_EQ(count(path, "fileop:Open"), 1);
  EXPECT_EQ(count(path, "fileop:Close"), 1);
  // An empty file is opened and closed without any read.
  EXPECT_EQ(count(path, "fileop:Read:0") + count(path, "fileop:Read:512"), 0);
  // With the flag off an unknown file looks like an empty one; only the exception tells them
  // apart.
  EXPECT_EQ(qzg::loadFile(nm, "Calibration"), "");
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::loadFile(nm, "Calibration", true); }), "Cannot open file for reading: Calibration");
  EXPECT_FALSE(qzg::saveFile(nm, "Calibration", "x"));
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::saveFile(nm, "Calibration", "x", true); }), "Cannot open file for writing: Calibration");
  EXPECT_EQ(qzg::loadFile(nullptr, "UserFile"), "");
}

TEST_F(Files, SaveAndLoadBack)
{
  // The old content is longer than the first two texts saved, so leftovers would show if saving
  // did not shorten the file.
  qzg::NodeMapPtr nm = camera("file.UserData = old content\n");
  // Nothing, less than a block, exactly one block, and two blocks with a rest of 476.
  for (size_t n : {size_t{0}, size_t{5}, size_t{512}, size_t{1500}}) {
    const std::string content = bytes(n);
    ASSERT_TRUE(qzg::saveFile(nm, "UserData", content, true)) << n;
    EXPECT_EQ(qzg::loadFile(nm, "UserData", true), content) << n;
  }
}

TEST_F(Files, ShortWriteIsReported)
{
  // The device takes two full blocks and no more, so the third, of 476 bytes, fails.
  qzg::NodeMapPtr nm = camera("fileFault = writeLimit 1024\n");
  EXPECT_FALSE(qzg::saveFile(nm, "UserFile", bytes(1500)));
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::saveFile(nm, "UserFile", bytes(1500), true); }),
            "Error: Can only write 1024 of 1500 bytes");
  // The file is closed after the failure too; Close was the last operation selected.
  EXPECT_EQ(qzg::getEnum(nm, "FileOperationSelector"), "Close");
}

TEST_F(Files, TruncatedFileIsReported)
{
  // FileSize promises more than the file holds.
  qzg::NodeMapPtr nm = camera("fileBytes.UserFile = 700\nfileFault = lieSize 2000\n");
  // The 700 bytes that did arrive are dropped: a load gives the whole file or nothing.
  EXPECT_EQ(qzg::loadFile(nm, "UserFile"), "");
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::loadFile(nm, "UserFile", true); }),
            "Cannot read file completely: UserFile (700 of 2000 bytes)");
  // Closed after the failure: it opens again.
  EXPECT_EQ(qzg::getEnum(nm, "FileOperationSelector"), "Close");
}

TEST_F(Files, FailedBlockIsReadAgainWithinTheBlock)
{
  // The first read fails and claims 100000 bytes: the second try asks for one block at most.
  qzg::NodeMapPtr nm = camera("fileBytes.UserFile = 1300\nfileFault = failRead 1\n");
  // The repeated block appears once, neither doubled nor left out.
  EXPECT_EQ(qzg::loadFile(nm, "UserFile", true), bytes(1300));
}

TEST_F(Files, UnknownSizeIsBounded)
{
  // No FileSize and a device that never stops delivering.
  qzg::NodeMapPtr nm = camera("without = FileSize\nfileFault = endless\n");
  // Without a size the end shows only in what the reads deliver, so the limit is what stops this
  // loop.
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::loadFile(nm, "UserFile", true); }),
            "File too large: UserFile (more than " + std::to_string(qzg::kMaxDeviceFileSize) + " bytes)");
}

TEST_F(Files, UnknownSizeReadsUntilTheEnd)
{
  // Here the data itself ends the load: 512 bytes, then the remaining 488.
  qzg::NodeMapPtr nm = camera("without = FileSize\nfileBytes.UserFile = 1000\n");
  EXPECT_EQ(qzg::loadFile(nm, "UserFile", true), bytes(1000));
}

} // namespace
} // namespace qzgtest
