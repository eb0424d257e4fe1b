/*
 * Packs the images of one frame into the first segment of a GenTL buffer and keeps the records
 * that describe them. Adding a part places it right behind the previous one, lists it, checks the
 * room and only then writes pixels and moves usedSize on. A fill therefore runs from reset through
 * the setters and add calls to updateLayout, which works out the size and completeness answers
 * from usedSize, the part list and tooSmall. A filled buffer can also be copied into another one,
 * cut to the room there.
 */
#include "buffer_qzst.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Callers walk on from this pointer through a whole plane, which relies on its rows lying back to
// back. It indexes the first pixel, so an image without pixels must not get here; writePixels
// returns early for that.
const uint8_t* planeOf(const gimage::Image<unsigned char>& image, int plane) { return &image[plane][0][0]; }

std::string geometry(const gimage::Image<unsigned char>& image)
{
  std::ostringstream out;
  out << image.getWidth() << "x" << image.getHeight() << "x" << image.getDepth();
  return out.str();
}

// Writes an image's pixels as Mono8 or RGB8 bytes.
void writePixels(uint8_t* out, const gimage::Image<unsigned char>& image, bool rgb)
{
  const size_t n = static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight());
  if (n == 0)
    return;
  if (rgb) {
    const uint8_t* p0 = planeOf(image, 0);
    const uint8_t* p1 = planeOf(image, 1);
    const uint8_t* p2 = planeOf(image, 2);
    for (size_t i = 0; i < n; ++i) {
      out[3 * i] = p0[i];
      out[3 * i + 1] = p1[i];
      out[3 * i + 2] = p2[i];
    }
  } else if (image.getDepth() < 3) {
    // With one or two planes, plane 0 already holds the grey values.
    std::memcpy(out, planeOf(image, 0), n);
  } else {
    const uint8_t* p0 = planeOf(image, 0);
    const uint8_t* p1 = planeOf(image, 1);
    const uint8_t* p2 = planeOf(image, 2);
    // The weights add up to 32768, so the shift by 15 divides by their sum, and 16384 is the half
    // that rounds. Pure red of 255 gives (2498490 + 16384) >> 15 = 76, and white stays 255.
    for (size_t i = 0; i < n; ++i)
      out[i] = static_cast<uint8_t>((p0[i] * 9798u + p1[i] * 19234u + p2[i] * 3736u + 16384u) >> 15);
  }
}

} // namespace

GenTLBufferQZST::GenTLBufferQZST(void* base, size_t size, void* userPointer, bool auxiliary, GenTLHandle* parent)
  : GenTLBuffer(base, size, userPointer, auxiliary, parent)
{
}

GenTLBufferQZST::~GenTLBufferQZST() = default;

// Sets the depth range and calibration values, which reset leaves alone: they survive from one
// fill to the next until their setters replace them.
void GenTLBufferQZST::initBuffer()
{
  reducedDepthRange = false;
  minDepth = 0.0f;
  maxDepth = 0.0f;
  calibrationDataCollected = false;
  calibrationError = 0.0f;
  reset();
}

uint32_t GenTLBufferQZST::computePayloadSize(uint32_t widthMax, uint32_t heightMax, bool colour)
{
  // In 64 bits: the pixel count of two 32-bit sizes always fits, and once it
  // is past 32 bits so is the payload, whose bytes are then not counted.
  const uint64_t limit = std::numeric_limits<uint32_t>::max();
  const uint64_t a = uint64_t{widthMax} * heightMax;
  // Per pixel, disparity takes 2 bytes, confidence 1 and error 1; grey intensity and its stacked
  // pair take 1 + 2, in colour 3 + 6. The image bytes are rounded up to a multiple of 4: 640 x 480
  // grey gives 7 * 307200 + 500 = 2150900, and 3 x 3 grey gives 64 + 500 instead of 63 + 500. The
  // value limit + 1 serves only to fail the check below.
  const uint64_t payload = a > limit ? limit + 1 : 500 + ((4 * a + (colour ? 9 * a : 3 * a) + 3) & ~uint64_t{3});
  if (payload > limit) {
    std::ostringstream out;
    out << "Images of " << widthMax << " x " << heightMax << (colour ? " colour" : " grey")
        << " pixels need a payload of more than the " << limit << " bytes that a buffer of this device can have";
    throw std::length_error(out.str());
  }
  return static_cast<uint32_t>(payload);
}

void GenTLBufferQZST::reset()
{
  timestamp = 0;
  frameId = 0;
  focalLengthFactor = 0.0f;
  baseline = 0.0f;
  // These are fractions of the image size, so 0.5 puts the principal point in the centre.
  principalPointUFactor = 0.5f;
  principalPointVFactor = 0.5f;
  exposureTime = 0.0f;
  gain = 0.0f;
  noise = 0.0f;
  out1Reduction = 0.0f;
  brightness = 0.0f;
  lineStatusAll = 0;
  lineSource = 0;
  test = false;
  autoExposureAdapting = false;
  coordinateScale = 1.0f;
  usedSize = 0;
  tooSmall = false;
  // With an empty list partsEnd returns 0, so the next part starts at the beginning of the
  // segment.
  parts.clear();
  chunkDataPresent = false;
  ResetDataInfo();
}

void GenTLBufferQZST::setCameraFactors(float focalFactor, float baselineValue, float uFactor, float vFactor)
{
  focalLengthFactor = focalFactor;
  baseline = baselineValue;
  principalPointUFactor = uFactor;
  principalPointVFactor = vFactor;
}

void GenTLBufferQZST::setExposure(float exposure, float gainValue, float noiseValue, float out1,
                                  float brightnessValue)
{
  exposureTime = exposure;
  gain = gainValue;
  noise = noiseValue;
  out1Reduction = out1;
  brightness = brightnessValue;
}

void GenTLBufferQZST::setLines(uint32_t statusAll, uint32_t source)
{
  lineStatusAll = statusAll;
  lineSource = source;
}

void GenTLBufferQZST::setDepthRange(bool reduced, float minimum, float maximum)
{
  reducedDepthRange = reduced;
  minDepth = minimum;
  maxDepth = maximum;
}

bool GenTLBufferQZST::addImagePart(uint64_t purposeId, const gimage::Image<unsigned char>& a,
                                   const gimage::Image<unsigned char>* b, bool monochrome, int decimation)
{
  // Checked before the part list changes, so a throw leaves the buffer as it was.
  if (b && (b->getWidth() != a.getWidth() || b->getHeight() != a.getHeight() || b->getDepth() != a.getDepth()))
    throw std::invalid_argument("Combined images must have same size and depth: " + geometry(a) + " != " +
                                geometry(*b));
  const uint64_t offset = partsEnd();
  uint64_t n = static_cast<uint64_t>(a.getWidth()) * static_cast<uint64_t>(a.getHeight());
  // Colour needs three planes; an image with fewer is sent as Mono8.
  const bool rgb = !monochrome && a.getDepth() >= 3;
  if (rgb)
    n *= 3;
  BufferPart part;
  part.offset = offset;
  // For a 640 x 480 RGB8 pair n is 921600, so the part has 1843200 bytes and is 960 rows high.
  part.size = b ? 2 * n : n;
  part.dataType = GenTL::PART_DATATYPE_2D_IMAGE;
  part.pixelFormat = rgb ? PixelFormatRGB8 : PixelFormatMono8;
  part.width = static_cast<uint64_t>(a.getWidth());
  part.height = static_cast<uint64_t>(b ? 2 * a.getHeight() : a.getHeight());
  part.decimation = decimation;
  part.purposeId = purposeId;
  // Listed before the size check on purpose of the accounting: partsEnd then includes the part
  // that did not fit. Later parts start beyond the segment and fail too, and updateLayout can
  // report the size that was needed.
  parts.push_back(part);
  if (offset + part.size > GetFirstSegmentSize()) {
    tooSmall = true;
    return false;
  }
  uint8_t* out = GetFirstSegmentBase() + offset;
  writePixels(out, a, rgb);
  if (b)
    writePixels(out + n, *b, rgb);
  usedSize = offset + part.size;
  return true;
}

bool GenTLBufferQZST::addDisparityPart(uint64_t purposeId, const gimage::Image<float>& image, int decimation)
{
  BufferPart part;
  const uint64_t offset = partsEnd();
  const uint64_t n = static_cast<uint64_t>(image.getWidth()) * static_cast<uint64_t>(image.getHeight());
  switch (purposeId) {
  case PurposeDisparity:
    part.dataType = 5;
    part.pixelFormat = PixelFormatCoord3D_C16;
    part.size = 2 * n;
    break;
  case PurposeConfidence:
    part.dataType = 9;
    part.pixelFormat = PixelFormatConfidence8;
    part.size = n;
    break;
  case PurposeError:
    part.dataType = GenTL::PART_DATATYPE_2D_IMAGE;
    part.pixelFormat = PixelFormatError8;
    part.size = n;
    break;
  default: throw std::invalid_argument("Purpose ID can only be disparity, confidence or error");
  }
  // Plane 0 holds disparity, plane 1 confidence and plane 2 error, and the loops below index them
  // without further checks.
  if (image.getDepth() < 3)
    throw std::invalid_argument("Disparity image needs three planes");
  part.offset = offset;
  part.width = static_cast<uint64_t>(image.getWidth());
  part.height = static_cast<uint64_t>(image.getHeight());
  part.decimation = decimation;
  part.purposeId = purposeId;
  parts.push_back(part);
  // One step of the stored disparity is 1/16, the inverse of the factor 16 used in the conversion
  // below.
  coordinateScale = 0.0625f;
  if (offset + part.size > GetFirstSegmentSize()) {
    tooSmall = true;
    return false;
  }
  uint8_t* out = GetFirstSegmentBase() + offset;
  if (n > 0) {
    if (purposeId == PurposeDisparity) {
      const float* d = &image[0][0][0];
      // Fixed point with four fractional bits, rounded by adding 0.5: 10.3 becomes 165, which
      // reads back as 10.3125.
      for (uint64_t i = 0; i < n; ++i) {
        const float v = d[i];
        // Invalid (NaN or infinite) disparities are 0.
        const uint16_t value = std::fabs(v) <= std::numeric_limits<float>::max()
                                   ? static_cast<uint16_t>(static_cast<int32_t>(16.0f * v + 0.5f))
                                   : 0;
        // Written low byte first whatever the host's byte order: a disparity of 300 is 4800 or
        // 0x12C0, stored as C0 12.
        out[2 * i] = static_cast<uint8_t>(value & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(value >> 8);
      }
    } else if (purposeId == PurposeConfidence) {
      const float* c = &image[1][0][0];
      for (uint64_t i = 0; i < n; ++i) {
        const float v = c[i];
        // Maps 0..1 to 0..255 and cuts off the fraction: 0.5 becomes 127.
        out[i] = std::isfinite(v) ? static_cast<uint8_t>(static_cast<int32_t>(255.0f * v)) : 0;
      }
    } else {
      const float* e = &image[2][0][0];
      for (uint64_t i = 0; i < n; ++i) {
        const float v = e[i];
        out[i] = std::isfinite(v) ? static_cast<uint8_t>(static_cast<int32_t>(16.0f * v + 0.5f)) : 0;
      }
    }
  }
  // Moves on only after the pixels are written, so after a part that did not fit it still marks
  // the end of the last one that did.
  usedSize = offset + part.size;
  return true;
}

void GenTLBufferQZST::updateLayout()
{
  BufferDataInfo info;
  info.size_filled = usedSize;
  // Parts of 100 and 200 bytes in a 250-byte segment leave usedSize at 100 and partsEnd at 300:
  // 100 bytes filled, a data size of 300, not complete. The maximum covers chunk data, which lies
  // behind the parts.
  info.data_size = std::max(usedSize, partsEnd());
  info.complete = usedSize >= partsEnd();
  info.data_larger_than_buffer = tooSmall;
  SetDataInfo(info);
}

void GenTLBufferQZST::copyInfo(const GenTLBufferQZST& source)
{
  timestamp = source.timestamp;
  frameId = source.frameId;
  // The part list is taken over whole even when the bytes are cut, so partsEnd can lie beyond
  // usedSize. With 1000 bytes used in the source and room for 800, usedSize becomes 800 and
  // tooSmall is set.
  usedSize = std::min<uint64_t>(GetFirstSegmentSize(), source.usedSize);
  tooSmall = source.tooSmall || GetFirstSegmentSize() < source.usedSize;
  parts = source.parts;
  // The chunk area travels with the data, so its flag does too (a cut copy
  // has lost the chunk area's end and reports none).
  chunkDataPresent = source.chunkDataPresent && usedSize == source.usedSize;
}

bool GenTLBufferQZST::copyFrom(GenTLBufferQZST& destination, const GenTLBufferQZST& source)
{
  // Must come first: it sets the destination's usedSize, which bounds the memcpy to what both
  // buffers hold.
  destination.copyInfo(source);
  if (destination.usedSize > 0)
    std::memcpy(destination.GetFirstSegmentBase(), source.GetFirstSegmentBase(),
                static_cast<size_t>(destination.usedSize));
  destination.updateLayout();
  return !destination.tooSmall;
}

// Takes over the records only, not the image bytes; a buffer of another class is ignored.
void GenTLBufferQZST::CopyProducerInfoFrom(GenTLBuffer& source)
{
  if (auto* other = dynamic_cast<GenTLBufferQZST*>(&source))
    copyInfo(*other);
}

GC_ERROR GenTLBufferQZST::ParseChunkData(std::vector<SINGLE_CHUNK_DATA>& chunks)
{
  return ParseChunkDataGEV(usedSize, chunks);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
