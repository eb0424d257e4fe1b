/*
 * Checks how a calibration gets into use, from the driver at opening or from a file written
 * through the register map, and what the registers and the image pairs show afterwards. An
 * accepted calibration sets the availability flag, the focal length factor, the baseline and the
 * file content, and the pairs then carry rectified images. Without one, the factor is 1 divided by
 * the image width, the baseline is 0 and the rectified images are empty. A written file is
 * checked, stored by the driver and applied to the running stream; if a step fails, the
 * calibration in use stays.
 */
#include "pipeline_fixture.h"

#include <cstdlib>
#include <fstream>

using namespace qztest;

namespace {

class RectificationSetup : public PipelineTest
{
protected:
  // The environment variable belongs to the whole process. Removing it here also covers a test
  // that ended early at a failed ASSERT, so later tests don't inherit the command. The base class
  // goes first, so the variable outlasts the fixture's own cleanup.
  void TearDown() override
  {
    PipelineTest::TearDown();
    unsetenv("QZ_DEPTH_ENGINE_FREE_GPU_MEMORY_CMD");
  }

  // With Hold the grabs wait for scripted results, so pairs come only when a test asks for one
  // with onePair.
  void streamOnDemand()
  {
    fake->setFallback(Fallback::Hold);
    start();
  }
};

// The calibration with the focal lengths fx = fy of the left and the right camera replaced.
gutil::Properties withFocalLengths(gutil::Properties c, const std::string& left, const std::string& right)
{
  // `c` is a copy, so the caller's calibration keeps its focal lengths.
  for (int id = 0; id < 2; ++id) {
    const std::string key = "camera." + std::to_string(id) + ".A";
    std::string a;
    c.getString(key.c_str(), a);
    // "[f 0 u; 0 f v; 0 0 1]": the first and the fifth number.
    std::istringstream in(a.substr(1));
    // For "[100 0 4; 0 100 3; 0 0 1]" the tokens are 100, 0, "4;", 0 and 100. The semicolon stays
    // attached to `u`, so it returns to its place when the text is put together again.
    std::string f1, zero1, u, zero2, f2, rest;
    in >> f1 >> zero1 >> u >> zero2 >> f2;
    // The rest, here " 3; 0 0 1]", begins with its own space, which is why none is added after the
    // second focal length below.
    std::getline(in, rest);
    const std::string& f = id == 0 ? left : right;
    c.putString(key.c_str(), "[" + f + " " + zero1 + " " + u + " " + zero2 + " " + f + rest);
  }
  return c;
}

} // namespace

TEST_F(RectificationSetup, PairWithoutCalibration)
{
  LogFile log("6");
  open();
  // A missing calibration is a normal state, so even the most detailed log level used here shows
  // no message about it.
  EXPECT_EQ(log.text().find("StereoCam"), std::string::npos) << log.text();
  EXPECT_FALSE(map->getBool(Reg::QzCalibrationAvailableReg));
  EXPECT_TRUE(map->getBool(Reg::QzCalibrationChangeableReg));
  EXPECT_EQ(map->getFileContent(), "");
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::FocalLengthFactorReg), 1.0f / 8);
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BaselineReg), 0.0f);
}

TEST_F(RectificationSetup, CalibrationOfAnotherImageSize)
{
  LogFile log("2");
  fake->width = 2448;
  fake->height = 2048;
  fake->calibration = rectifiedCalibration(1280, 960);
  open();
  // The reason and the three sizes are looked up separately, and each must appear exactly once.
  EXPECT_EQ(log.count("ERROR", "Calibration is invalid: Image size of camera and calibration file differs"), 1);
  EXPECT_EQ(log.count("ERROR", "Image size: 2448x2048"), 1);
  EXPECT_EQ(log.count("ERROR", "Left camera: 1280x960"), 1);
  EXPECT_EQ(log.count("ERROR", "Right camera: 1280x960"), 1);
  EXPECT_FALSE(map->getBool(Reg::QzCalibrationAvailableReg));
}

// A calibration whose focal lengths give no depth range is not applied:
// the device streams without rectified images, so no pair reaches the
// matcher, and the log says why.
TEST_F(RectificationSetup, CalibrationWithoutAPositiveFocalLengthIsInvalid)
{
  struct Case
  {
    const char* what;
    gutil::Properties calibration;
  };
  // Both kinds of calibration are covered, those whose images are only copied and those that need
  // warping. In the last case the left value is valid and the plain mean of 100 and 0 is still 50,
  // so looking at the mean alone would not find the zero.
  const Case cases[] = {
      {"zero, rectified already", withFocalLengths(rectifiedCalibration(8, 6), "0", "0")},
      {"negative, rectified already", withFocalLengths(rectifiedCalibration(8, 6), "-100", "-100")},
      {"negative, warped", withFocalLengths(warpedCalibration(8, 6), "-100", "-110")},
      {"zero on the right, warped", withFocalLengths(warpedCalibration(8, 6), "100", "0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogFile log("2");
    // A fresh map keeps register values and file content of the previous case from reaching this
    // one. The log is new as well, so the count of 1 holds for each case.
    map = HandlePtr<RegisterMapStereo>(new RegisterMapStereo);
    fake->calibration = c.calibration;
    open();
    EXPECT_EQ(log.count("ERROR", "Calibration is invalid: Focal length must be positive and finite"), 1)
        << log.text();
    EXPECT_FALSE(map->getBool(Reg::QzCalibrationAvailableReg));
    EXPECT_EQ(map->getFileContent(), "");
    EXPECT_FLOAT_EQ(map->getFloat32(Reg::BaselineReg), 0.0f);
    streamOnDemand();
    auto pair = onePair();
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->left->getWidth(), 0);
    close();
  }
}

TEST_F(RectificationSetup, StoredCalibrationIsAppliedAndOffered)
{
  LogFile log("4");
  fake->width = 32;
  fake->height = 24;
  fake->calibration = warpedCalibration(32, 24);
  open();
  EXPECT_EQ(log.count("INFO", "Initializing rectification objects"), 1);
  EXPECT_TRUE(map->getBool(Reg::QzCalibrationAvailableReg));
  EXPECT_EQ(map->getFileContent(), asText(fake->calibration));
  // The register holds the focal length divided by the image width, so about 3.3 * 32 gives the
  // 105.5 pixels expected below.
  const float f = map->getFloat32(Reg::FocalLengthFactorReg) * 32;
  EXPECT_NEAR(f, 105.5f, 1.0f); // the mean focal length of both cameras
  EXPECT_NEAR(map->getFloat32(Reg::BaselineReg), 0.1f, 1e-6f);
  streamOnDemand();
  auto pair = onePair();
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->left->getWidth(), 32);
  EXPECT_EQ(pair->right->getHeight(), 24);
  EXPECT_FLOAT_EQ(pair->focalLength, f);
}

TEST_F(RectificationSetup, WarpingThatCannotBeBuilt)
{
  // Images of 1 x 1 pixel cannot be warped: building the tables fails.
  fake->width = 1;
  fake->height = 1;
  fake->calibration = warpedCalibration(1, 1);
  const std::string marker = TempPath("free_gpu_marker");
  struct Case
  {
    const char* command;
    int retries;
    int warnings;
  };
  const std::string touch = "touch " + marker;
  const std::string failing = "touch " + marker + "; exit 3";
  // Without a command there is no second attempt. With one, building is tried once more even if
  // the command fails, and exit code 3 only adds a warning. The pointers refer to the two strings
  // above, which have to outlive this table.
  const Case cases[] = {{nullptr, 0, 0}, {touch.c_str(), 1, 0}, {failing.c_str(), 1, 1}};
  for (const Case& c : cases) {
    // A marker left by the previous case would make it look as if the command had run.
    std::remove(marker.c_str());
    if (c.command)
      setenv("QZ_DEPTH_ENGINE_FREE_GPU_MEMORY_CMD", c.command, 1);
    else
      unsetenv("QZ_DEPTH_ENGINE_FREE_GPU_MEMORY_CMD");
    {
      LogFile log("4");
      open();
      SCOPED_TRACE(c.command ? c.command : "(unset)");
      EXPECT_EQ(log.count("INFO", "Trying signal other processes to free GPU memory"), c.retries);
      EXPECT_EQ(log.count("INFO", "Trying again to initializing rectification objects"), c.retries);
      EXPECT_EQ(log.count("WARN", "Command to free GPU memory returned with code 3"), c.warnings);
      // All three cases end this way, because the second attempt meets the same 1 x 1 images.
      EXPECT_NE(log.text().find("StereoCam: Calibration is invalid: "), std::string::npos);
      EXPECT_EQ(FileExists(marker), c.retries == 1);
      EXPECT_FALSE(map->getBool(Reg::QzCalibrationAvailableReg));
      close();
    }
  }
  std::remove(marker.c_str());
}

TEST_F(RectificationSetup, WrittenCalibrationIsStoredAndApplied)
{
  open();
  streamOnDemand();
  EXPECT_EQ(onePair()->left->getWidth(), 0);
  const gutil::Properties written = rectifiedCalibration(8, 6);
  EXPECT_EQ(writeCalibrationFile(asText(written)), RegisterMapFile::kSuccess);
  ASSERT_EQ(fake->stored().size(), 1u);
  EXPECT_TRUE(fake->stored()[0] == written);
  EXPECT_TRUE(map->getBool(Reg::QzCalibrationAvailableReg));
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BaselineReg), 0.1f);
  // The stream was not restarted, so the new calibration takes effect between two pairs of a
  // running acquisition.
  EXPECT_EQ(onePair()->left->getWidth(), 8);
}

TEST_F(RectificationSetup, RejectedCalibrationKeepsTheOneInUse)
{
  LogFile log("2");
  fake->calibration = rectifiedCalibration(8, 6);
  const std::string applied = asText(fake->calibration);
  open();
  streamOnDemand();
  const float factor = map->getFloat32(Reg::FocalLengthFactorReg);

  struct Case
  {
    const char* what;
    std::string text;
    bool storeThrows;
    const char* error;
  };
  // The store case uses a calibration of the right size and format, so only the driver's refusal
  // can reject it. The size case has no error text to compare.
  const Case cases[] = {
      {"size", asText(rectifiedCalibration(16, 12)), false, nullptr},
      {"format", "camera.0.A=[1 0 0; 0 1 0; 0 0 1]\ngarbage\n", false,
       "Error when storing calibration data: IO exception: Format <key>=<value> expected: garbage"},
      {"store", asText(warpedCalibration(8, 6)), true,
       "Error when storing calibration data: camera file cannot be written"},
      {"focal length", asText(withFocalLengths(rectifiedCalibration(8, 6), "0", "0")), false,
       "Calibration is invalid: Focal length must be positive and finite"},
  };
  // The camera and the log stay open across the cases, so a count of 1 requires that each error
  // text differs from the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake->storeThrows = c.storeThrows;
    EXPECT_EQ(writeCalibrationFile(c.text), RegisterMapFile::kInvalid);
    if (c.error) {
      EXPECT_EQ(log.count("ERROR", c.error), 1) << log.text();
    }
    // The focal length case must be refused before the driver's store is called; otherwise the bad
    // calibration would be kept there.
    EXPECT_TRUE(fake->stored().empty());
    EXPECT_TRUE(map->getBool(Reg::QzCalibrationAvailableReg));
    EXPECT_EQ(map->getFileContent(), applied);
    EXPECT_FLOAT_EQ(map->getFloat32(Reg::FocalLengthFactorReg), factor);
    // A pair requested after the rejection shows that the process thread still rectifies with the
    // earlier calibration.
    auto pair = onePair();
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->left->getWidth(), 8); // still rectified
    EXPECT_FLOAT_EQ(pair->baseline, 0.1f);
  }
}

TEST_F(RectificationSetup, DeleteRemovesTheStoredCalibration)
{
  fake->calibration = rectifiedCalibration(8, 6);
  open();
  EXPECT_EQ(deleteCalibrationFile(), RegisterMapFile::kInvalid); // reported as not valid
  ASSERT_EQ(fake->stored().size(), 1u);
  // Deletion reaches the driver as a store of an empty property set, and the registers return to
  // their uncalibrated values.
  EXPECT_TRUE(fake->stored()[0].empty());
  EXPECT_FALSE(map->getBool(Reg::QzCalibrationAvailableReg));
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::FocalLengthFactorReg), 1.0f / 8);
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BaselineReg), 0.0f);
}

TEST_F(RectificationSetup, FileOfAPairThatCannotStoreHasNoValidator)
{
  fake->changeable = false;
  open();
  EXPECT_FALSE(map->getBool(Reg::QzCalibrationChangeableReg));
  // With no validator the map accepts the file by itself, so success here says nothing about use:
  // the driver stores nothing and the flag stays false.
  EXPECT_EQ(writeCalibrationFile(asText(rectifiedCalibration(8, 6))), RegisterMapFile::kSuccess);
  EXPECT_TRUE(fake->stored().empty());
  EXPECT_FALSE(map->getBool(Reg::QzCalibrationAvailableReg));
}
