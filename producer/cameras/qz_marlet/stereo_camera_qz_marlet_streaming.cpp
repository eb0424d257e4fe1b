// Start, stop and grab of the qz_marlet driver.
#include <cameras/qz_marlet/stereo_camera_qz_marlet.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>
#include <qzg/nodes/features.h>

#include <exception>
#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "QZMarlet";
// Upper bound in milliseconds for the first grab of grabImagePair, which holds streamMutex
// meanwhile, so a concurrent stop can be held up about as long.
const int64_t kGrabTimeoutMs = 500;
const bool kStrict = true;
const bool kLenient = false;

// The LineSource value of a ChunkLineSource entry; 0 for any other entry.
uint32_t lineSourceValue(const std::string& entry)
{
  // The comparison is exact and case-sensitive. An unknown entry gives 0 and raises no error, so
  // it cannot be told apart from a line that is low.
  if (entry == "High")
    return 1;
  if (entry == "ExposureActive")
    return 2;
  if (entry == "ExposureAlternateActive")
    return 3;
  return 0;
}

float chunkFloat(const qzg::NodeMapPtr& nodeMap, const char* name)
{
  return static_cast<float>(qzg::getFloat(nodeMap, name, nullptr, nullptr, kStrict));
}

} // namespace

// Also serves as a restart, because a running stream is stopped first. Standard exceptions thrown
// on the way are logged and turned into false.
bool StereoCameraQZMarlet::startStreaming()
{
  if (!supported)
    return false;
  try {
    stopStreaming();
    std::lock_guard<std::recursive_mutex> lock(streamMutex);
    // Set only after stopStreaming, which clears it. A grab cannot act on it early, since
    // streamMutex stays held until the stream has started.
    streaming = true;
    const std::vector<std::shared_ptr<qzg::Stream>> streams = device->getStreams();
    if (streams.empty())
      throw std::runtime_error("the camera has no data stream");
    // Stored in the member before it is opened, so that the stopStreaming call after a failure
    // finds it and can close it.
    stream = streams.front();
    stream->open();
    stream->attachChunkNodeMap(true);
    stream->startStreaming(-1);
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Streaming started");
    return true;
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot start streaming: " << e.what());
  }
  try {
    // The lock taken in the try block above is already released here. This call clears the
    // streaming flag and closes whatever part of the start had succeeded.
    stopStreaming();
  } catch (const std::exception& e) {
    // The stream is given up all the same, so that no half-started stream
    // stays behind.
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    std::lock_guard<std::recursive_mutex> lock(streamMutex);
    stream.reset();
  }
  return false;
}

// Can be called repeatedly: once the stream is released, a further call finds a null pointer and
// only clears the flag. Exceptions from the stream reach the caller.
void StereoCameraQZMarlet::stopStreaming()
{
  if (!supported)
    return;
  QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Streaming stopped");
  // Cleared before the mutex is requested, so a grab that gets the mutex first returns null
  // instead of beginning another wait.
  streaming = false;
  // Waits for a running grab to finish, so the stream is not closed while its buffer is still
  // being copied.
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  if (stream) {
    stream->stopStreaming();
    stream->close();
    stream.reset();
  }
}

// Packs both output lines into one number, Out1 in the low byte and Out2 in the next. With Out1 on
// ExposureActive (2) and Out2 on High (1) the result is 2 + 256 * 1 = 258.
uint32_t StereoCameraQZMarlet::lineModes()
{
  uint32_t out1 = 0;
  uint32_t out2 = 0;
  // ChunkLineSource is read for the line the selector names, so the selector has to be set first.
  // If that fails, the line counts as 0.
  if (qzg::setEnum(nodeMap, "ChunkLineSelector", "Out1", kLenient))
    out1 = lineSourceValue(qzg::getEnum(nodeMap, "ChunkLineSource", kStrict));
  if (qzg::setEnum(nodeMap, "ChunkLineSelector", "Out2", kLenient))
    out2 = lineSourceValue(qzg::getEnum(nodeMap, "ChunkLineSource", kStrict));
  return out1 + 256 * out2;
}

// Timeout, incomplete buffer, failed feature read and failed copy all end in null; only the log
// tells them apart.
std::shared_ptr<RawImagePair> StereoCameraQZMarlet::grabImagePair()
{
  if (!supported)
    return nullptr;
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  if (!stream) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Streaming is not running.");
    return nullptr;
  }
  // The stream still exists but a stop is under way, which is no error and therefore not logged.
  if (!streaming)
    return nullptr;

  std::shared_ptr<RawImagePair> result;
  try {
    const qzg::Buffer* buffer = stream->grab(kGrabTimeoutMs);
    // Only the newest image counts; older ones go back to the stream.
    const int32_t waiting = stream->getNumWaitingBuffers();
    // With 2 buffers waiting, two more grabs without a wait follow and the second one yields the
    // newest image. A null from the last grab is caught by the check below.
    if (waiting > 0) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Skipping " << waiting << " pending images");
      for (int32_t i = 0; i < waiting; ++i)
        buffer = stream->grab(0);
    }
    if (!buffer) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffer.");
      return nullptr;
    }
    if (buffer->getIsIncomplete()) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Skipping incomplete buffer");
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffer.");
      return nullptr;
    }

    std::shared_ptr<RawImagePair> pair = std::make_shared<RawImagePair>(imagePool);
    // The chunk values come from the node map and not from the buffer object, so they are read
    // after the skipping loop and under the same lock, to belong to the image kept.
    pair->timestamp = buffer->getTimestamp();
    // The camera reports microseconds and the pair holds seconds: 5000 becomes 0.005.
    pair->exposureTime =
      static_cast<float>(qzg::getFloat(nodeMap, "ChunkExposureTime", nullptr, nullptr, kStrict) / 1000000.0);
    pair->gain = chunkFloat(nodeMap, "ChunkGain");
    pair->noise = chunkFloat(nodeMap, "ChunkQzNoise");
    pair->test = qzg::getBoolean(nodeMap, "ChunkQzTest", kStrict);
    pair->lineSource = lineModes();
    pair->lineStatusAll =
      static_cast<uint32_t>(qzg::getInteger(nodeMap, "ChunkLineStatusAll", nullptr, nullptr, kStrict));
    pair->brightness = chunkFloat(nodeMap, "ChunkQzBrightness");
    pair->out1Reduction = chunkFloat(nodeMap, "ChunkQzOut1Reduction");
    pair->autoExposureAdapting = qzg::getBoolean(nodeMap, "ChunkQzAutoExposureAdapting", kLenient);

    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Start copying into internal buffer");
    // The result is set only when both halves were copied, so a caller never receives a pair with
    // just one image. The right half is not tried if the left one fails.
    if (pair->setLeftFromBuffer(*buffer, true, false, 1) && pair->setRightFromBuffer(*buffer, true, false, 1))
      result = pair;
    else
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Internal error: unexcepted pixel format: " << buffer->getPixelFormat(0));
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Finished copying into internal buffer");
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Cannot grab buffers: " << e.what());
    result.reset();
  }
  return result;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
