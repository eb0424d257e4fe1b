// The depth path's output for a generated pair stays what it is: at every
// DepthQuality the disparity, confidence and error planes of the filtered
// images that a StereoCamera on the test camera, the StereoMatcher and the
// StereoFilter deliver have the hashes recorded here. Any change of the
// matcher's or the filter's arithmetic, of the rectification or of the work
// split over the threads that changes a single bit shows up as a different
// hash (of the quality and the plane named in the message).
#include <support/depth_output_hash.h>
#include <support/test_set_files.h>
#include <support/testdir.h>

#include <cameras/testcamera/test_folder_scan.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace GenTLCore::qz_depth_engine;
using namespace qztest;

namespace {

const int width = 1280, height = 960;

// Noise of cells of the size, the same for every run and platform.
unsigned cellNoise(int x, int y, int cell, unsigned seed)
{
  uint32_t v = static_cast<uint32_t>(x / cell) * 0x9e3779b1u ^ static_cast<uint32_t>(y / cell) * 0x85ebca77u ^ seed;
  v ^= v >> 15;
  v *= 0x2c1b3c6du;
  v ^= v >> 12;
  v *= 0x297a2d39u;
  v ^= v >> 15;
  return v & 0xff;
}

// Texture at coarse and fine scales, so that every DepthQuality sees
// structure; a flat patch in the middle has none.
unsigned char texture(int x, int y)
{
  if (x >= 560 && x < 720 && y >= 600 && y < 720)
    return 128;
  const unsigned v = (cellNoise(x, y, 2, 1) + 2 * cellNoise(x, y, 6, 2) + cellNoise(x, y, 20, 3)) / 4;
  return static_cast<unsigned char>(v);
}

// A floor plane (disparity 30 at the top to 60 at the bottom) with a box in
// front of it (disparity 110), so that the right image has occlusions, and a
// few small spots only in the right image.
void writeSet(const std::string& folder)
{
  std::vector<unsigned char> left(static_cast<size_t>(width) * height), right(left.size());
  const int boxX0 = 300, boxX1 = 520, boxY0 = 200, boxY1 = 520, boxD = 110;
  for (int y = 0; y < height; ++y) {
    const int floorD = 30 + 30 * y / height;
    for (int x = 0; x < width; ++x) {
      left[static_cast<size_t>(y) * width + x] = texture(x, y);
      const bool box = y >= boxY0 && y < boxY1 && x + boxD >= boxX0 && x + boxD < boxX1;
      right[static_cast<size_t>(y) * width + x] = texture(x + (box ? boxD : floorD), y);
    }
  }
  for (int i = 0; i < 12; ++i) {
    const int cx = 80 + 97 * i, cy = 100 + 61 * i;
    for (int y = cy; y < cy + 5; ++y)
      for (int x = cx; x < cx + 5; ++x)
        right[static_cast<size_t>(y) * width + x] = 255;
  }
  auto write = [](const std::string& path, const std::vector<unsigned char>& data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  };
  write(folder + "/left.pgm", left);
  write(folder + "/right.pgm", right);
  // The right camera's principal point lies 3.5 pixels off the left one's:
  // the right image is warped by the rectification.
  qztest::writeText(folder + "/left_param.txt",
                    "camera.0.A=[1000 0 640; 0 1000 480; 0 0 1]\ncamera.0.width=1280\ncamera.0.height=960\n"
                    "camera.0.T=[0 0 0]\n"
                    "camera.1.A=[1000 0 643.5; 0 1000 480; 0 0 1]\ncamera.1.width=1280\ncamera.1.height=960\n"
                    "camera.1.T=[0.125 0 0]\ncamera.noise=2\n");
}

struct Expected
{
  const char* name;
  uint32_t quality;
  long width, height;
  uint64_t plane[3];
};

// Recorded from the depth path as it was when this test was written.
const Expected expected[] = {
    {"Full", 1, 1280, 960, {0x283488cc5bc96b9bull, 0x9a2dac66285b1979ull, 0x7fe0ff51d72c9f15ull}},
    {"High", 2, 640, 480, {0xb4e22146540327f3ull, 0x5efb1d930712f133ull, 0x5801a4ed4b1b6005ull}},
    {"Medium", 4, 320, 240, {0x3752ebef948df5a9ull, 0xd44ea5167a69b3cdull, 0x12d0a95ffff69345ull}},
    {"Low", 6, 214, 160, {0x9db59752b73d61deull, 0x4d76dfdc8ead4fbdull, 0x284949bd8539f8d5ull}},
};

} // namespace

TEST(DepthOutputHash, FilteredPlanesOfAGeneratedPairAreTheRecordedOnesAtEveryDepthQuality)
{
  TestDir dir;
  writeSet(dir.path("sets/floor_and_box"));
  for (const Expected& e : expected) {
    const auto tags = scanTestFolder(dir.path("sets/"));
    ASSERT_EQ(tags.size(), 1u);
    // Two images: the second one also shows that nothing carries over
    // from one pair to the next.
    const std::vector<PlaneHashes> images = filteredImageHashes(tags[0], e.quality, 2);
    ASSERT_EQ(images.size(), 2u) << "DepthQuality " << e.name << ": the filter delivered too few images";
    for (size_t i = 0; i < images.size(); ++i) {
      const PlaneHashes& h = images[i];
      ASSERT_EQ(h.width, e.width) << "DepthQuality " << e.name << ", image " << i << ": width";
      ASSERT_EQ(h.height, e.height) << "DepthQuality " << e.name << ", image " << i << ": height";
      for (int p = 0; p < 3; ++p)
        EXPECT_EQ(hashText(h.plane[p]), hashText(e.plane[p]))
            << "DepthQuality " << e.name << ", image " << i << ": the " << planeName(p)
            << " plane differs from the recorded one";
    }
  }
}
