// How the data stream writes the pipeline's images into buffers.
#include "data_stream_qzst.h"

#include <gentlcore/os/log.h>

#include <algorithm>
#include <cstdio>

namespace GenTLCore {
namespace qz_depth_engine {

// The fraction is padded to nine digits, since 1000000005 ns would otherwise read as 1.5 instead
// of 1.000000005. The longest 64-bit value needs 21 characters, well within the array.
std::string secondsText(uint64_t ns)
{
  char text[48];
  std::snprintf(text, sizeof text, "%llu.%09llu", static_cast<unsigned long long>(ns / 1000000000ull),
                static_cast<unsigned long long>(ns % 1000000000ull));
  return text;
}

namespace {

constexpr uint32_t kIntensityBits = ComponentIntensity | ComponentIntensityCombined;
constexpr uint32_t kDepthBits = ComponentDisparity | ComponentConfidence | ComponentError;
// What a rectified pair can supply without a disparity image; the bits of kDepthBits have to wait
// for one.
constexpr uint32_t kPairBits = kIntensityBits | ComponentRawCombined | ComponentCalibration;
// LineSource value of an output line that follows the alternating exposure.
constexpr uint32_t kExposureAlternateActive = 3;

// Rectified pairs travel on their own, not with the disparity images.
bool deliversPairsAlone(uint32_t mask, bool synchronized)
{
  // With synchronized set and a depth component on, deliverDisparityImage puts the intensity
  // images into the same buffer as the depth parts; sending them from here as well would deliver
  // them twice.
  return (mask & kPairBits) != 0 && !(synchronized && (mask & kDepthBits));
}

} // namespace

// Lets the camera ask beforehand whether a pair would be used at all. It takes no lock, so
// deliverRectifiedImagePair repeats the tests once the pair arrives.
bool GenTLDataStreamQZST::wantsRectifiedPair(const RawImagePair& raw) const
{
  return acquiring && deliversPairsAlone(componentMask, synchronized) && passesAlternateFilter(alternateFilter, &raw);
}

bool GenTLDataStreamQZST::passesAlternateFilter(uint32_t filterValue, const RawImagePair* raw)
{
  // The filter follows output line 1 (Out1) only: its source is the lowest
  // byte of the line sources, its level bit 0 of the line status.
  if (!raw || (raw->lineSource & 0xFFu) != kExposureAlternateActive)
    filterValue = 0;
  // Cases 1 and 2 may dereference raw because a null raw has already turned the filter into 0.
  // With a line source of 3, filter 1 passes a line status of 0b01 and rejects 0b10, and filter 2
  // does the opposite.
  switch (filterValue) {
  case 0: return true;
  case 1: return (raw->lineStatusAll & 1u) != 0;
  case 2: return (raw->lineStatusAll & 1u) == 0;
  default: return false;
  }
}

// Expects a buffer that has just been reset: without raw images the line values and the test flag
// are not set here and keep their defaults.
void GenTLDataStreamQZST::setBufferFrameInfo(GenTLBufferQZST& buffer, const RectifiedImagePair& pair,
                                             uint64_t frameId, bool reducedRange, float noise, float minDepth,
                                             float maxDepth)
{
  const RawImagePair* raw = pair.raw.get();
  buffer.setTimestamp(raw ? raw->timestamp : 0);
  buffer.setFrameID(frameId);
  if (raw) {
    buffer.setExposure(raw->exposureTime, raw->gain, noise, pair.out1Reduction, pair.brightness);
    buffer.setLines(raw->lineStatusAll, raw->lineSource);
    buffer.setTest(raw->test);
  } else {
    buffer.setExposure(0.0f, 0.0f, noise, pair.out1Reduction, pair.brightness);
  }
  // Without a rectified image (no calibration) the factors keep their
  // defaults: dividing by a width of 0 would put inf or NaN into the chunks.
  const long width = pair.left ? pair.left->getWidth() : 0;
  const long height = pair.left ? pair.left->getHeight() : 0;
  // Dividing by the image size makes the factors independent of the resolution: a focal length of
  // 1600 at a width of 1280 becomes 1.25.
  if (width > 0 && height > 0)
    buffer.setCameraFactors(pair.focalLength / static_cast<float>(width), pair.baseline,
                            pair.principalPointU / static_cast<float>(width),
                            pair.principalPointV / static_cast<float>(height));
  else
    buffer.setCameraFactors(0.0f, pair.baseline, 0.5f, 0.5f);
  buffer.setAutoExposureAdapting(pair.autoExposureAdapting);
  buffer.setDepthRange(reducedRange, minDepth, maxDepth);
  buffer.setCalibrationDataCollected(pair.calibrationDataCollected);
  buffer.setCalibrationError(pair.calibrationError);
}

// The caller must hold bufferListMutex, because the buffer list is changed here. Returns null, and
// counts an underrun, when no buffer is left.
GenTLBufferQZST* GenTLDataStreamQZST::takeBuffer(const RectifiedImagePair& pair, bool reducedRange, float noise,
                                                 float minDepth, float maxDepth)
{
  if (engineBuffers.empty()) {
    ++underrunCounter;
    QZ_TL_LOG("DS", LOG_LEVEL_WARN,
              "Skipping images, because no buffers available: " << secondsText(pair.raw ? pair.raw->timestamp : 0));
    return nullptr;
  }
  // Consumer buffers are kept at the back of the list and auxiliary ones at the front, so an
  // auxiliary buffer is taken only when no consumer buffer is queued.
  auto* buffer = static_cast<GenTLBufferQZST*>(engineBuffers.back());
  engineBuffers.pop_back();
  // queuedCounter counts consumer buffers only, so taking an auxiliary one must not lower it.
  if (buffer->IsAuxiliary())
    QZ_TL_LOG("DS", LOG_LEVEL_TRACE, "Using auxiliary buffer");
  else
    --queuedCounter;
  ++startedCounter;
  // The reset has to come before the frame info, which it would wipe out again.
  buffer->reset();
  // The frame ID counts buffers taken, not images: components sent in separate buffers get
  // different IDs.
  setBufferFrameInfo(*buffer, pair, frameCounter++, reducedRange, noise, minDepth, maxDepth);
  return buffer;
}

// Undoes takeBuffer's changes to the list and the counters, under the same lock. frameCounter is
// not turned back, so a failed fill leaves a gap in the frame IDs.
void GenTLDataStreamQZST::returnBuffer(GenTLBufferQZST* buffer)
{
  // Back to where takeBuffer found it, so that the next image can use it.
  buffer->reset();
  if (buffer->IsAuxiliary()) {
    engineBuffers.insert(engineBuffers.begin(), buffer);
  } else {
    engineBuffers.push_back(buffer);
    ++queuedCounter;
  }
  --startedCounter;
}

void GenTLDataStreamQZST::finishBuffer(GenTLBufferQZST* buffer, bool ok)
{
  // Chunk data goes behind the parts, so it is written only when they all fitted.
  if (ok && chunkMode)
    ok = buffer->writeChunkData();
  // Has to follow the chunk data, whose size it reports, and precede pushFilled, after which a
  // consumer thread may already read the buffer.
  buffer->updateLayout();
  if (!ok)
    QZ_TL_LOG("DS", LOG_LEVEL_ERROR, "Buffer too small for: " << secondsText(buffer->getTimestamp()));
  // A buffer that was too small is handed over too; the consumer learns of it from the layout
  // info.
  pushFilled(buffer);
}

// Runs take, fill and finish under one hold of bufferListMutex. The fill callback returns whether
// its parts fitted, or throws when the images cannot be used.
template <class Fill>
void GenTLDataStreamQZST::deliverOne(const RectifiedImagePair& pair, bool reducedRange, float noise, float minDepth,
                                     float maxDepth, Fill fill)
{
  std::lock_guard<std::mutex> lock(bufferListMutex);
  GenTLBufferQZST* buffer = takeBuffer(pair, reducedRange, noise, minDepth, maxDepth);
  if (!buffer)
    return;
  bool ok;
  try {
    ok = fill(*buffer);
  } catch (...) {
    // Until it is finished the buffer is in neither the engine list nor the filled queue; without
    // this step it would be lost to the acquisition.
    returnBuffer(buffer);
    throw;
  }
  finishBuffer(buffer, ok);
}

namespace {

// A missing pair or missing raw images count as acquisition 0.
uint64_t acquisitionOf(const RectifiedImagePair* pair)
{
  return pair && pair->raw ? pair->raw->acquisition : 0;
}

} // namespace

void GenTLDataStreamQZST::onRectifiedImagePair(const std::shared_ptr<const RectifiedImagePair>& pair)
{
  // StopStreaming takes the same mutex, so it waits for a delivery under way. The order is
  // acquisitionMutex first, then bufferListMutex in deliverOne; taking them the other way round
  // elsewhere could deadlock.
  std::lock_guard<std::mutex> lock(acquisitionMutex);
  // Pairs that an earlier acquisition left in the pipeline are not delivered.
  acquisitions->handOverIfCurrent(acquisitionOf(pair.get()), [&] { deliverRectifiedImagePair(pair); });
}

void GenTLDataStreamQZST::onDisparityImage(const std::shared_ptr<const DisparityImage>& image)
{
  std::lock_guard<std::mutex> lock(acquisitionMutex);
  acquisitions->handOverIfCurrent(acquisitionOf(image->pair.get()), [&] { deliverDisparityImage(image); });
}

void GenTLDataStreamQZST::deliverRectifiedImagePair(const std::shared_ptr<const RectifiedImagePair>& pairPtr)
{
  const RectifiedImagePair& pair = *pairPtr;
  // A copy, so that one mask applies to the whole pair even if the register changes meanwhile.
  uint32_t mask = componentMask;
  const uint32_t filterValue = alternateFilter;
  if ((!pair.left || pair.left->getWidth() == 0) && (mask & kIntensityBits)) {
    // Only the intensity components are dropped; raw and calibration images can still go out.
    mask &= ~kIntensityBits;
    const uint64_t before = underrunCounter++;
    // Warns when the old count is 0, 25, 50 and so on, to keep a camera without calibration from
    // flooding the log. takeBuffer raises the same counter, so the spacing is not exactly 25
    // pairs.
    if (before % 25 == 0)
      QZ_TL_LOG("DS", LOG_LEVEL_WARN, "No rectified images available, calibration missing");
  }
  // Uses the reduced mask: if only intensity was enabled and is missing, nothing is left to send.
  if (!acquiring || !deliversPairsAlone(mask, synchronized))
    return;
  if (!passesAlternateFilter(filterValue, pair.raw.get()))
    return;
  const float noise = pair.raw ? pair.raw->noise : 0.0f;
  // Each enabled component gets a buffer of its own, in this order, so when buffers run short the
  // later ones are skipped.
  for (uint32_t bit : {ComponentIntensity, ComponentIntensityCombined, ComponentRawCombined, ComponentCalibration}) {
    if (!(mask & bit))
      continue;
    deliverOne(pair, false, noise, 0.0f, 0.0f, [&](GenTLBufferQZST& buffer) {
      switch (bit) {
      case ComponentIntensityCombined:
        return buffer.addImagePart(PurposeIntensityCombined, *pair.left, pair.right.get(), !combinedColour, 1);
      case ComponentRawCombined:
        // The throw makes deliverOne put the buffer back before the exception travels on.
        if (!pair.raw || !pair.raw->left || !pair.raw->right)
          throw std::invalid_argument("Pair without raw images");
        return buffer.addImagePart(PurposeRawCombined, *pair.raw->left, pair.raw->right.get(), true, 1);
      case ComponentCalibration:
        return buffer.addImagePart(PurposeCalibration, pair.calibrationImage, nullptr, false, 2);
      default: return buffer.addImagePart(PurposeIntensity, *pair.left, nullptr, !intensityColour, 1);
      }
    });
  }
}

void GenTLDataStreamQZST::deliverDisparityImage(const std::shared_ptr<const DisparityImage>& imagePtr)
{
  const DisparityImage& image = *imagePtr;
  const uint32_t mask = componentMask;
  const uint32_t filterValue = alternateFilter;
  if (!acquiring || !image.pair)
    return;
  const RectifiedImagePair& pair = *image.pair;
  // The alternate filter does not hold back an image while a depth component is enabled.
  if (!passesAlternateFilter(filterValue, pair.raw.get()) && !(mask & kDepthBits))
    return;
  // Without a complete rectified pair the synchronized buffer goes out with its depth parts alone.
  const bool rectified = pair.left && pair.left->getWidth() > 0 && pair.right;
  if (synchronized) {
    // Intensity alone travels from the rectified-pair callback.
    if (!(mask & kDepthBits))
      return;
    deliverOne(pair, image.reducedDepthRange, image.noise, image.minDepth, image.maxDepth,
               [&](GenTLBufferQZST& buffer) {
                 // Later parts may overwrite ok: once one part does not fit, the next starts
                 // beyond the segment and fails as well, so the last result holds for the whole
                 // buffer.
                 bool ok = true;
                 if ((mask & ComponentIntensity) && rectified)
                   ok = buffer.addImagePart(PurposeIntensity, *pair.left, nullptr, !intensityColour, 1);
                 if ((mask & ComponentIntensityCombined) && rectified)
                   ok = buffer.addImagePart(PurposeIntensityCombined, *pair.left, pair.right.get(),
                                            !combinedColour, 1);
                 if (mask & ComponentDisparity)
                   ok = buffer.addDisparityPart(PurposeDisparity, image.disparity, image.scale);
                 if (mask & ComponentConfidence)
                   ok = buffer.addDisparityPart(PurposeConfidence, image.disparity, image.scale);
                 if (mask & ComponentError)
                   ok = buffer.addDisparityPart(PurposeError, image.disparity, image.scale);
                 return ok;
               });
    return;
  }
  // Sent one by one, the components of an image share its timestamp but not the frame ID, so the
  // timestamp is what ties them together.
  for (uint32_t bit : {ComponentDisparity, ComponentConfidence, ComponentError}) {
    if (!(mask & bit))
      continue;
    const uint64_t purpose =
        bit == ComponentDisparity ? PurposeDisparity : bit == ComponentConfidence ? PurposeConfidence : PurposeError;
    deliverOne(pair, image.reducedDepthRange, image.noise, image.minDepth, image.maxDepth,
               [&](GenTLBufferQZST& buffer) { return buffer.addDisparityPart(purpose, image.disparity, image.scale); });
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
