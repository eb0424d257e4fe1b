// A synchronised left and right camera image with the camera values of
// their exposure.
#pragma once

#include <records/image_pool.h>
#include <records/raw_conversion.h>

#include <cstdint>
#include <memory>

namespace qzg {
class Buffer;
}

namespace GenTLCore {
namespace qz_depth_engine {

// Filled once by its creator (a camera-pair driver, the HDR fusion or the
// wait-image publisher) and shared read-only afterwards. Both images are
// lent by the pool and go back to it when the pair ends.
class RawImagePair
{
public:
  // Keeps the pool and takes the left, then the right image from it.
  explicit RawImagePair(std::shared_ptr<ImagePool<unsigned char>> imagePool);

  // Gives the left, then the right image back to the pool.
  ~RawImagePair();

  RawImagePair(const RawImagePair&) = delete;
  RawImagePair& operator=(const RawImagePair&) = delete;

  // Converts a grabbed buffer part into the left or right image
  // (convertBufferToImage; the left image is the upper one of a combined
  // part). False when the pair cannot be built from the part.
  bool setLeftFromBuffer(const RawBufferPart& part, bool combined, bool monochrome, int downscale);
  bool setRightFromBuffer(const RawBufferPart& part, bool combined, bool monochrome, int downscale);
  // The same for part 0 of a grabbed buffer (imagePart).
  bool setLeftFromBuffer(const qzg::Buffer& buffer, bool combined, bool monochrome, int downscale);
  bool setRightFromBuffer(const qzg::Buffer& buffer, bool combined, bool monochrome, int downscale);

  // The left or right image becomes a copy of image; a colour image (3
  // planes) is converted to grey unless keepColour is set.
  void setLeftFromImage(const gimage::Image<unsigned char>& image, bool keepColour);
  void setRightFromImage(const gimage::Image<unsigned char>& image, bool keepColour);

  std::shared_ptr<ImagePool<unsigned char>> pool;
  uint64_t timestamp = 0;        // capture time in nanoseconds
  bool waitImage = false;        // a placeholder pair while the cameras switch modes
  bool test = false;             // the images are test images (test camera)
  int32_t count = 1;             // number of exposures in the pair; the drivers deliver 1
  float exposureTime = 0.0f;     // seconds
  float gain = 0.0f;             // dB
  float gamma = 1.0f;
  float noise = 0.0f;            // as the camera reports it; 0 when not reported
  uint32_t lineStatusAll = 0;    // line states at the start of the exposure, bit 0 is Out1
  uint32_t lineSource = 0;       // one byte per output line, Out1 in the lowest byte
  float brightness = -1.0f;      // reported by cameras with their own exposure control; -1: none
  float out1Reduction = -1.0f;   // as brightness
  bool autoExposureAdapting = false;
  uint64_t acquisition = 0;      // the device's acquisition it was grabbed in (AcquisitionEpoch)
  std::shared_ptr<gimage::Image<unsigned char>> left;
  std::shared_ptr<gimage::Image<unsigned char>> right;
};

// The first image part (index 0) of a grabbed buffer as the conversion reads
// it: its base, size, width, height, X padding and pixel format as the buffer
// reports them.
RawBufferPart imagePart(const qzg::Buffer& buffer);

// The target becomes a copy of the image, or its grey image when the image
// has 3 planes and keepColour is false.
void copyPairImage(gimage::Image<unsigned char>& target, const gimage::Image<unsigned char>& image, bool keepColour);

} // namespace qz_depth_engine
} // namespace GenTLCore
