// The view of the buffer that a stream's last grab delivered: every property
// is asked from the producer (DSGetBufferInfo, DSGetBufferPartInfo) or, for
// chunk-data payloads, read from the chunk features of the device's node map.
#pragma once

#include <GenTL/GenTL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace GenApi {
class CChunkAdapter;
class CNodeMapRef;
}

namespace qzg {

class GenTLWrapper;
class Stream;

// Owned by its stream and used by the thread that grabs from it; no lock. The
// getters never fail: what cannot be read gives 0, null, false or an empty
// text (getNumberOfParts gives 1 while no buffer is bound). The part index
// counts only for multi-part buffers.
class Buffer
{
public:
  Buffer(const std::shared_ptr<const GenTLWrapper>& gentl, Stream* parent);
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Binds a delivered buffer; null unbinds.
  void setHandle(GenTL::BUFFER_HANDLE handle);
  // The device's node map for chunk features (empty detaches) and its TL type.
  // With the camera's chunk mode on, each complete buffer bound afterwards is
  // attached to the chunk adapter of the TL type ("GEV", "U3V", else generic),
  // so that the node map's chunk features show its values.
  void setNodemap(const std::shared_ptr<GenApi::CNodeMapRef>& nodemap, const std::string& tltype);
  GenTL::BUFFER_HANDLE getHandle() const { return m_handle; }

  uint32_t getNumberOfParts() const;
  void* getBufferBase() const;
  size_t getBufferSize() const;
  void* getBase(uint32_t part) const;
  size_t getSize(uint32_t part) const;
  void* getUserPtr() const;
  uint64_t getTimestamp() const;
  bool getNewData() const;
  bool getIsQueued() const;
  bool getIsAcquiring() const;
  bool getIsIncomplete() const;
  std::string getTLType() const;
  size_t getSizeFilled() const;
  size_t getDataType(uint32_t part) const;
  size_t getWidth(uint32_t part) const;
  size_t getHeight(uint32_t part) const;
  size_t getXOffset(uint32_t part) const;
  size_t getYOffset(uint32_t part) const;
  size_t getXPadding(uint32_t part) const;
  size_t getYPadding() const;
  uint64_t getFrameID() const;
  bool getImagePresent(uint32_t part) const;
  size_t getPayloadType() const;
  uint64_t getPixelFormat(uint32_t part) const;
  uint64_t getPixelFormatNamespace(uint32_t part) const;
  uint64_t getSourceID(uint32_t part) const;
  uint64_t getRegionID(uint32_t part) const;
  uint64_t getDataPurposeID(uint32_t part) const;
  size_t getDeliveredImageHeight(uint32_t part) const;
  size_t getDeliveredChunkPayloadSize() const;
  uint64_t getChunkLayoutID() const;
  std::string getFilename() const;
  bool isBigEndian() const;
  size_t getDataSize() const;
  // Nanoseconds: the producer's own, else the raw timestamp converted with the
  // device's timestamp frequency.
  uint64_t getTimestampNS() const;
  bool getDataLargerThanBuffer() const;
  bool getContainsChunkdata() const;

private:
  GenTL::DS_HANDLE stream() const;
  bool bound() const;
  // BUFFER_INFO value of `size` bytes; false (value 0) on failure.
  bool info(GenTL::BUFFER_INFO_CMD cmd, void* value, size_t size) const;
  template <class T>
  T infoValue(GenTL::BUFFER_INFO_CMD cmd) const;
  bool infoFlag(GenTL::BUFFER_INFO_CMD cmd) const;
  template <class T>
  T partValue(uint32_t part, GenTL::BUFFER_PART_INFO_CMD cmd) const;
  // The chunk feature's value when the payload is chunk data with a node map.
  bool chunkValue(const char* feature, int64_t& value) const;
  bool isChunkPayload() const;

  std::shared_ptr<const GenTLWrapper> m_gentl;
  Stream* m_parent;
  GenTL::BUFFER_HANDLE m_handle = nullptr;
  uint64_t m_payloadType = 0;
  bool m_multiPart = false;
  void attach();

  std::shared_ptr<GenApi::CNodeMapRef> m_nodemap;
  std::shared_ptr<GenApi::CChunkAdapter> m_adapter;
  bool m_genericAdapter = false;
};

// A text of DSGetBufferInfo; empty unless both handles are set and it is a string.
std::string getBufferInfoString(const std::shared_ptr<const GenTLWrapper>& gentl, GenTL::DS_HANDLE stream,
                                GenTL::BUFFER_HANDLE buffer, GenTL::BUFFER_INFO_CMD cmd);

} // namespace qzg
