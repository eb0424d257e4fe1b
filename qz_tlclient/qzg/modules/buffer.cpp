/*
 * Answers questions about one buffer of a stream by asking the GenTL producer at each call; only
 * the payload type and the multi-part flag are kept, from setHandle. Most image getters choose
 * their source in a fixed order: the part's info for multi-part buffers, else the camera's chunk
 * value, else the producer's buffer info. setNodemap builds the chunk adapter but attaches
 * nothing, so it has to come before the setHandle call whose chunks are to be read. Queries on an
 * unbound buffer mostly give zero, false or an empty text.
 */
#include "buffer.h"

#include "device.h"
#include "stream.h"

#include <qzg/binding/gentl_wrapper.h>
#include <qzg/binding/info_text.h>
#include <qzg/nodes/features.h>

#include <GenApi/ChunkAdapterGeneric.h>

#include <GenApi/NodeMapRef.h>

#include <algorithm>
#include <exception>
#include <type_traits>
#include <vector>

namespace qzg {
namespace {

// An 8-byte answer as the type asked for (pointers included).
template <class T>
T as(uint64_t value)
{
  // `if constexpr` drops the branch that does not fit T; a static_cast from an integer to a
  // pointer would not compile.
  if constexpr (std::is_pointer<T>::value)
    return reinterpret_cast<T>(static_cast<uintptr_t>(value));
  else
    return static_cast<T>(value);
}

} // namespace

// The parent is a plain pointer that is not owned here and is followed at each query, so the
// stream must outlive the use of this object.
Buffer::Buffer(const std::shared_ptr<const GenTLWrapper>& gentl, Stream* parent) : m_gentl(gentl), m_parent(parent) {}

Buffer::~Buffer()
{
  if (m_adapter) {
    // An exception that left a destructor would end the program, so a failing detach is swallowed.
    try {
      m_adapter->DetachBuffer();
    } catch (...) {
    }
  }
}

// Looked up at each call, not stored, so the queries follow the stream's present handle.
GenTL::DS_HANDLE Buffer::stream() const { return m_parent ? m_parent->getHandle() : nullptr; }

bool Buffer::bound() const { return m_handle && stream(); }

void Buffer::setHandle(GenTL::BUFFER_HANDLE handle)
{
  // The handle is set before the query below because info() reads it. The other two are reset
  // first, so a failed payload query leaves a single-part buffer without chunks, not the previous
  // buffer's kind.
  m_handle = handle;
  m_payloadType = 0;
  m_multiPart = false;
  if (!handle) {
    if (m_adapter)
      m_adapter->DetachBuffer();
    return;
  }
  uint64_t type = 0;
  if (info(GenTL::BUFFER_INFO_PAYLOADTYPE, &type, sizeof type)) {
    m_payloadType = type;
    m_multiPart = type == GenTL::PAYLOAD_TYPE_MULTI_PART;
  }
  // An incomplete buffer's chunks cannot be trusted: it is not attached.
  if (m_adapter && !infoFlag(GenTL::BUFFER_INFO_IS_INCOMPLETE))
    attach();
}

void Buffer::attach()
{
  // What the producer says about the data is bounded by the buffer: nothing
  // outside it is ever read.
  uint8_t* base = infoValue<uint8_t*>(GenTL::BUFFER_INFO_BASE);
  const size_t size = infoValue<size_t>(GenTL::BUFFER_INFO_SIZE);
  // A filled size beyond the buffer is cut down: 1200 reported for a buffer of 1000 bytes becomes
  // 1000.
  const size_t filled = std::min(infoValue<size_t>(GenTL::BUFFER_INFO_SIZE_FILLED), size);
  if (!m_genericAdapter) {
    m_adapter->AttachBuffer(base, static_cast<int64_t>(filled));
    return;
  }
  // No layout can be read from the bytes of other transport layers: the
  // producer lists the chunks; a chunk that does not lie inside the buffer is
  // left out.
  std::vector<GenApi::SingleChunkData_t> chunks;
  // Asked twice: without an array for the number of records, then with an array of that length. If
  // either call fails, an empty list is attached.
  size_t count = 0;
  if (m_gentl->DSGetBufferChunkData(stream(), m_handle, nullptr, &count) == GenTL::GC_ERR_SUCCESS && count > 0) {
    std::vector<GenTL::SINGLE_CHUNK_DATA> records(count);
    // The second call may change `count`, so the loop is also bounded by the records allocated.
    if (m_gentl->DSGetBufferChunkData(stream(), m_handle, records.data(), &count) == GenTL::GC_ERR_SUCCESS)
      for (size_t i = 0; i < count && i < records.size(); ++i) {
        const GenTL::SINGLE_CHUNK_DATA& r = records[i];
        // The order matters: a negative offset is refused before the cast, and an offset past the
        // end before the subtraction, which would otherwise wrap. Comparing the length with the
        // remaining bytes also avoids an overflowing sum. In 1000 bytes, offset 900 with length
        // 100 is inside, length 101 is not.
        const bool inside = r.ChunkOffset >= 0 && static_cast<uint64_t>(r.ChunkOffset) <= size &&
                            r.ChunkLength <= size - static_cast<uint64_t>(r.ChunkOffset);
        if (inside)
          chunks.push_back({r.ChunkID, r.ChunkOffset, r.ChunkLength});
      }
  }
  // The cast relies on setNodemap, which sets m_genericAdapter only for transport layers other
  // than GEV and U3V; that test and makeChunkAdapter must agree on the adapter's type.
  static_cast<GenApi::CChunkAdapterGeneric&>(*m_adapter)
    .AttachBuffer(base, chunks.data(), static_cast<int64_t>(chunks.size()));
}

void Buffer::setNodemap(const std::shared_ptr<GenApi::CNodeMapRef>& nodemap, const std::string& tltype)
{
  // The old adapter lets go of its buffer before it is replaced.
  if (m_adapter)
    m_adapter->DetachBuffer();
  m_nodemap = nodemap;
  m_adapter.reset();
  m_genericAdapter = false;
  // Chunk mode is looked at only here: switching it on later gives no adapter until setNodemap is
  // called again.
  if (nodemap && getBoolean(nodemap, "ChunkModeActive")) {
    m_adapter = makeChunkAdapter(nodemap, tltype);
    m_genericAdapter = tltype != "GEV" && tltype != "U3V";
  }
}

// `size` is a copy, so the length the producer reports back is dropped, and so is the type.
// Callers start from a zeroed value and choose a width that suits the command.
bool Buffer::info(GenTL::BUFFER_INFO_CMD cmd, void* value, size_t size) const
{
  GenTL::DS_HANDLE ds = stream();
  if (!ds || !m_handle)
    return false;
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  return m_gentl->DSGetBufferInfo(ds, m_handle, cmd, &type, value, &size) == GenTL::GC_ERR_SUCCESS;
}

template <class T>
T Buffer::infoValue(GenTL::BUFFER_INFO_CMD cmd) const
{
  // Zeroed in full, so on a little-endian host an answer narrower than 8 bytes still reads as the
  // right number.
  uint64_t value = 0;
  return info(cmd, &value, sizeof value) ? as<T>(value) : T();
}

bool Buffer::infoFlag(GenTL::BUFFER_INFO_CMD cmd) const
{
  // The producer's result is not looked at: an unwritten flag stays false.
  uint8_t value = 0;
  info(cmd, &value, sizeof value);
  return value != 0;
}

template <class T>
T Buffer::partValue(uint32_t part, GenTL::BUFFER_PART_INFO_CMD cmd) const
{
  // The producer's result is not checked; a part value that was not written reads as zero or a
  // null pointer.
  uint64_t value = 0;
  GenTL::DS_HANDLE ds = stream();
  if (ds && m_handle) {
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    size_t size = sizeof value;
    m_gentl->DSGetBufferPartInfo(ds, m_handle, part, cmd, &type, &value, &size);
  }
  return as<T>(value);
}

// Uses the type kept by setHandle, whereas getPayloadType asks the producer again.
bool Buffer::isChunkPayload() const { return m_payloadType == GenTL::PAYLOAD_TYPE_CHUNK_DATA; }

// Reads a chunk feature through the node map. False tells the caller to fall back on the
// producer's own info; `value` is then unchanged, since the assignment happens only if getInteger
// returns.
bool Buffer::chunkValue(const char* feature, int64_t& value) const
{
  if (!isChunkPayload() || !m_nodemap || !bound())
    return false;
  try {
    value = getInteger(m_nodemap, feature, nullptr, nullptr, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

uint32_t Buffer::getNumberOfParts() const
{
  if (m_multiPart) {
    // Stays 0 when the producer does not write a count.
    uint32_t parts = 0;
    m_gentl->DSGetNumBufferParts(stream(), m_handle, &parts);
    return parts;
  }
  // A payload of chunks alone carries no image, hence no part. Anything else that is not
  // multi-part counts as one, an unbound buffer included.
  if (bound() && infoValue<uint64_t>(GenTL::BUFFER_INFO_PAYLOADTYPE) == GenTL::PAYLOAD_TYPE_CHUNK_ONLY)
    return 0;
  return 1;
}

void* Buffer::getBufferBase() const { return infoValue<void*>(GenTL::BUFFER_INFO_BASE); }

size_t Buffer::getBufferSize() const { return infoValue<size_t>(GenTL::BUFFER_INFO_SIZE); }

void* Buffer::getBase(uint32_t part) const
{
  if (m_multiPart)
    return partValue<void*>(part, GenTL::BUFFER_PART_INFO_BASE);
  uint8_t* base = infoValue<uint8_t*>(GenTL::BUFFER_INFO_BASE);
  size_t offset = 0;
  // The image may start behind other data. Without a reported offset the buffer's start is used,
  // and a null base gets no offset added.
  if (base && info(GenTL::BUFFER_INFO_IMAGEOFFSET, &offset, sizeof offset))
    return base + offset;
  return base;
}

size_t Buffer::getSize(uint32_t part) const
{
  if (m_multiPart)
    return partValue<size_t>(part, GenTL::BUFFER_PART_INFO_DATA_SIZE);
  const size_t size = infoValue<size_t>(GenTL::BUFFER_INFO_SIZE);
  size_t offset = 0;
  // Matches getBase: with offset 64 in a buffer of 1000 bytes, 936 remain. An offset past the end
  // gives 0 instead of wrapping, so Image copies nothing.
  if (info(GenTL::BUFFER_INFO_IMAGEOFFSET, &offset, sizeof offset))
    return offset <= size ? size - offset : 0;
  return size;
}

void* Buffer::getUserPtr() const { return infoValue<void*>(GenTL::BUFFER_INFO_USER_PTR); }

uint64_t Buffer::getTimestamp() const
{
  // The camera's chunk timestamp wins over the producer's; getTimestampNS does not use it.
  int64_t chunk = 0;
  if (!m_multiPart && chunkValue("ChunkTimestamp", chunk))
    return static_cast<uint64_t>(chunk);
  return infoValue<uint64_t>(GenTL::BUFFER_INFO_TIMESTAMP);
}

bool Buffer::getNewData() const { return infoFlag(GenTL::BUFFER_INFO_NEW_DATA); }
bool Buffer::getIsQueued() const { return infoFlag(GenTL::BUFFER_INFO_IS_QUEUED); }
bool Buffer::getIsAcquiring() const { return infoFlag(GenTL::BUFFER_INFO_IS_ACQUIRING); }
bool Buffer::getIsIncomplete() const { return infoFlag(GenTL::BUFFER_INFO_IS_INCOMPLETE); }

std::string Buffer::getTLType() const
{
  return getBufferInfoString(m_gentl, stream(), m_handle, GenTL::BUFFER_INFO_TLTYPE);
}

size_t Buffer::getSizeFilled() const { return infoValue<size_t>(GenTL::BUFFER_INFO_SIZE_FILLED); }

size_t Buffer::getDataType(uint32_t part) const
{
  return m_multiPart ? partValue<size_t>(part, GenTL::BUFFER_PART_INFO_DATA_TYPE) : 0;
}

// Defines one getter with the order part, chunk, buffer info. A null chunk name skips the chunk
// step, for values that are read from the producer alone.
#define QZG_IMAGE_GETTER(getter, partCmd, chunk, infoCmd) \
  size_t Buffer::getter(uint32_t part) const \
  { \
    if (m_multiPart) \
      return partValue<size_t>(part, GenTL::partCmd); \
    int64_t value = 0; \
    if (chunk && chunkValue(chunk, value)) \
      return static_cast<size_t>(value); \
    return infoValue<size_t>(GenTL::infoCmd); \
  }

// getHeight and getDeliveredImageHeight name the same chunk, so they agree whenever that chunk can
// be read.
QZG_IMAGE_GETTER(getWidth, BUFFER_PART_INFO_WIDTH, "ChunkWidth", BUFFER_INFO_WIDTH)
QZG_IMAGE_GETTER(getHeight, BUFFER_PART_INFO_HEIGHT, "ChunkHeight", BUFFER_INFO_HEIGHT)
QZG_IMAGE_GETTER(getXOffset, BUFFER_PART_INFO_XOFFSET, "ChunkOffsetX", BUFFER_INFO_XOFFSET)
QZG_IMAGE_GETTER(getYOffset, BUFFER_PART_INFO_YOFFSET, "ChunkOffsetY", BUFFER_INFO_YOFFSET)
QZG_IMAGE_GETTER(getXPadding, BUFFER_PART_INFO_XPADDING, nullptr, BUFFER_INFO_XPADDING)
QZG_IMAGE_GETTER(getDeliveredImageHeight, BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT, "ChunkHeight",
                 BUFFER_INFO_DELIVERED_IMAGEHEIGHT)
#undef QZG_IMAGE_GETTER

size_t Buffer::getYPadding() const { return m_multiPart ? 0 : infoValue<size_t>(GenTL::BUFFER_INFO_YPADDING); }

uint64_t Buffer::getFrameID() const { return infoValue<uint64_t>(GenTL::BUFFER_INFO_FRAMEID); }

bool Buffer::getImagePresent(uint32_t part) const
{
  if (m_multiPart) {
    // The range test relies on the GenTL numbering, where the image types lie between these two. A
    // failed query gives 0, the unknown type, which is outside the range.
    const size_t type = partValue<size_t>(part, GenTL::BUFFER_PART_INFO_DATA_TYPE);
    return type >= GenTL::PART_DATATYPE_2D_IMAGE && type <= GenTL::PART_DATATYPE_CONFIDENCE_MAP;
  }
  // Chunk payloads with a node map count as holding an image without asking the producer.
  if (isChunkPayload() && m_nodemap)
    return true;
  return infoFlag(GenTL::BUFFER_INFO_IMAGEPRESENT);
}

size_t Buffer::getPayloadType() const { return infoValue<size_t>(GenTL::BUFFER_INFO_PAYLOADTYPE); }

uint64_t Buffer::getPixelFormat(uint32_t part) const
{
  if (m_multiPart)
    return partValue<uint64_t>(part, GenTL::BUFFER_PART_INFO_DATA_FORMAT);
  int64_t value = 0;
  if (chunkValue("ChunkPixelFormat", value))
    return static_cast<uint64_t>(value);
  return infoValue<uint64_t>(GenTL::BUFFER_INFO_PIXELFORMAT);
}

uint64_t Buffer::getPixelFormatNamespace(uint32_t part) const
{
  if (m_multiPart)
    return partValue<uint64_t>(part, GenTL::BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE);
  return infoValue<uint64_t>(GenTL::BUFFER_INFO_PIXELFORMAT_NAMESPACE);
}

uint64_t Buffer::getSourceID(uint32_t part) const
{
  return m_multiPart ? partValue<uint64_t>(part, GenTL::BUFFER_PART_INFO_SOURCE_ID) : 0;
}

uint64_t Buffer::getRegionID(uint32_t part) const
{
  return m_multiPart ? partValue<uint64_t>(part, GenTL::BUFFER_PART_INFO_REGION_ID) : 0;
}

uint64_t Buffer::getDataPurposeID(uint32_t part) const
{
  return m_multiPart ? partValue<uint64_t>(part, GenTL::BUFFER_PART_INFO_DATA_PURPOSE_ID) : 0;
}

size_t Buffer::getDeliveredChunkPayloadSize() const
{
  return infoValue<size_t>(GenTL::BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE);
}

uint64_t Buffer::getChunkLayoutID() const { return infoValue<uint64_t>(GenTL::BUFFER_INFO_CHUNKLAYOUTID); }

std::string Buffer::getFilename() const
{
  return getBufferInfoString(m_gentl, stream(), m_handle, GenTL::BUFFER_INFO_FILENAME);
}

bool Buffer::isBigEndian() const
{
  GenTL::DS_HANDLE ds = stream();
  if (!ds || !m_handle)
    return false;
  // Queried directly because the answer's type is checked too: a failed query or one of another
  // type counts as not big-endian.
  int32_t value = 0;
  size_t size = sizeof value;
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  return m_gentl->DSGetBufferInfo(ds, m_handle, GenTL::BUFFER_INFO_PIXEL_ENDIANNESS, &type, &value, &size) ==
           GenTL::GC_ERR_SUCCESS &&
         type == GenTL::INFO_DATATYPE_INT32 && value == GenTL::PIXELENDIANNESS_BIG;
}

size_t Buffer::getDataSize() const { return infoValue<size_t>(GenTL::BUFFER_INFO_DATA_SIZE); }

uint64_t Buffer::getTimestampNS() const
{
  const uint64_t ns = infoValue<uint64_t>(GenTL::BUFFER_INFO_TIMESTAMP_NS);
  // Zero stands for a producer that gives no nanoseconds; the raw timestamp is then scaled by the
  // device's tick frequency.
  if (ns != 0)
    return ns;
  uint64_t frequency = 0;
  if (m_parent && m_parent->getParent())
    frequency = m_parent->getParent()->getTimestampFrequency();
  const uint64_t raw = infoValue<uint64_t>(GenTL::BUFFER_INFO_TIMESTAMP);
  const uint64_t second = 1000000000ull;
  // An unknown frequency returns the raw ticks unscaled; at 1 GHz ticks already are nanoseconds.
  // Otherwise 250000001 ticks at 125 MHz give 2 whole seconds plus 1 * 1000000000 / 125000000 = 8,
  // so 2000000008. Multiplying the whole raw value first would overflow 64 bits after about 147
  // seconds of ticks at that rate.
  if (frequency == 0 || frequency == second)
    return raw;
  // Whole seconds exact, the fraction rounded down.
  return raw / frequency * second + raw % frequency * second / frequency;
}

bool Buffer::getDataLargerThanBuffer() const { return infoFlag(GenTL::BUFFER_INFO_DATA_LARGER_THAN_BUFFER); }

bool Buffer::getContainsChunkdata() const
{
  if (isChunkPayload())
    return true;
  return infoFlag(GenTL::BUFFER_INFO_CONTAINS_CHUNKDATA);
}

std::string getBufferInfoString(const std::shared_ptr<const GenTLWrapper>& gentl, GenTL::DS_HANDLE stream,
                                GenTL::BUFFER_HANDLE buffer, GenTL::BUFFER_INFO_CMD cmd)
{
  // Refused before the producer is called, so an unbound buffer gives an empty text.
  if (!stream || !buffer)
    return std::string();
  // queryText supplies the zeroed buffer and checks result and type. It runs the lambda before
  // returning, so capturing by reference is enough.
  return queryText([&](GenTL::INFO_DATATYPE* type, char* text, size_t* size) {
    return gentl->DSGetBufferInfo(stream, buffer, cmd, type, text, size);
  });
}

} // namespace qzg
