// A rectified image pair with the camera model of the rectified images.
#pragma once

#include <records/image_pool.h>
#include <records/raw_image_pair.h>

#include <memory>

namespace GenTLCore {
namespace qz_depth_engine {

// Made by the process thread for every delivered raw pair and shared
// read-only afterwards; a width of 0 of the images means that no rectified
// images are available (no calibration).
class RectifiedImagePair
{
public:
  // Keeps both and takes the left, then the right image from the pool.
  RectifiedImagePair(std::shared_ptr<ImagePool<unsigned char>> imagePool, std::shared_ptr<const RawImagePair> rawPair);
  // Gives the left, then the right image back to the pool.
  ~RectifiedImagePair();

  RectifiedImagePair(const RectifiedImagePair&) = delete;
  RectifiedImagePair& operator=(const RectifiedImagePair&) = delete;

  std::shared_ptr<ImagePool<unsigned char>> pool;
  std::shared_ptr<const RawImagePair> raw;
  float focalLength = 0.0f;       // pixels
  float baseline = 0.0f;          // metres
  float principalPointU = 0.0f;   // pixels
  float principalPointV = 0.0f;
  bool calibrationDataCollected = false;
  float calibrationError = 0.0f;
  float brightness = 0.0f;        // 0 ... 1
  float out1Reduction = 0.0f;
  bool autoExposureAdapting = false;
  std::shared_ptr<gimage::Image<unsigned char>> left;
  std::shared_ptr<gimage::Image<unsigned char>> right;
  gimage::Image<unsigned char> calibrationImage; // overlay of the calibration workflow
};

} // namespace qz_depth_engine
} // namespace GenTLCore
