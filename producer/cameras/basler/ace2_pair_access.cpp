/*
 * Carries out the steps that a driver for two cameras needs, applying each to the left and the
 * right side. The expected order is to open the cameras, open their streams, then start them;
 * stopping drops the streams, and releasing also closes the cameras. Most steps let exceptions
 * through to the caller, whereas the cleanup meant for destructors and failed construction catches
 * them. The buffer checks come before the copy, which relies on what they establish.
 */
#include <cameras/basler/ace2_pair_access.h>

#include <cameras/genicam/device_tag_genicam.h>

#include <gentlcore/os/log.h>

#include <GenICam/GCException.h>
#include <gutil/exception.h>
#include <records/raw_image_pair.h>
#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {
namespace basler {

float getScaled(const qzg::NodeMapPtr& nm, const char* name, float& min, float& max, double divisor)
{
  double lo = 0;
  double hi = 0;
  // The limits come from the same read as the value. Division happens in double before narrowing:
  // with divisor 1000, a value of 2500 limited to 20..10000 becomes 2.5 limited to 0.02..10. If
  // the read throws, min and max stay as they were.
  const double v = getF(nm, name, &lo, &hi);
  min = static_cast<float>(lo / divisor);
  max = static_cast<float>(hi / divisor);
  return static_cast<float>(v / divisor);
}

void CameraPairMaps::setEnum(const char* name, const char* value) const
{
  // A throw here leaves the right camera unwritten, and a throw on the right leaves the left one
  // already changed; nothing is rolled back.
  setE(left, name, value);
  setE(right, name, value);
}

void CameraPairMaps::setFloat(const char* name, double value) const
{
  setF(left, name, value);
  setF(right, name, value);
}

void CameraPairMaps::loadDefaultUserSet() const
{
  for (const qzg::NodeMapPtr* nm : {&left, &right}) {
    // The load command acts on the selected set, so the selector has to be written first.
    setE(*nm, "UserSetSelector", "Default");
    command(*nm, "UserSetLoad");
  }
}

void CameraPairMaps::enableChunks(std::initializer_list<const char*> entries) const
{
  for (const qzg::NodeMapPtr* nm : {&left, &right}) {
    setB(*nm, "ChunkModeActive", true);
    for (const char* entry : entries) {
      // ChunkEnable applies to the chunk selected at that moment, so each entry needs its own
      // selector write directly before it.
      setE(*nm, "ChunkSelector", entry);
      setB(*nm, "ChunkEnable", true);
    }
  }
}

void CameraPairMaps::setBalanceRatio(bool red, double ratio) const
{
  setEnum("BalanceRatioSelector", red ? "Red" : "Blue");
  setFloat("BalanceRatio", ratio);
}

uint32_t tlVersion(const qzg::NodeMapPtr& nm)
{
  // The mask keeps the minor number out of the upper half: major 2 and minor 1 give 0x20001, so
  // versions compare correctly as plain integers.
  return static_cast<uint32_t>(getI(nm, "DeviceTLVersionMajor") << 16) |
         (static_cast<uint32_t>(getI(nm, "DeviceTLVersionMinor")) & 0xffffu);
}

void setPairUserID(DeviceTagGenICam& tag, const CameraPairMaps& maps, const std::string& name)
{
  // The tag is renamed first and keeps the new name even if a camera write throws. The name "rig"
  // gives the cameras "rigL" and "rigR".
  tag.setUserDefinedName(name);
  qzg::setString(maps.left, "DeviceUserID", (name + "L").c_str(), true);
  qzg::setString(maps.right, "DeviceUserID", (name + "R").c_str(), true);
}

void openCameras(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                 qzg::NodeMapPtr& leftNodeMap, qzg::NodeMapPtr& rightNodeMap)
{
  // A throw in this function does not close what was already opened; the caller has to do that,
  // for instance with closeCamerasQuietly.
  left->open(qzg::Device::CONTROL);
  right->open(qzg::Device::CONTROL);
  leftNodeMap = left->getRemoteNodeMap();
  rightNodeMap = right->getRemoteNodeMap();
  if (!leftNodeMap || !rightNodeMap)
    throw gutil::IOException("Cannot open nodemap.");
}

void closeCamerasQuietly(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right)
{
  for (const std::shared_ptr<qzg::Device>* d : {&left, &right}) {
    // The try block sits inside the loop so that a failure on the left camera does not keep the
    // right one from being closed.
    try {
      (*d)->close();
    } catch (const std::exception&) {
    }
  }
}

void openStreams(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                 std::shared_ptr<qzg::Stream>& leftStream, std::shared_ptr<qzg::Stream>& rightStream)
{
  const std::vector<std::shared_ptr<qzg::Stream>> l = left->getStreams();
  const std::vector<std::shared_ptr<qzg::Stream>> r = right->getStreams();
  // Both lists are checked before anything is assigned or opened, so a missing stream leaves the
  // caller's pointers untouched.
  if (l.empty() || r.empty())
    throw std::runtime_error("A camera offers no data stream");
  leftStream = l.front();
  rightStream = r.front();
  leftStream->open();
  rightStream->open();
}

void startStreams(const std::shared_ptr<qzg::Stream>& leftStream, const std::shared_ptr<qzg::Stream>& rightStream)
{
  leftStream->attachChunkNodeMap(true);
  rightStream->attachChunkNodeMap(true);
  // The right camera is ready before the left one starts.
  rightStream->startStreaming();
  leftStream->startStreaming();
}

void stopStreams(std::shared_ptr<qzg::Stream>& leftStream, std::shared_ptr<qzg::Stream>& rightStream)
{
  for (std::shared_ptr<qzg::Stream>* stream : {&leftStream, &rightStream}) {
    if (!*stream)
      continue;
    // The local copy keeps the stream alive while the caller's pointer is already cleared. If
    // stopping throws, a repeated call skips this stream and goes on with the other.
    std::shared_ptr<qzg::Stream> s = *stream;
    stream->reset();
    // A stream that was opened but not started is just closed.
    if (s->getIsGrabbing())
      s->stopStreaming();
    s->close();
  }
}

void releaseCameras(const char* tag, std::shared_ptr<qzg::Stream>& leftStream,
                    std::shared_ptr<qzg::Stream>& rightStream, const std::shared_ptr<qzg::Device>& left,
                    const std::shared_ptr<qzg::Device>& right)
{
  for (int side = 0; side < 2; ++side) {
    std::shared_ptr<qzg::Stream>& stream = side == 0 ? leftStream : rightStream;
    // Each side has its own try block, so an exception on the left still lets the right side be
    // released and none derived from std::exception leaves a destructor.
    try {
      if (stream) {
        std::shared_ptr<qzg::Stream> s = stream;
        stream.reset();
        s->stopStreaming();
        s->close();
      }
      (side == 0 ? left : right)->close();
    } catch (const std::exception& e) {
      QZ_TL_LOG(tag, LOG_LEVEL_ERROR, e.what());
    }
  }
}

void logGrabFailure(const char* tag, const std::exception& e)
{
  // GenICam exceptions carry a separate description; other exceptions fall back to what().
  const auto* genicam = dynamic_cast<const GenICam::GenericException*>(&e);
  QZ_TL_LOG(tag, LOG_LEVEL_ERROR, "Cannot grab buffers: " << (genicam ? genicam->GetDescription() : e.what()));
}

void logStartFailure(const char* tag, const std::exception& e)
{
  QZ_TL_LOG(tag, LOG_LEVEL_ERROR, "Cannot start streaming: " << e.what());
}

bool onePartEach(const char* tag, const qzg::Buffer& left, const qzg::Buffer& right)
{
  // The later steps look at part 0 alone, so this check has to pass before samePixelFormat and
  // copyImages are called.
  const uint32_t l = left.getNumberOfParts();
  const uint32_t r = right.getNumberOfParts();
  if (l == 1 && r == 1)
    return true;
  QZ_TL_LOG(tag, LOG_LEVEL_ERROR, "One part per buffer expected: " << l << " " << r);
  return false;
}

bool samePixelFormat(const char* tag, const qzg::Buffer& left, const qzg::Buffer& right)
{
  if (left.getPixelFormat(0) == right.getPixelFormat(0))
    return true;
  QZ_TL_LOG(tag, LOG_LEVEL_DEBUG, "Image skipped, because pixel format of left and right images differs");
  return false;
}

bool copyImages(const char* tag, RawImagePair& pair, const qzg::Buffer& left, const qzg::Buffer& right,
                bool monochrome)
{
  QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "Start copying into internal buffer");
  // The right image is not attempted when the left one fails, so after false the pair may be
  // partly filled and should not be used.
  if (!pair.setLeftFromBuffer(left, false, monochrome, 1) || !pair.setRightFromBuffer(right, false, monochrome, 1)) {
    QZ_TL_LOG(tag, LOG_LEVEL_ERROR,
              "Internal error: unexcepted pixel format: " << left.getPixelFormat(0) << " " << right.getPixelFormat(0));
    return false;
  }
  QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "Finished copying into internal buffer");
  return true;
}

} // namespace basler
} // namespace qz_depth_engine
} // namespace GenTLCore
