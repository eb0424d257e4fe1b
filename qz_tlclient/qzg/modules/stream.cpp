/*
 * Runs image acquisition on one data stream of a device and lends out the delivered buffers.
 * Starting announces and queues buffers, registers the new-buffer event, starts the data stream
 * and last the camera; stopping begins with the camera and then takes the rest down. Between the
 * two, each grab returns the previous buffer to the producer before it waits for the next. A
 * nonzero m_bufferCount marks a running stream. The mutex is recursive because locked methods call
 * each other, as close() does with stopStreaming().
 */
#include "stream.h"

#include "device.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>
#include <qzg/binding/info_text.h>
#include <qzg/nodes/cport.h>
#include <qzg/nodes/node_map.h>

#include <GenApi/NodeMapRef.h>
#include <GenApi/Pointer.h>

#include <algorithm>
#include <exception>

namespace qzg {

Stream::Stream(const std::shared_ptr<Device>& parent, const std::shared_ptr<const GenTLWrapper>& gentl,
               const char* id)
  : m_buffer(gentl, this), m_parent(parent), m_gentl(gentl), m_id(id ? id : "")
{
}

Stream::~Stream()
{
  // Stopping can throw when the camera rejects the command, and an exception must not leave a
  // destructor.
  try {
    stopStreaming();
  } catch (const std::exception&) {
    // Reported to nobody: the data stream was stopped all the same.
  }
  // close() sets the handle to null, so a stream that was closed properly is not closed twice.
  if (m_handle)
    m_gentl->DSClose(m_handle);
  m_buffer.setNodemap(nullptr, std::string());
  m_nodeMap.reset();
  releasePort(m_port);
}

void Stream::open()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_openCount == 0) {
    // Unlike a device, which opens its interface, a stream does not open its device; the caller
    // must have done so.
    GenTL::DEV_HANDLE device = m_parent->getHandle();
    if (!device)
      throw GenTLException("Stream::open(): Device must be opened before open before opening a stream");
    if (m_gentl->DevOpenDataStream(device, m_id.c_str(), &m_handle) != GenTL::GC_ERR_SUCCESS) {
      m_handle = nullptr;
      throw GenTLException("Stream::open()", m_gentl);
    }
  }
  ++m_openCount;
}

void Stream::close()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_openCount <= 0)
    return;
  if (--m_openCount == 0) {
    // Both ways out close the handle and drop the node maps, so a camera that fails to stop still
    // leaves the stream closed. The caller gets the error afterwards.
    try {
      stopStreaming();
    } catch (...) {
      m_gentl->DSClose(m_handle);
      m_handle = nullptr;
      m_buffer.setNodemap(nullptr, std::string());
      m_nodeMap.reset();
      releasePort(m_port);
      throw;
    }
    m_gentl->DSClose(m_handle);
    m_handle = nullptr;
    m_buffer.setNodemap(nullptr, std::string());
    m_nodeMap.reset();
    releasePort(m_port);
  }
}

void Stream::attachChunkNodeMap(bool attach)
{
  if (!attach) {
    m_buffer.setNodemap(nullptr, std::string());
    return;
  }
  // With the device closed there is no camera node map to attach, and the buffer keeps what it
  // had.
  if (m_parent->getHandle())
    m_buffer.setNodemap(m_parent->getRemoteNodeMap(), m_parent->getTLType());
}

// Sets the camera's transport lock: 1 before streaming, 0 after it. A camera without the feature,
// or one where it is not writable, is left alone without an error.
void Stream::setParamsLocked(int64_t value)
{
  std::shared_ptr<GenApi::CNodeMapRef> nodemap = m_parent->getRemoteNodeMap();
  if (!nodemap)
    return;
  GenApi::CIntegerPtr locked = nodemap->_GetNode("TLParamsLocked");
  if (locked.IsValid() && GenApi::IsWritable(locked))
    locked->SetValue(value, true);
}

namespace {

// Executes a command of the camera; GenApi's null-pointer error when the
// camera has none of that name.
void executeCommand(const std::shared_ptr<GenApi::CNodeMapRef>& nodemap, const char* name)
{
  GenApi::CCommandPtr command;
  if (nodemap)
    command = nodemap->_GetNode(name);
  command->Execute(true);
}

} // namespace

void Stream::revokeBuffers(uint64_t count)
{
  // A count of 0 means until none is left.
  for (uint64_t i = 0; count == 0 || i < count; ++i) {
    GenTL::BUFFER_HANDLE buffer = nullptr;
    // Index 0 is asked for each time, because a revoked buffer leaves the list and the next one
    // moves up.
    if (m_gentl->DSGetBufferID(m_handle, 0, &buffer) != GenTL::GC_ERR_SUCCESS || !buffer)
      break;
    // When the count is 0, a buffer that cannot be revoked would come back at index 0 forever, so
    // the loop ends. With a count of 4 it simply makes at most four attempts.
    if (m_gentl->DSRevokeBuffer(m_handle, buffer, nullptr, nullptr) != GenTL::GC_ERR_SUCCESS && count == 0)
      break;
  }
}

void Stream::startStreaming(int32_t numImages, int32_t minBuffers)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_buffer.setHandle(nullptr);
  if (!m_handle)
    throw GenTLException("Stream::startStreaming(): Stream is not open");
  // Starting a running stream restarts it. If the old run cannot be stopped without an error, that
  // error goes to the caller and nothing new is started.
  if (m_bufferCount != 0)
    stopStreaming();

  std::shared_ptr<GenApi::CNodeMapRef> nodemap = m_parent->getRemoteNodeMap();
  // Locked before the payload size is read, so that camera settings which determine the size
  // cannot change between the reading and the allocation.
  setParamsLocked(1);

  uint64_t payload = 0;
  try {
    // The producer's size takes precedence if it says that it defines one; otherwise the camera's
    // PayloadSize is used. If neither can be read, the size stays 0.
    if (infoFlag(GenTL::STREAM_INFO_DEFINES_PAYLOADSIZE)) {
      payload = infoNumber(GenTL::STREAM_INFO_PAYLOAD_SIZE);
    } else if (nodemap) {
      GenApi::CIntegerPtr size = nodemap->_GetNode("PayloadSize");
      if (size.IsValid() && GenApi::IsReadable(size))
        payload = static_cast<uint64_t>(size->GetValue());
    }
  } catch (...) {
    // Nothing was announced yet: only the camera's parameters are unlocked
    // again, and the read's failure is reported, not a failure of the unlock.
    try {
      setParamsLocked(0);
    } catch (...) {
    }
    throw;
  }

  // At least one buffer: without any, the acquisition would start with nothing
  // to fill and the stream could never be stopped.
  const uint64_t wanted = minBuffers < 1 ? 1 : static_cast<uint64_t>(minBuffers);
  // With minBuffers 2 and a producer minimum of 3, three buffers are announced; with minBuffers 8,
  // eight. An unavailable minimum reads as 0 and changes nothing.
  const uint64_t count = std::max(wanted, infoNumber(GenTL::STREAM_INFO_BUF_ANNOUNCE_MIN));
  m_bufferCount = count;

  bool ok = true;
  // The first failure ends the loop; the buffers announced so far are removed in the clean-up
  // below.
  for (uint64_t i = 0; ok && i < count; ++i) {
    GenTL::BUFFER_HANDLE buffer = nullptr;
    ok = m_gentl->DSAllocAndAnnounceBuffer(m_handle, static_cast<size_t>(payload), nullptr, &buffer) ==
           GenTL::GC_ERR_SUCCESS &&
         m_gentl->DSQueueBuffer(m_handle, buffer) == GenTL::GC_ERR_SUCCESS;
  }
  // Registered before the acquisition starts, so that the first delivered buffer already finds its
  // event.
  GenTL::EVENT_HANDLE event = nullptr;
  if (ok)
    ok = m_gentl->GCRegisterEvent(m_handle, GenTL::EVENT_NEW_BUFFER, &event) == GenTL::GC_ERR_SUCCESS;
  if (ok) {
    m_event = event;
    // Zero or a negative number acquires without end; 5 stops the data stream's acquisition after
    // five buffers.
    const uint64_t toAcquire = numImages < 1 ? GENTL_INFINITE : static_cast<uint64_t>(numImages);
    ok = m_gentl->DSStartAcquisition(m_handle, GenTL::ACQ_START_FLAGS_DEFAULT, toAcquire) == GenTL::GC_ERR_SUCCESS;
    if (!ok)
      m_gentl->GCUnregisterEvent(m_handle, GenTL::EVENT_NEW_BUFFER);
  }

  if (!ok) {
    // The producer's last error first: the clean-up's calls may replace it.
    const GenTLException failure("Stream::startStreaming()", m_gentl);
    // Discarding takes the buffers out of the producer's queues, which has to happen before they
    // can be revoked. The count is 0 here because the failure may have come after any number of
    // them.
    m_gentl->DSFlushQueue(m_handle, GenTL::ACQ_QUEUE_ALL_DISCARD);
    revokeBuffers(0);
    m_event = nullptr;
    m_bufferCount = 0;
    setParamsLocked(0);
    throw failure;
  }

  try {
    // The camera starts last, when buffers are queued and the data stream is ready to receive.
    executeCommand(m_parent->getRemoteNodeMap(), "AcquisitionStart");
  } catch (...) {
    // The data stream runs already: stop it again before reporting.
    m_buffer.setHandle(nullptr);
    stopDataStream();
    throw;
  }
}

void Stream::stopDataStream()
{
  // The order matters: no more filling, no more events, then empty queues, and only then are the
  // buffers revoked. Their memory was allocated by the producer and must not be used afterwards.
  m_gentl->DSStopAcquisition(m_handle, GenTL::ACQ_STOP_FLAGS_DEFAULT);
  m_gentl->GCUnregisterEvent(m_handle, GenTL::EVENT_NEW_BUFFER);
  m_gentl->DSFlushQueue(m_handle, GenTL::ACQ_QUEUE_ALL_DISCARD);
  revokeBuffers(m_bufferCount);
  m_event = nullptr;
  m_bufferCount = 0;
  setParamsLocked(0);
}

void Stream::stopStreaming()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_bufferCount == 0)
    return;
  // Unbound first, since the buffer behind the view is about to be revoked. A pointer from an
  // earlier grab() then shows an empty buffer.
  m_buffer.setHandle(nullptr);
  std::exception_ptr cameraFailure;
  try {
    executeCommand(m_parent->getRemoteNodeMap(), "AcquisitionStop");
  } catch (...) {
    // The data stream is stopped all the same; the failure is reported after.
    cameraFailure = std::current_exception();
  }
  stopDataStream();
  if (cameraFailure)
    std::rethrow_exception(cameraFailure);
}

const Buffer* Stream::grab(int64_t timeoutMs)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_bufferCount == 0 || !m_event)
    throw GenTLException("Streaming::grab(): Streaming not started");
  // The caller's time with the previous buffer ends here: once queued, it may be filled again. It
  // is unbound beforehand, so a failed call does not lead to queuing it a second time.
  if (GenTL::BUFFER_HANDLE previous = m_buffer.getHandle()) {
    m_buffer.setHandle(nullptr);
    if (m_gentl->DSQueueBuffer(m_handle, previous) != GenTL::GC_ERR_SUCCESS)
      throw GenTLException("Stream::grab()", m_gentl);
  }
  GenTL::EVENT_NEW_BUFFER_DATA data = {};
  size_t size = sizeof data;
  // A negative timeout waits without limit, and 0 only looks whether a buffer is ready.
  const uint64_t timeout = timeoutMs < 0 ? GENTL_INFINITE : static_cast<uint64_t>(timeoutMs);
  const GenTL::GC_ERROR rc = m_gentl->EventGetData(m_event, &data, &size, timeout);
  // Running out of time or an aborted wait is no error. No buffer is bound then, so the next call
  // has nothing to give back.
  if (rc == GenTL::GC_ERR_TIMEOUT || rc == GenTL::GC_ERR_ABORT)
    return nullptr;
  if (rc != GenTL::GC_ERR_SUCCESS)
    throw GenTLException("Stream::grab()", m_gentl);
  m_buffer.setHandle(data.BufferHandle);
  // It is the same object on every call, so its contents are valid only until the next grab or
  // stop.
  return &m_buffer;
}

int32_t Stream::getNumWaitingBuffers() const
{
  // No lock is taken, so this does not wait for a grab() that holds the mutex in another thread.
  GenTL::EVENT_HANDLE event = m_event;
  if (m_bufferCount == 0 || !event)
    return 0;
  uint64_t value = 0;
  size_t size = sizeof value;
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  if (m_gentl->EventGetInfo(event, GenTL::EVENT_NUM_IN_QUEUE, &type, &value, &size) != GenTL::GC_ERR_SUCCESS)
    return 0;
  return static_cast<int32_t>(value);
}

std::shared_ptr<GenApi::CNodeMapRef> Stream::getNodeMap()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_handle && !m_nodeMap) {
    // The port is given the address of m_handle, so it must not be used beyond the life of this
    // stream.
    m_port = std::make_shared<CPort>(m_gentl, &m_handle);
    m_nodeMap = holdingPort(allocNodeMap(m_gentl, m_handle, m_port.get(), nullptr), m_port);
  }
  return m_nodeMap;
}

// A closed stream gives 0, and failures are not reported. A caller cannot tell such a 0 from a
// real one, which suits startStreaming(), where it serves as a lower bound.
uint64_t Stream::infoNumber(GenTL::STREAM_INFO_CMD cmd)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  uint64_t value = 0;
  if (m_handle) {
    size_t size = sizeof value;
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    m_gentl->DSGetInfo(m_handle, cmd, &type, &value, &size);
  }
  return value;
}

bool Stream::infoFlag(GenTL::STREAM_INFO_CMD cmd)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // GenTL's boolean is one byte wide, hence a separate query rather than infoNumber().
  uint8_t value = 0;
  if (m_handle) {
    size_t size = sizeof value;
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    m_gentl->DSGetInfo(m_handle, cmd, &type, &value, &size);
  }
  return value != 0;
}

// These may be called in any state; while the stream is closed, the numbers are 0 and the flags
// false.
uint64_t Stream::getNumDelivered() { return infoNumber(GenTL::STREAM_INFO_NUM_DELIVERED); }
uint64_t Stream::getNumUnderrun() { return infoNumber(GenTL::STREAM_INFO_NUM_UNDERRUN); }
uint64_t Stream::getNumAnnounced() { return infoNumber(GenTL::STREAM_INFO_NUM_ANNOUNCED); }
uint64_t Stream::getNumQueued() { return infoNumber(GenTL::STREAM_INFO_NUM_QUEUED); }
uint64_t Stream::getNumAwaitDelivery() { return infoNumber(GenTL::STREAM_INFO_NUM_AWAIT_DELIVERY); }
uint64_t Stream::getNumStarted() { return infoNumber(GenTL::STREAM_INFO_NUM_STARTED); }
uint64_t Stream::getPayloadSize() { return infoNumber(GenTL::STREAM_INFO_PAYLOAD_SIZE); }
bool Stream::getIsGrabbing() { return infoFlag(GenTL::STREAM_INFO_IS_GRABBING); }
bool Stream::getDefinesPayloadsize() { return infoFlag(GenTL::STREAM_INFO_DEFINES_PAYLOADSIZE); }
uint64_t Stream::getNumChunksMax() { return infoNumber(GenTL::STREAM_INFO_NUM_CHUNKS_MAX); }
uint64_t Stream::getBufAnnounceMin() { return infoNumber(GenTL::STREAM_INFO_BUF_ANNOUNCE_MIN); }
uint64_t Stream::getBufAlignment() { return infoNumber(GenTL::STREAM_INFO_BUF_ALIGNMENT); }

std::string Stream::getTLType()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Unlike the device's getter of this name, there is no parent to ask instead, so a closed stream
  // has no text.
  if (!m_handle)
    return std::string();
  return queryText([&](GenTL::INFO_DATATYPE* type, char* buffer, size_t* size) {
    return m_gentl->DSGetInfo(m_handle, GenTL::STREAM_INFO_TLTYPE, type, buffer, size);
  });
}

} // namespace qzg
