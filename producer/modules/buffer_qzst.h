// The producer's GenTL buffer: image parts laid out back to back at the start
// of the memory, the frame's metadata, and the answers to the consumer's
// buffer and part queries.
#pragma once

#include <gentlcore/stream/buffer.h>
#include <gimage/image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// Purpose ids of the components (also the document's ComponentIDValue entries).
enum PartPurpose : uint64_t
{
  PurposeIntensity = 1,
  PurposeConfidence = 6,
  PurposeDisparity = 8,
  PurposeIntensityCombined = 0xFF01,
  PurposeError = 0xFF02,
  PurposeRawCombined = 0xFF03,
  PurposeCalibration = 0xFF04,
};

// PFNC pixel formats of the parts.
constexpr uint64_t PixelFormatMono8 = 0x01080001;
constexpr uint64_t PixelFormatRGB8 = 0x02180014;
constexpr uint64_t PixelFormatCoord3D_C16 = 0x011000B8;
constexpr uint64_t PixelFormatConfidence8 = 0x010800C6;
constexpr uint64_t PixelFormatError8 = 0x81080001;

struct BufferPart
{
  uint64_t offset = 0;
  uint64_t size = 0;
  int32_t dataType = 0;
  uint64_t pixelFormat = 0;
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t xOffset = 0;
  uint64_t yOffset = 0;
  uint64_t xPadding = 0;
  int32_t decimation = 1;
  uint64_t sourceId = 0;
  uint64_t regionId = 0;
  uint64_t purposeId = 0;
};

// Filled by one pipeline thread at a time under the data stream's buffer-list
// mutex; read by the consumer's threads under the buffer's lock after
// delivery.
class GenTLBufferQZST : public GenTLBuffer
{
public:
  GenTLBufferQZST(void* base, size_t size, void* userPointer, bool auxiliary, GenTLHandle* parent);
  ~GenTLBufferQZST() override;

  void initBuffer();
  // 500 bytes of chunk area plus room for every component at full size.
  // Throws std::length_error, naming the size, when that exceeds 32 bits.
  static uint32_t computePayloadSize(uint32_t widthMax, uint32_t heightMax, bool colour);

  // Prepares a new fill.
  void reset();

  void setTimestamp(uint64_t ns) { timestamp = ns; }
  uint64_t getTimestamp() const { return timestamp; }
  void setFrameID(uint64_t id) { frameId = id; }
  void setCameraFactors(float focalFactor, float baselineValue, float uFactor, float vFactor);
  void setExposure(float exposure, float gainValue, float noiseValue, float out1, float brightnessValue);
  void setLines(uint32_t statusAll, uint32_t source);
  void setTest(bool on) { test = on; }
  void setAutoExposureAdapting(bool on) { autoExposureAdapting = on; }
  void setDepthRange(bool reduced, float minimum, float maximum);
  void setCalibrationDataCollected(bool on) { calibrationDataCollected = on; }
  void setCalibrationError(float error) { calibrationError = error; }

  // One image part (A, with B stacked below it when given). False when it
  // did not fit: the part stays listed and the buffer is too small. Throws
  // std::invalid_argument when A and B differ in geometry.
  bool addImagePart(uint64_t purposeId, const gimage::Image<unsigned char>& a,
                    const gimage::Image<unsigned char>* b, bool monochrome, int decimation);
  // One depth part from a three-plane image (disparity, confidence, error).
  // Throws std::invalid_argument for any other purpose id.
  bool addDisparityPart(uint64_t purposeId, const gimage::Image<float>& image, int decimation);

  // Chunk data behind the parts; false (and too small) when it does not fit.
  bool writeChunkData();
  // Hands the filled-data information to the framework.
  void updateLayout();
  // Copies a filled auxiliary buffer into a consumer buffer (cut to its size).
  static bool copyFrom(GenTLBufferQZST& destination, const GenTLBufferQZST& source);

  const std::vector<BufferPart>& getParts() const { return parts; }
  float getFocalLengthFactor() const { return focalLengthFactor; }
  float getPrincipalPointUFactor() const { return principalPointUFactor; }
  float getPrincipalPointVFactor() const { return principalPointVFactor; }
  uint64_t getUsedSize() const { return usedSize; }
  bool isTooSmall() const { return tooSmall; }

  GC_ERROR GetTimestampNs(uint64_t& out) override;
  GC_ERROR GetTimestamp(uint64_t& out) override;
  GC_ERROR GetWidth(size_t& out) override;
  GC_ERROR GetHeight(size_t& out) override;
  GC_ERROR GetXOffset(size_t& out) override;
  GC_ERROR GetYOffset(size_t& out) override;
  GC_ERROR GetXPadding(size_t& out) override;
  GC_ERROR GetYPadding(size_t& out) override;
  GC_ERROR GetDeliveredImageHeight(size_t& out) override;
  GC_ERROR GetFrameID(uint64_t& out) override;
  GC_ERROR GetImagePresent(bool& out) override;
  GC_ERROR GetImageOffset(size_t& out) override;
  GC_ERROR GetPayloadType(int32_t& out) override;
  GC_ERROR GetPixelFormat(uint64_t& out) override;
  GC_ERROR GetPixelFormatNamespace(int32_t& out) override;
  GC_ERROR GetDeliveredChunkPayloadSize(size_t& out) override;
  GC_ERROR GetChunkLayoutID(uint64_t& out) override;
  GC_ERROR GetFileName(std::string& out) override;
  GC_ERROR GetPixelEndianness(int32_t& out) override;
  GC_ERROR GetContainsChunkData(bool& out) override;
  GC_ERROR GetNumParts(uint32_t& out) override;
  GC_ERROR GetPartBase(uint32_t part, void*& out) override;
  GC_ERROR GetPartDataSize(uint32_t part, size_t& out) override;
  GC_ERROR GetPartDataType(uint32_t part, uint32_t& out) override;
  GC_ERROR GetPartDataFormat(uint32_t part, uint64_t& out) override;
  GC_ERROR GetPartDataFormatNamespace(uint32_t part, uint64_t& out) override;
  GC_ERROR GetPartWidth(uint32_t part, size_t& out) override;
  GC_ERROR GetPartHeight(uint32_t part, size_t& out) override;
  GC_ERROR GetPartXOffset(uint32_t part, size_t& out) override;
  GC_ERROR GetPartYOffset(uint32_t part, size_t& out) override;
  GC_ERROR GetPartXPadding(uint32_t part, size_t& out) override;
  GC_ERROR GetPartSourceID(uint32_t part, uint64_t& out) override;
  GC_ERROR GetPartRegionID(uint32_t part, uint64_t& out) override;
  GC_ERROR GetPartDataPurposeID(uint32_t part, uint64_t& out) override;
  GC_ERROR GetPartDeliveredImageHeight(uint32_t part, size_t& out) override;
  void CopyProducerInfoFrom(GenTLBuffer& source) override;
  void OnStorageResized() override {}
  GC_ERROR ParseChunkData(std::vector<SINGLE_CHUNK_DATA>& chunks) override;

private:
  uint64_t partsEnd() const { return parts.empty() ? 0 : parts.back().offset + parts.back().size; }
  // The checks of every answer: too small, and for single-part answers the part count.
  GC_ERROR checkTooSmall();
  GC_ERROR singlePart(const BufferPart*& part);
  GC_ERROR partAt(uint32_t index, const BufferPart*& part);
  void copyInfo(const GenTLBufferQZST& source);

  uint64_t timestamp = 0;
  uint64_t frameId = 0;
  float focalLengthFactor = 0.0f;
  float baseline = 0.0f;
  float principalPointUFactor = 0.5f;
  float principalPointVFactor = 0.5f;
  float exposureTime = 0.0f;
  float gain = 0.0f;
  float noise = 0.0f;
  float out1Reduction = 0.0f;
  float brightness = 0.0f;
  uint32_t lineStatusAll = 0;
  uint32_t lineSource = 0;
  bool test = false;
  bool autoExposureAdapting = false;
  float coordinateScale = 1.0f;
  bool reducedDepthRange = false;
  float minDepth = 0.0f;
  float maxDepth = 0.0f;
  bool calibrationDataCollected = false;
  float calibrationError = 0.0f;
  uint64_t usedSize = 0;
  bool tooSmall = false;
  std::vector<BufferPart> parts;
  bool chunkDataPresent = false;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
