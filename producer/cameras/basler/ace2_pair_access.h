// What both Basler ace 2 drivers do with their two cameras: feature access
// in the throwing mode (the mode of every access they make unless they say
// otherwise), values written to both cameras, and opening and closing the
// cameras and their streams.
#pragma once

#include <qzg/nodes/features.h>

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>

namespace qzg {
class Buffer;
class Device;
class Stream;
}

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagGenICam;
class RawImagePair;

namespace basler {

inline void setE(const qzg::NodeMapPtr& nm, const char* name, const char* value) { qzg::setEnum(nm, name, value, true); }
inline void setB(const qzg::NodeMapPtr& nm, const char* name, bool value) { qzg::setBoolean(nm, name, value, true); }
inline void setI(const qzg::NodeMapPtr& nm, const char* name, int64_t value) { qzg::setInteger(nm, name, value, true); }
inline void setF(const qzg::NodeMapPtr& nm, const char* name, double value) { qzg::setFloat(nm, name, value, true); }
inline void command(const qzg::NodeMapPtr& nm, const char* name) { qzg::callCommand(nm, name, true); }
inline int64_t getI(const qzg::NodeMapPtr& nm, const char* name, int64_t* min = nullptr, int64_t* max = nullptr)
{
  return qzg::getInteger(nm, name, min, max, true);
}
inline double getF(const qzg::NodeMapPtr& nm, const char* name, double* min = nullptr, double* max = nullptr)
{
  return qzg::getFloat(nm, name, min, max, true);
}
inline std::string getE(const qzg::NodeMapPtr& nm, const char* name) { return qzg::getEnum(nm, name, true); }

// A float feature with its limits, each divided by `divisor`.
float getScaled(const qzg::NodeMapPtr& nm, const char* name, float& min, float& max, double divisor = 1.0);

// The left, then the right camera.
struct CameraPairMaps
{
  const qzg::NodeMapPtr& left;
  const qzg::NodeMapPtr& right;

  void setEnum(const char* name, const char* value) const;
  void setFloat(const char* name, double value) const;
  // "UserSetSelector" "Default" and "UserSetLoad" on both.
  void loadDefaultUserSet() const;
  // "ChunkModeActive" and "ChunkEnable" of the entries on both.
  void enableChunks(std::initializer_list<const char*> entries) const;
  // "BalanceRatioSelector" and then the ratio on both: each camera's
  // ratio lands on the colour selected on that camera.
  void setBalanceRatio(bool red, double ratio) const;
};

// DeviceTLVersionMajor << 16 | DeviceTLVersionMinor.
uint32_t tlVersion(const qzg::NodeMapPtr& nm);
// The pair's name on the tag and name + "L" / "R" as the cameras' user IDs.
void setPairUserID(DeviceTagGenICam& tag, const CameraPairMaps& maps, const std::string& name);

// Opens both cameras with control access and fetches their node maps;
// throws gutil::IOException "Cannot open nodemap." when one has none.
void openCameras(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                 qzg::NodeMapPtr& leftNodeMap, qzg::NodeMapPtr& rightNodeMap);
// Closes both cameras, ignoring failures (for a driver that failed to build).
void closeCamerasQuietly(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right);
// Opens the first data stream of each camera; throws when one has none.
void openStreams(const std::shared_ptr<qzg::Device>& left, const std::shared_ptr<qzg::Device>& right,
                 std::shared_ptr<qzg::Stream>& leftStream, std::shared_ptr<qzg::Stream>& rightStream);
// Attaches the chunk data to the cameras' node maps and starts the right,
// then the left stream.
void startStreams(const std::shared_ptr<qzg::Stream>& leftStream, const std::shared_ptr<qzg::Stream>& rightStream);
// Stops and closes the streams that are there (left first) and drops them.
void stopStreams(std::shared_ptr<qzg::Stream>& leftStream, std::shared_ptr<qzg::Stream>& rightStream);
// The destructor's work: the streams and the cameras closed, left first,
// each failure logged at ERROR with the tag.
void releaseCameras(const char* tag, std::shared_ptr<qzg::Stream>& leftStream,
                    std::shared_ptr<qzg::Stream>& rightStream, const std::shared_ptr<qzg::Device>& left,
                    const std::shared_ptr<qzg::Device>& right);

// A grab that ends in an exception gives no pair: the exception's
// description (GenICam) or text is logged at ERROR after "Cannot grab
// buffers: ".
void logGrabFailure(const char* tag, const std::exception& e);
template <class Grab>
std::shared_ptr<RawImagePair> guardedGrab(const char* tag, Grab&& grab);

// The failure of a start: logged, and the streams stopped again (a failure
// of that is logged too).
void logStartFailure(const char* tag, const std::exception& e);
template <class Stop>
bool failedStart(const char* tag, const std::exception& e, Stop&& stop)
{
  logStartFailure(tag, e);
  try {
    stop();
  } catch (const std::exception& e2) {
    logStartFailure(tag, e2);
  }
  return false;
}

// Checks of a matched pair of buffers before their images are copied:
// one part each, and the same pixel format (both logged when they fail).
bool onePartEach(const char* tag, const qzg::Buffer& left, const qzg::Buffer& right);
bool samePixelFormat(const char* tag, const qzg::Buffer& left, const qzg::Buffer& right);
// Converts both buffers into the pair's images (left first); false, logged,
// when a pixel format cannot be converted.
bool copyImages(const char* tag, RawImagePair& pair, const qzg::Buffer& left, const qzg::Buffer& right,
                bool monochrome);

template <class Grab>
std::shared_ptr<RawImagePair> guardedGrab(const char* tag, Grab&& grab)
{
  try {
    return grab();
  } catch (const std::exception& e) {
    logGrabFailure(tag, e);
  }
  return std::shared_ptr<RawImagePair>();
}

} // namespace basler
} // namespace qz_depth_engine
} // namespace GenTLCore
