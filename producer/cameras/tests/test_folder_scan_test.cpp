#include <cameras/testcamera/test_device_tag.h>
#include <cameras/testcamera/test_folder_scan.h>
#include <cameras/testcamera/test_interface.h>

#include <support/test_set_files.h>
#include <support/scoped_logger.h>
#include <support/testdir.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

struct ScopedEnv
{
  ScopedEnv(const char* name, const char* value) : name(name)
  {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() { unsetenv(name); }
  const char* name;
};

// The sets live in dir/sets/, so that ".." (dir) holds nothing unexpected.
std::vector<HandlePtr<DeviceTagQZST>> scan(const TestDir& dir) { return scanTestFolder(dir.path("sets/")); }

const DeviceTagTest& testTag(const HandlePtr<DeviceTagQZST>& tag) { return dynamic_cast<const DeviceTagTest&>(*tag); }

} // namespace

TEST(TestInterface, FolderVariableGivesOneInterface)
{
  {
    ScopedEnv env("QZ_SGM_TEST_INTERFACE_DIR", nullptr);
    EXPECT_TRUE(getTestInterfaceTags().empty());
  }
  {
    ScopedEnv env("QZ_SGM_TEST_INTERFACE_DIR", "");
    EXPECT_TRUE(getTestInterfaceTags().empty());
  }
  for (const char* folder : {"/data/sets", "/data/sets/"}) {
    ScopedEnv env("QZ_SGM_TEST_INTERFACE_DIR", folder);
    auto tags = getTestInterfaceTags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->GetID(), "qz_test");
    EXPECT_EQ(tags[0]->GetDisplayName(), "/data/sets/");
    EXPECT_FALSE(tags[0]->MatchesProbe("ID", "qz_test"));
  }
  // Any two test interfaces are the same interface.
  InterfaceTagTest a("/one"), b("/two");
  EXPECT_TRUE(a.IsSameInterface(&b));
  EXPECT_FALSE(a.IsSameInterface(nullptr));
}

TEST(TestInterface, SetsAreNumberedInFolderOrder)
{
  TestDir dir;
  qztest::writeSimpleSet(dir.path("sets/scene"));
  InterfaceTagTest tag(dir.path("sets"));
  auto devices = tag.discoverDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]->GetID(), "test_1000");
  EXPECT_EQ(devices[0]->GetSerialNumber(), "1000");
  EXPECT_EQ(devices[0]->GetUserDefinedName(), "scene");
  EXPECT_EQ(devices[0]->GetModelName(), "qz_test");
  EXPECT_EQ(devices[0]->GetVendorName(), "Tarvello GmbH");
  EXPECT_FALSE(devices[0]->IsInaccessible());

  qztest::writeSimpleSet(dir.path("sets/scene2"));
  devices = tag.discoverDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[1]->GetID(), "test_1001");
  EXPECT_EQ(devices[1]->GetUserDefinedName(), "scene2");

  // Recognised again by vendor, model and number; Update takes the new data.
  auto again = tag.discoverDevices();
  EXPECT_TRUE(devices[0]->IsSameDevice(again[0].Get()));
  EXPECT_FALSE(devices[0]->IsSameDevice(again[1].Get()));
  EXPECT_FALSE(devices[0]->IsSameDevice(nullptr));
}

TEST(TestInterface, FolderThatCannotBeListedOffersNothing)
{
  TestDir dir;
  EXPECT_TRUE(scanTestFolder(dir.path("missing/")).empty());
  qztest::writeText(dir.path("sets/plain.txt"), "x"); // a plain entry is skipped
  EXPECT_TRUE(scan(dir).empty());
}

TEST(TestInterface, FilesAreClassifiedByLowerCasedName)
{
  struct Case
  {
    std::vector<std::string> files;
    const char* parameter;
    const char* leftLow;
    const char* rightLow;
    const char* leftHigh;
    const char* rightHigh;
  };
  const Case cases[] = {
      {{"s/left.pgm", "s/left_param.txt", "s/right.pgm"}, "s/left_param.txt", "s/left.pgm", "s/right.pgm",
       "s/left.pgm", "s/right.pgm"},
      {{"s/LEFT.PGM", "s/Left_Param.TXT", "s/Right.Ppm"}, "s/Left_Param.TXT", "s/LEFT.PGM", "s/Right.Ppm",
       "s/LEFT.PGM", "s/Right.Ppm"},
      // Only a right parameter file; other extensions are no images.
      {{"s/left.jpg", "s/left.pgm~", "s/right.pgm", "s/right_param.txt"}, "", "", "s/right.pgm", "", "s/right.pgm"},
      // "right" wins over "left"; "intensityright" is a right image.
      {{"s/leftright.pgm", "s/scene_intensity_0001.png", "s/scene_intensityright_0001.png"}, "",
       "s/scene_intensity_0001.png", "s/leftright.pgm", "s/scene_intensity_0001.png", "s/leftright.pgm"},
      // The character before the last "_" chooses the line state; a leading "_" does not count.
      {{"s/left1_a.pgm", "s/right1_a.pgm", "s/right_0001.pgm", "s/left_0001.pgm"}, "", "s/left_0001.pgm",
       "s/right_0001.pgm", "s/left1_a.pgm", "s/right1_a.pgm"},
      {{"s/_1left.pgm", "s/intensity_param.txt", "s/left_param.txt"}, "s/intensity_param.txt", "s/_1left.pgm", "",
       "s/_1left.pgm", ""},
      // A line-high set only: the same images in both states.
      {{"s/left1_a.pgm", "s/right1_a.pgm"}, "", "s/left1_a.pgm", "s/right1_a.pgm", "s/left1_a.pgm", "s/right1_a.pgm"},
  };
  for (const Case& c : cases) {
    const TestImageSetFiles set = classifyTestSetFiles(std::set<std::string>(c.files.begin(), c.files.end()));
    SCOPED_TRACE(c.files.front());
    EXPECT_EQ(set.parameterFile, c.parameter);
    EXPECT_EQ(set.leftLow, c.leftLow);
    EXPECT_EQ(set.rightLow, c.rightLow);
    EXPECT_EQ(set.leftHigh, c.leftHigh);
    EXPECT_EQ(set.rightHigh, c.rightHigh);
  }
}

TEST(TestInterface, IncompleteSetsAreNotOffered)
{
  TestDir dir;
  qztest::writePnm(dir.path("sets/noparam/left.pgm"), 8, 6);
  qztest::writePnm(dir.path("sets/noparam/right.pgm"), 8, 6);
  qztest::writeParameters(dir.path("sets/noparam/right_param.txt"), 8, 6);
  qztest::writePnm(dir.path("sets/leftonly/left.pgm"), 8, 6);
  qztest::writeParameters(dir.path("sets/leftonly/left_param.txt"), 8, 6);
  EXPECT_TRUE(scan(dir).empty());
}

TEST(TestInterface, OnlyRegularFilesTakeARole)
{
  // The fault: any entry with a fitting name took its role and was opened, so
  // a link to /dev/zero was read without end and a FIFO blocked the discovery.
  TestDir dir;
  namespace fs = std::filesystem;
  qztest::writeSimpleSet(dir.path("elsewhere"));
  // Links to regular files count.
  fs::create_directories(dir.path("sets/linked"));
  for (const char* file : {"left.pgm", "right.pgm", "left_param.txt"})
    fs::create_symlink(dir.path(std::string("elsewhere/") + file), dir.path(std::string("sets/linked/") + file));
  // A device in the place of the left image, of the parameter file, and a folder as the left image.
  qztest::writeSimpleSet(dir.path("sets/device_image"));
  fs::remove(dir.path("sets/device_image/left.pgm"));
  fs::create_symlink("/dev/null", dir.path("sets/device_image/left.pgm"));
  qztest::writeSimpleSet(dir.path("sets/device_param"));
  fs::remove(dir.path("sets/device_param/left_param.txt"));
  fs::create_symlink("/dev/null", dir.path("sets/device_param/left_param.txt"));
  qztest::writeSimpleSet(dir.path("sets/folder_image"));
  fs::remove(dir.path("sets/folder_image/left.pgm"));
  fs::create_directories(dir.path("sets/folder_image/left.pgm"));
  // A FIFO as the left image: opening it for reading would wait for a writer.
  qztest::writeSimpleSet(dir.path("sets/fifo"));
  fs::remove(dir.path("sets/fifo/left.pgm"));
  const std::string fifo = dir.path("sets/fifo/left.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  // A writer that sees every reader of the FIFO (and lets it go on at once).
  std::atomic<bool> done{false}, opened{false};
  std::thread writer([&] {
    while (!done) {
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        opened = true;
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto devices = scan(dir);
  done = true;
  writer.join();

  EXPECT_FALSE(opened);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]->GetUserDefinedName(), "linked");
  EXPECT_FALSE(devices[0]->IsInaccessible());
}

TEST(TestInterface, ImageThatNamesAnotherFileIsNoImage)
{
  // The fault: a left image that was a raster document over another file
  // made a set whose intensity images were that file.
  TestDir dir;
  qztest::writeSimpleSet(dir.path("sets/document"));
  std::filesystem::remove(dir.path("sets/document/left.pgm"));
  dir.write("secret", std::string(48, 's'));
  dir.write("sets/document/left.png",
            "<VRTDataset rasterXSize=\"8\" rasterYSize=\"6\"><VRTRasterBand dataType=\"Byte\" band=\"1\" "
            "subClass=\"VRTRawRasterBand\"><SourceFilename>" + dir.path("secret") +
            "</SourceFilename><ImageOffset>0</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>8</LineOffset>"
            "</VRTRasterBand></VRTDataset>");
  const auto devices = scan(dir);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_TRUE(devices[0]->IsInaccessible());
  EXPECT_FALSE(devices[0]->createDevice());
}

TEST(TestInterface, FolderItselfAndTheOneAboveTakePart)
{
  TestDir dir;
  qztest::writeSimpleSet(dir.path("root"));                       // files in the folder above
  qztest::writeSimpleSet(dir.path("root/sets"));                  // files in the test folder itself
  qztest::writeSimpleSet(dir.path("root/sets/a_very_long_set_name"));
  auto devices = scanTestFolder(dir.path("root/sets/"));
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0]->GetUserDefinedName(), ".");
  EXPECT_EQ(devices[1]->GetUserDefinedName(), "..");
  EXPECT_EQ(devices[2]->GetUserDefinedName(), "a_very_long_set");
  EXPECT_EQ(devices[2]->GetID(), "test_1002");
}

TEST(TestInterface, SetThatFailsItsChecksIsOfferedInaccessible)
{
  TestDir dir;
  const std::string log = dir.path("log.txt");
  // Images one pixel narrower than the parameter file says.
  qztest::writePnm(dir.path("sets/narrow/left.pgm"), 7, 6);
  qztest::writePnm(dir.path("sets/narrow/right.pgm"), 7, 6);
  qztest::writeParameters(dir.path("sets/narrow/left_param.txt"), 8, 6);
  // A grey left and a colour right image.
  qztest::writePnm(dir.path("sets/mixed/left.pgm"), 8, 6, 1);
  qztest::writePnm(dir.path("sets/mixed/right.ppm"), 8, 6, 3);
  qztest::writeParameters(dir.path("sets/mixed/left_param.txt"), 8, 6);
  std::vector<HandlePtr<DeviceTagQZST>> devices;
  {
    qztest::ScopedLogger logger("4", log.c_str());
    devices = scan(dir);
  }
  ASSERT_EQ(devices.size(), 2u);
  for (const auto& device : devices) {
    EXPECT_TRUE(device->IsInaccessible());
    EXPECT_FALSE(device->createDevice());
  }
  const std::string text = dir.read("log.txt");
  EXPECT_NE(text.find("[INFO]"), std::string::npos) << text;
  EXPECT_NE(text.find("TestCamera: IO exception: Size of image differs from parameter file: " +
                      dir.path("sets/narrow/left.pgm") + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("All images must be either monochrome or color: " + dir.path("sets/mixed/right.ppm") + "\n"),
            std::string::npos)
      << text;
}

TEST(TestInterface, UpdateTakesTheRediscoveredSet)
{
  TestDir dir;
  qztest::writeSimpleSet(dir.path("sets/a"));
  qztest::writeSimpleSet(dir.path("sets/b"));
  auto first = scan(dir);
  std::filesystem::remove_all(dir.path("sets/a"));
  qztest::writePnm(dir.path("sets/b/left.pgm"), 5, 6); // b no longer fits
  auto second = scan(dir);
  ASSERT_EQ(second.size(), 1u);
  first[0]->Update(second[0].Get());
  EXPECT_EQ(first[0]->GetUserDefinedName(), "b");
  EXPECT_TRUE(first[0]->IsInaccessible());
  EXPECT_EQ(testTag(first[0]).getParameterFile(), dir.path("sets/b/left_param.txt"));
}
