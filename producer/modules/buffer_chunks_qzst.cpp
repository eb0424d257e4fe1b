// The chunk data of a buffer: frame, Scan3d and image information behind the
// image parts.
#include "buffer_qzst.h"

#include <registers/chunk_data_writer.h>

#include <gentlcore/os/log.h>

#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Component index and bit of a purpose id; false for an unknown one.
bool componentOf(uint64_t purposeId, int32_t& index, uint32_t& bit)
{
  // The index selects the image record that a part fills, so each purpose needs an index of its
  // own. For an unknown purpose both outputs keep the caller's values.
  switch (purposeId) {
  case PurposeIntensity: index = 0; break;
  case PurposeIntensityCombined: index = 1; break;
  case PurposeDisparity: index = 2; break;
  case PurposeConfidence: index = 3; break;
  case PurposeError: index = 4; break;
  case PurposeRawCombined: index = 5; break;
  case PurposeCalibration: index = 6; break;
  default: return false;
  }
  // Disparity, for example, has index 2 and therefore bit 4.
  bit = 1u << index;
  return true;
}

constexpr int kFrameInfo = 1;
constexpr int kScan3dInfo = 2;
constexpr int kImageInfo = 3;

} // namespace

// Needs parts and usedSize to describe the finished images, because the chunk layout is placed
// behind them. The layout has to succeed before any value is set; on failure the method returns
// false and leaves chunkDataPresent as it was.
bool GenTLBufferQZST::writeChunkData()
{
  ChunkDataWriter writer;
  try {
    // On success usedSize grows into the size that GetDeliveredChunkPayloadSize reports. If layout
    // throws, the assignment does not happen and the old size stays.
    usedSize = writer.layout(GetFirstSegmentBase(), usedSize, GetFirstSegmentSize());
  } catch (const std::exception& ex) {
    QZ_TL_LOG("Buffer", LOG_LEVEL_ERROR, "While adding chunk data: " << ex.what());
    // From here on the info queries answer with GC_ERR_BUFFER_TOO_SMALL, even those about the
    // images.
    tooSmall = true;
    writer.reset();
    return false;
  }
  writer.setInt64(kFrameInfo, 0, 0, static_cast<int64_t>(frameId));
  writer.setInt64(kFrameInfo, 0, 8, static_cast<int64_t>(timestamp));
  writer.setInt32(kFrameInfo, 0, 16, static_cast<int32_t>(lineStatusAll));
  writer.setFloat32(kFrameInfo, 0, 20, baseline);
  // Stored a million times larger: 0.005 becomes 5000.
  writer.setFloat32(kFrameInfo, 0, 28, exposureTime * 1000000.0f);
  writer.setFloat32(kFrameInfo, 0, 32, gain);
  writer.setInt32(kFrameInfo, 0, 36, static_cast<int32_t>(lineSource));
  writer.setFloat32(kFrameInfo, 0, 40, noise);
  writer.setFloat32(kFrameInfo, 0, 44, out1Reduction);
  writer.setInt32(kFrameInfo, 0, 48, test ? 1 : 0);
  writer.setFloat32(kFrameInfo, 0, 52, brightness);
  writer.setInt32(kFrameInfo, 0, 56, autoExposureAdapting ? 1 : 0);
  // Collects the components found in the loop. The field at offset 24 is left out above because
  // its value is known only afterwards.
  uint32_t bits = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const BufferPart& part = parts[i];
    int32_t index = 0;
    uint32_t bit = 0;
    if (!componentOf(part.purposeId, index, bit)) {
      QZ_TL_LOG("Buffer", LOG_LEVEL_ERROR, "Internal error: Unknown purpose id: " << part.purposeId);
      // The part gets no record and no bit, but it still counts in i, so the positions stored for
      // later parts stay right.
      continue;
    }
    bits |= bit;
    const float width = static_cast<float>(part.width);
    // A part taller than wide counts with half its height, so that the principal point refers to
    // one half: 640 x 960 gives 480, and a factor of 0.375 puts the point at 180, not 360. A 640 x
    // 480 part keeps its 480.
    const uint64_t vHeight = part.height > part.width ? part.height / 2 : part.height;
    writer.setInt32(kImageInfo, index, 0, static_cast<int32_t>(part.width));
    writer.setInt32(kImageInfo, index, 4, static_cast<int32_t>(part.height));
    writer.setInt32(kImageInfo, index, 8, static_cast<int32_t>(part.xOffset));
    writer.setInt32(kImageInfo, index, 12, static_cast<int32_t>(part.yOffset));
    writer.setInt32(kImageInfo, index, 16, static_cast<int32_t>(part.pixelFormat));
    writer.setInt32(kImageInfo, index, 20, index);
    // The factors are relative to the image size, so one set serves parts of different resolution:
    // a factor of 1.25 gives 800 for a width of 640 and 400 for 320.
    writer.setFloat32(kImageInfo, index, 24, width * focalLengthFactor);
    writer.setFloat32(kImageInfo, index, 28, width * principalPointUFactor);
    writer.setFloat32(kImageInfo, index, 32, static_cast<float>(vHeight) * principalPointVFactor);
    // Position in the parts list, as opposed to the component index at offset 20: a calibration
    // part in second place has index 6 but position 1.
    writer.setInt32(kImageInfo, index, 36, static_cast<int32_t>(i));
    writer.setInt32(kImageInfo, index, 40, static_cast<int32_t>(part.purposeId));
    writer.setInt32(kImageInfo, index, 44, part.decimation);
    writer.setInt32(kImageInfo, index, 48, part.decimation);
  }
  // An intensity and a disparity part give 1 | 4 = 5.
  writer.setInt32(kFrameInfo, 0, 24, static_cast<int32_t>(bits));
  writer.setFloat32(kScan3dInfo, 0, 8, coordinateScale);
  writer.setFloat32(kScan3dInfo, 0, 12, 0.0f);
  writer.setInt32(kScan3dInfo, 0, 16, 1);
  writer.setFloat32(kScan3dInfo, 0, 20, 0.0f);
  writer.setInt32(kScan3dInfo, 0, 24, reducedDepthRange ? 1 : 0);
  writer.setFloat32(kScan3dInfo, 0, 28, minDepth);
  writer.setFloat32(kScan3dInfo, 0, 32, maxDepth);
  writer.setFloat32(kScan3dInfo, 0, 36, calibrationError);
  writer.setInt32(kScan3dInfo, 0, 40, calibrationDataCollected ? 1 : 0);
  // Set last, so the flag is raised only once the values are written; the info queries rely on it.
  chunkDataPresent = true;
  writer.reset();
  return true;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
