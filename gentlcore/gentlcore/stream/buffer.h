// The buffer module behind BUFFER_HANDLE: one announced buffer of a data
// stream with its memory, its state flags and the description of the data the
// producer last wrote into it.
#pragma once

#include <gentlcore/stream/buffer_segment.h>
#include <gentlcore/chunks/gendc.h>
#include <gentlcore/modules/module.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore {

using GenTL::BUFFER_INFO_CMD;
using GenTL::BUFFER_PART_INFO_CMD;
using GenTL::DS_BUFFER_INFO_STACKED;
using GenTL::DS_BUFFER_PART_INFO_STACKED;
using GenTL::SEGMENT_INFO_CMD;
using GenTL::SINGLE_CHUNK_DATA;

// What the producer reports after filling a buffer.
struct BufferDataInfo
{
  uint64_t size_filled = 0;
  uint64_t data_size = 0;
  bool complete = false;
  bool data_larger_than_buffer = false;
};

// The same description for one (possibly virtual) segment.
struct SegmentDataInfo
{
  uint64_t size_filled = 0;
  uint64_t data_size = 0;
  uint64_t segment_size = 0;
  bool complete = false;
  bool data_larger_than_buffer = false;
  bool completeness_unknown = false;
};

// Abstract: what depends on the image content is answered by the producer's
// hooks. Queries and state operations take the buffer's mutex, which is always
// the innermost lock (stream, then event, then buffer); the plain accessors
// take none. The info hooks run with the mutex held and only while the buffer
// holds new data and is not queued.
class GenTLBuffer : public GenTLModule
{
public:
  // One segment; a null base makes the buffer allocate `size` bytes itself.
  // `owner` (the stream, may be null) names the buffer.
  GenTLBuffer(void* base, size_t size, void* userPointer, bool auxiliary, GenTLHandle* owner);
  // A composite buffer over the consumer's segments.
  GenTLBuffer(const std::vector<BufferSegment>& segments, void* userPointer, GenTLHandle* owner);
  ~GenTLBuffer() override;

  // The first segment's base address in hexadecimal.
  std::string GetID() override;
  std::string GetHandleName() override { return m_handleName; }

  uint8_t* GetFirstSegmentBase() const { return m_segments.empty() ? nullptr : m_segments.front().base; }
  uint8_t* GetBase() const { return GetFirstSegmentBase(); }
  size_t GetFirstSegmentSize() const { return m_segments.empty() ? 0 : m_segments.front().size; }
  size_t GetSize() const { return m_totalSize; }
  void* GetUserPointer() const { return m_userPointer; }
  // The memory handed back at revoke: null for composite buffers and for
  // memory the buffer allocated itself.
  void* GetUserMemoryBase() const;
  std::vector<BufferSegment> GetSegments() const { return m_segments; }
  bool IsAuxiliary() const { return m_auxiliary; }
  bool IsComposite() const { return m_composite; }
  uint64_t GetDataSize();
  bool HasDeliverableData();

  // true also forgets the data; both directions clear the acquiring flag.
  void SetQueued(bool queued);
  bool IsQueued();
  void SetAcquiring(bool acquiring);
  bool IsAcquiring();
  bool HasNewData();
  void ResetDataInfo();
  void SetDataInfo(const BufferDataInfo& info);
  void SetDataInfo(const BufferDataInfo& info, const std::vector<SegmentDataInfo>& segments);
  // The caller holds the buffer's mutex.
  void SetDataInfoUnlocked(const BufferDataInfo& info, const std::vector<SegmentDataInfo>& segments,
                           bool suppressNotification);
  BufferDataInfo GetDataInfo();
  std::vector<SegmentDataInfo> GetSegmentDataInfo();
  // Auxiliary buffers only: true when the memory holds at least `size` bytes afterwards.
  bool GrowAuxiliaryStorage(size_t size);
  // Copies the data and data info of `source`, cut to this buffer's memory.
  // Locks only this buffer; the caller keeps the source from changing.
  void CopyDataFrom(GenTLBuffer& source);

  // DSGetBufferInfo.
  GC_ERROR GetBufferInfo(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  GC_ERROR GetBufferInfoUnlocked(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

  // Parts, stacked and segment queries.
  GC_ERROR GetNumBufferParts(uint32_t* piNumParts);
  GC_ERROR GetBufferPartInfo(uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                             void* pBuffer, size_t* piSize);
  // Without lock and without the multi-part check.
  GC_ERROR GetBufferPartInfoUnlocked(uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                     void* pBuffer, size_t* piSize);
  // Each entry gets its own result; the call fails only for a null or empty
  // array and leaves the thread's last error as it was.
  GC_ERROR GetBufferInfoStacked(DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos);
  GC_ERROR GetBufferPartInfoStacked(DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos);
  GC_ERROR GetNumBufferSegments(uint32_t* piNumSegments);
  GC_ERROR GetBufferSegmentInfo(uint32_t iSegmentIndex, SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                void* pBuffer, size_t* piSize);
  // The buffer memory as a GenDC container; no lock, the caller keeps the
  // buffer from changing.
  GenDCContainerView GetGenDCContainerView() const;

  // DSGetBufferChunkData: the chunk list of the producer's ParseChunkData.
  GC_ERROR GetBufferChunkData(SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks);
  // Layout readers for ParseChunkData; the GEV and U3V readers walk the first
  // `size` bytes of the first segment and expect the buffer's mutex held.
  GC_ERROR ParseChunkDataGEV(uint64_t size, std::vector<SINGLE_CHUNK_DATA>& chunks);
  GC_ERROR ParseChunkDataU3V(uint64_t size, std::vector<SINGLE_CHUNK_DATA>& chunks);
  static GC_ERROR ParseChunkDataGenDC(const void* data, uint64_t length, std::vector<SINGLE_CHUNK_DATA>& chunks);

  // The acquisition that last put this buffer's block into the output queue
  // (used by the stream's block counting; 0: none). Exchanging it lets a
  // refreshed block hand its mark to the auxiliary buffer that replaced it.
  uint64_t GetDeliveryMark() const { return m_deliveryMark.load(std::memory_order_relaxed); }
  uint64_t ExchangeDeliveryMark(uint64_t mark) { return m_deliveryMark.exchange(mark, std::memory_order_relaxed); }

  // Info hooks of the producer.
  virtual GC_ERROR GetTimestampNs(uint64_t& out) = 0;
  virtual GC_ERROR GetTimestamp(uint64_t& out) = 0;
  virtual GC_ERROR GetWidth(size_t& out) = 0;
  virtual GC_ERROR GetHeight(size_t& out) = 0;
  virtual GC_ERROR GetXOffset(size_t& out) = 0;
  virtual GC_ERROR GetYOffset(size_t& out) = 0;
  virtual GC_ERROR GetXPadding(size_t& out) = 0;
  virtual GC_ERROR GetYPadding(size_t& out) = 0;
  virtual GC_ERROR GetDeliveredImageHeight(size_t& out) = 0;
  virtual GC_ERROR GetFrameID(uint64_t& out) = 0;
  virtual GC_ERROR GetImagePresent(bool& out) = 0;
  virtual GC_ERROR GetImageOffset(size_t& out) = 0;
  virtual GC_ERROR GetPayloadType(int32_t& out) = 0;
  virtual GC_ERROR GetPixelFormat(uint64_t& out) = 0;
  virtual GC_ERROR GetPixelFormatNamespace(int32_t& out) = 0;
  virtual GC_ERROR GetDeliveredChunkPayloadSize(size_t& out) = 0;
  virtual GC_ERROR GetChunkLayoutID(uint64_t& out) = 0;
  virtual GC_ERROR GetFileName(std::string& out) = 0;
  virtual GC_ERROR GetPixelEndianness(int32_t& out) = 0;
  virtual GC_ERROR GetContainsChunkData(bool& out) = 0;
  // Part hooks; the defaults fail with an internal error. Each refuses a part
  // index it does not know.
  virtual GC_ERROR GetNumParts(uint32_t& out);
  virtual GC_ERROR GetPartBase(uint32_t part, void*& out);
  virtual GC_ERROR GetPartDataSize(uint32_t part, size_t& out);
  virtual GC_ERROR GetPartDataType(uint32_t part, uint32_t& out);
  virtual GC_ERROR GetPartDataFormat(uint32_t part, uint64_t& out);
  virtual GC_ERROR GetPartDataFormatNamespace(uint32_t part, uint64_t& out);
  virtual GC_ERROR GetPartWidth(uint32_t part, size_t& out);
  virtual GC_ERROR GetPartHeight(uint32_t part, size_t& out);
  virtual GC_ERROR GetPartXOffset(uint32_t part, size_t& out);
  virtual GC_ERROR GetPartYOffset(uint32_t part, size_t& out);
  virtual GC_ERROR GetPartXPadding(uint32_t part, size_t& out);
  virtual GC_ERROR GetPartSourceID(uint32_t part, uint64_t& out);
  virtual GC_ERROR GetPartRegionID(uint32_t part, uint64_t& out);
  virtual GC_ERROR GetPartDataPurposeID(uint32_t part, uint64_t& out);
  virtual GC_ERROR GetPartDeliveredImageHeight(uint32_t part, size_t& out);
  // Copies the producer's own per-buffer description from a buffer of the same class.
  virtual void CopyProducerInfoFrom(GenTLBuffer& source) = 0;
  // Called after GrowAuxiliaryStorage changed the memory.
  virtual void OnStorageResized() = 0;
  // Called after new data info was set, when the branding asks for it.
  virtual void OnDataInfoSet() {}
  // The chunk list of the data (handed in empty), through one of the layout readers.
  virtual GC_ERROR ParseChunkData(std::vector<SINGLE_CHUNK_DATA>& chunks) = 0;
  // BUFFER_INFO commands from 1000 on.
  virtual GC_ERROR GetCustomBufferInfo(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                       size_t* piSize);
  // BUFFER_PART_INFO commands from 1000 on.
  virtual GC_ERROR GetCustomBufferPartInfo(uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd,
                                           INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

protected:
  // A buffer has no register access of its own.
  bool IsPortImplemented() override { return false; }
  std::string GetModuleName() override { return "TLBuffer"; }
  std::string GetPortName() override { return "BufferPort"; }

private:
  void Init(const std::vector<BufferSegment>& segments, bool composite, void* userPointer, bool auxiliary,
            GenTLHandle* owner);
  bool HasDataToReport() const { return m_newData && !m_queued; }
  GC_ERROR ParseChunkDataTrailers(uint64_t size, bool bigEndian, const char* layoutText,
                                  std::vector<SINGLE_CHUNK_DATA>& chunks);
  GC_ERROR SegmentDataEntry(uint32_t index, SEGMENT_INFO_CMD cmd, INFO_DATATYPE* piType, void* pBuffer,
                            size_t* piSize);

  std::string m_handleName;
  std::vector<BufferSegment> m_segments;
  size_t m_totalSize = 0;
  bool m_composite = false;
  void* m_userPointer = nullptr;
  std::vector<uint8_t> m_storage;
  bool m_auxiliary = false;
  bool m_newData = false;
  BufferDataInfo m_dataInfo;
  std::vector<SegmentDataInfo> m_segmentData;
  bool m_multiPart = false;
  bool m_flows = false;
  bool m_queued = false;
  bool m_acquiring = false;
  std::atomic<uint64_t> m_deliveryMark{0};
};

// True when the list is not empty and every segment has a base and a size.
bool AreSegmentsValid(const std::vector<BufferSegment>& segments);

} // namespace GenTLCore
