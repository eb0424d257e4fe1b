// The example consumer qz_depth_stream on a small generated pair: it loads
// the producer, streams intensity and disparity and writes them as images.
#include "cti_fixture.h"

#include <gimage/imageio.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace qztest;

// Runs the example consumer as a child process and judges it from outside, by its printed text,
// its exit code and the image files it writes. The helper collects the output and appends the exit
// code as a last line, so the test can search one string for everything. The test interface folder
// is put into the environment before the start, since the child inherits it.
std::string run(const std::string& command)
{
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return output;
  char line[512];
  while (std::fgets(line, sizeof line, pipe))
    output += line;
  // pclose waits for the child to end. A child ended by a signal has no exit code and is reported
  // as -1.
  const int status = pclose(pipe);
  output += "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n";
  return output;
}

TEST(DepthStreamExample, WritesIntensityAndDisparityOfTheGeneratedPair)
{
  const std::string folder = MakeTestFolder();
  const std::string out = folder + "/out";
  setenv("QZ_SGM_TEST_INTERFACE_DIR", folder.c_str(), 1);
  // Three buffers are requested and counted from 0, so the last is number 2, in the text as well
  // as in the file names. Error output is merged in to appear in failure messages.
  const std::string output =
      run(std::string("'") + QZ_DEPTH_STREAM + "' '" + QZ_DEPTH_ENGINE_CTI + "' '" + out + "' 3 2>&1");
  EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
  EXPECT_NE(output.find("buffer 2: "), std::string::npos) << output;
  EXPECT_NE(output.find("frame rate: "), std::string::npos) << output;
  const size_t at = output.find("valid disparities: ");
  ASSERT_NE(at, std::string::npos) << output;
  // 19 is the length of the label searched for above; stod reads the number after it and ignores
  // the rest.
  EXPECT_GT(std::stod(output.substr(at + 19)), 60.0) << output;

  gimage::ImageU8 intensity;
  gimage::getImageIO().load(intensity, (out + "/frame2_intensity.png").c_str());
  EXPECT_EQ(intensity.getWidth(), kWidth);
  EXPECT_EQ(intensity.getHeight(), kHeight);
  gimage::ImageU16 disparity;
  gimage::getImageIO().load(disparity, (out + "/frame2_disparity16.png").c_str());
  // The disparity image may be smaller than the intensity image by a whole factor.
  ASSERT_GT(disparity.getWidth(), 0);
  const long scale = kWidth / disparity.getWidth();
  ASSERT_EQ(disparity.getWidth() * scale, kWidth);
  // Disparities are stored in sixteenths of a pixel and shrink with the image: a shift of 10
  // pixels at scale 2 is 5 pixels, stored as 80.
  EXPECT_EQ(disparity[0][disparity.getHeight() / 2][disparity.getWidth() / 2], 16 * kShift / scale);
  const std::string sizes = "intensity: " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                            ", disparity: " + std::to_string(disparity.getWidth()) + "x" +
                            std::to_string(disparity.getHeight()) + "\n";
  EXPECT_NE(output.find(sizes), std::string::npos) << output;
  gimage::ImageU8 colour;
  gimage::getImageIO().load(colour, (out + "/frame2_disparity.png").c_str());
  EXPECT_EQ(colour.getDepth(), 3);
  std::filesystem::remove_all(folder);
}

} // namespace
