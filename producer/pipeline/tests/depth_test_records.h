// Rectified pairs and disparity images of chosen values for the tests of
// the depth stages.
#pragma once

#include <records/disparity_image.h>
#include <records/raw_image_pair.h>
#include <records/rectified_image_pair.h>

#include <cmath>
#include <limits>
#include <memory>

namespace qztest {

using namespace GenTLCore::qz_depth_engine;

struct PairValues
{
  long width = 16;
  long height = 12;
  int planes = 1;
  float focalLength = 100.0f;
  float baseline = 0.1f;
  uint64_t timestamp = 1000000000;
  uint32_t lineSource = 0;     // Out1 mode in the lowest byte
  uint32_t lineStatusAll = 0;  // bit 0: Out1 during the exposure
  float noise = 0.0f;
  bool waitImage = false;
  bool autoExposureAdapting = false;
  unsigned char value = 100;   // every pixel of left; right gets value + 1
};

inline std::shared_ptr<const RectifiedImagePair> makePair(const PairValues& v)
{
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  auto raw = std::make_shared<RawImagePair>(pool);
  raw->timestamp = v.timestamp;
  raw->lineSource = v.lineSource;
  raw->lineStatusAll = v.lineStatusAll;
  raw->noise = v.noise;
  raw->waitImage = v.waitImage;
  auto pair = std::make_shared<RectifiedImagePair>(pool, raw);
  pair->focalLength = v.focalLength;
  pair->baseline = v.baseline;
  pair->autoExposureAdapting = v.autoExposureAdapting;
  pair->left->setSize(v.width, v.height, v.planes);
  pair->right->setSize(v.width, v.height, v.planes);
  const long n = v.width * v.height * v.planes;
  for (long i = 0; i < n; ++i) {
    (*pair->left)[0][0][i] = v.value;
    (*pair->right)[0][0][i] = static_cast<unsigned char>(v.value + 1);
  }
  return pair;
}

// A disparity image of width x height at the scale with every disparity d,
// confidence c and error e, and a left image of intensity 50.
inline std::shared_ptr<DisparityImage> makeDisparity(long width, long height, float d, float c, float e,
                                                     float focalLength = 100.0f, float baseline = 0.1f,
                                                     int scale = 1)
{
  PairValues v;
  v.focalLength = focalLength;
  v.baseline = baseline;
  auto image = std::make_shared<DisparityImage>(makePair(v), width, height);
  image->scale = scale;
  image->left.setSize(width, height, 1);
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      image->left[0][y][x] = 50;
      image->disparity[0][y][x] = d;
      image->disparity[1][y][x] = c;
      image->disparity[2][y][x] = e;
    }
  return image;
}

inline bool isInvalid(const DisparityImage& image, long x, long y)
{
  return std::isinf(image.disparity[0][y][x]) && image.disparity[0][y][x] > 0 && image.disparity[1][y][x] == 0.0f &&
         image.disparity[2][y][x] == 0.0f;
}

} // namespace qztest
