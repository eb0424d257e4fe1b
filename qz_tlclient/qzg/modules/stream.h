// One data stream of an opened device of a loaded producer: buffers announced
// and queued in one start, one filled buffer per grab, stop and clean-up.
#pragma once

#include "buffer.h"

#include <GenTL/GenTL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace GenApi {
class CNodeMapRef;
}

namespace qzg {

class CPort;
class Device;
class GenTLWrapper;

// Created only by Device::getStreams. Holds its device, which must be open for
// the stream to open; the stream never opens or closes it. Lock order: the
// stream's lock before the device's. grab keeps the lock while it waits.
class Stream : public std::enable_shared_from_this<Stream>
{
public:
  Stream(const std::shared_ptr<Device>& parent, const std::shared_ptr<const GenTLWrapper>& gentl, const char* id);
  // Stops streaming and closes the data-stream module, whatever fails on the way.
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  std::shared_ptr<Device> getParent() const { return m_parent; }
  const std::string& getID() const { return m_id; }
  GenTL::DS_HANDLE getHandle() const { return m_handle; }

  // Counted; the first open opens the data-stream module.
  void open();
  void close();

  // Connects (true) or disconnects the device's remote node map to the buffer
  // view for chunk data. Call it between open and startStreaming.
  void attachChunkNodeMap(bool attach);

  // Locks the transport-layer parameters, announces and queues at least
  // `minBuffers` buffers (at least one), and starts the data stream, then the
  // camera. `numImages` below 1 means no limit. A failure on the way undoes
  // what was done and throws; the stream is then open and not streaming.
  void startStreaming(int32_t numImages = -1, int32_t minBuffers = 4);
  // Stops the camera, then the data stream, and revokes every buffer. A camera
  // without "AcquisitionStop" is reported after the data stream was stopped.
  void stopStreaming();
  // Gives the previous buffer back and waits for the next one (negative: no
  // limit); null on time-out or abort. The pointer is the stream's own buffer
  // view, valid until the next grab, start, stop or close.
  const Buffer* grab(int64_t timeoutMs = -1);
  // Filled buffers waiting to be grabbed.
  int32_t getNumWaitingBuffers() const;

  // The data-stream module's node map; empty while closed.
  std::shared_ptr<GenApi::CNodeMapRef> getNodeMap();

  // Data stream information; 0, false or empty while closed.
  uint64_t getNumDelivered();
  uint64_t getNumUnderrun();
  uint64_t getNumAnnounced();
  uint64_t getNumQueued();
  uint64_t getNumAwaitDelivery();
  uint64_t getNumStarted();
  uint64_t getPayloadSize();
  bool getIsGrabbing();
  bool getDefinesPayloadsize();
  std::string getTLType();
  uint64_t getNumChunksMax();
  uint64_t getBufAnnounceMin();
  uint64_t getBufAlignment();

private:
  uint64_t infoNumber(GenTL::STREAM_INFO_CMD cmd);
  bool infoFlag(GenTL::STREAM_INFO_CMD cmd);
  void setParamsLocked(int64_t value);
  // Revokes the announced buffers (at most `count`, all when 0 stops at the first miss).
  void revokeBuffers(uint64_t count);
  // The stop sequence after the camera was (or could not be) stopped.
  void stopDataStream();

  Buffer m_buffer;
  std::shared_ptr<Device> m_parent;
  std::shared_ptr<const GenTLWrapper> m_gentl;
  std::string m_id;
  mutable std::recursive_mutex m_mutex;
  int32_t m_openCount = 0;
  GenTL::DS_HANDLE m_handle = nullptr;
  // Read without the lock by getNumWaitingBuffers.
  std::atomic<GenTL::EVENT_HANDLE> m_event{nullptr};
  std::atomic<uint64_t> m_bufferCount{0};
  std::shared_ptr<CPort> m_port;
  std::shared_ptr<GenApi::CNodeMapRef> m_nodeMap;
};

} // namespace qzg
