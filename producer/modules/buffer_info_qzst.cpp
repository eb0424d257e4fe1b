// The answers of a buffer to DSGetBufferInfo and DSGetBufferPartInfo.
#include "buffer_qzst.h"

#include <gentlcore/os/tls_control.h>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
// Shared by the checks below, so that a buffer that is too small gives the same code and text
// whichever query meets it.
GC_ERROR tooSmallError() { return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL, "Buffer too small for the data"); }
} // namespace

GC_ERROR GenTLBufferQZST::checkTooSmall() { return tooSmall ? tooSmallError() : GenTL::GC_ERR_SUCCESS; }

// Finds the part for queries that carry no part index and so make sense for exactly one image. The
// size check comes first, as the parts of a buffer that is too small must not be reported. The
// output is set only on success.
GC_ERROR GenTLBufferQZST::singlePart(const BufferPart*& part)
{
  if (tooSmall)
    return tooSmallError();
  if (parts.empty())
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, "Buffer has no image");
  if (parts.size() > 1)
    return RecordError(GenTL::GC_ERR_NO_DATA, "Buffer has several parts");
  // Points into the parts list, so callers read from it at once and do not keep it.
  part = &parts.front();
  return GenTL::GC_ERR_SUCCESS;
}

// Unlike singlePart, this accepts a buffer with one part as well as one with several.
GC_ERROR GenTLBufferQZST::partAt(uint32_t index, const BufferPart*& part)
{
  if (tooSmall)
    return tooSmallError();
  if (parts.empty())
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, "Buffer has no parts");
  // With two parts, 0 and 1 are valid and 2 is refused. An empty list was handled before, so index
  // 0 then gives GC_ERR_NOT_AVAILABLE and not GC_ERR_INVALID_PARAMETER.
  if (index >= parts.size())
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "Part index out of range");
  part = &parts[index];
  return GenTL::GC_ERR_SUCCESS;
}

// Defines a whole member function, so the expression can use the buffer's fields directly. It is
// evaluated only after the check has passed; on an error the caller's variable stays untouched.
#define QZ_SIMPLE_ANSWER(name, type, expr) \
  GC_ERROR GenTLBufferQZST::name(type& out) \
  { \
    const GC_ERROR rc = checkTooSmall(); \
    if (rc == GenTL::GC_ERR_SUCCESS) \
      out = (expr); \
    return rc; \
  }

// Takes the bare name of a BufferPart field, not an expression, and casts it to the output type
// itself.
#define QZ_SINGLE_PART_ANSWER(name, type, field) \
  GC_ERROR GenTLBufferQZST::name(type& out) \
  { \
    const BufferPart* part = nullptr; \
    const GC_ERROR rc = singlePart(part); \
    if (rc == GenTL::GC_ERR_SUCCESS) \
      out = static_cast<type>(part->field); \
    return rc; \
  }

// Here the expression refers to the local variable part, which is set by the time it is evaluated.
// Any cast has to be written in the expression.
#define QZ_PART_ANSWER(name, type, expr) \
  GC_ERROR GenTLBufferQZST::name(uint32_t index, type& out) \
  { \
    const BufferPart* part = nullptr; \
    const GC_ERROR rc = partAt(index, part); \
    if (rc == GenTL::GC_ERR_SUCCESS) \
      out = (expr); \
    return rc; \
  }

// Both timestamp queries return the same field unconverted. The chunk payload size is all of
// usedSize, images included, once chunk data is present, and 0 before.
QZ_SIMPLE_ANSWER(GetTimestampNs, uint64_t, timestamp)
QZ_SIMPLE_ANSWER(GetTimestamp, uint64_t, timestamp)
QZ_SINGLE_PART_ANSWER(GetWidth, size_t, width)
QZ_SINGLE_PART_ANSWER(GetHeight, size_t, height)
QZ_SINGLE_PART_ANSWER(GetXOffset, size_t, xOffset)
QZ_SINGLE_PART_ANSWER(GetYOffset, size_t, yOffset)
QZ_SINGLE_PART_ANSWER(GetXPadding, size_t, xPadding)
QZ_SINGLE_PART_ANSWER(GetDeliveredImageHeight, size_t, height)
QZ_SINGLE_PART_ANSWER(GetPixelFormat, uint64_t, pixelFormat)
QZ_SIMPLE_ANSWER(GetFrameID, uint64_t, frameId)
QZ_SIMPLE_ANSWER(GetImageOffset, size_t, 0)
QZ_SIMPLE_ANSWER(GetPixelFormatNamespace, int32_t, GenTL::PIXELFORMAT_NAMESPACE_PFNC_32BIT)
QZ_SIMPLE_ANSWER(GetDeliveredChunkPayloadSize, size_t, chunkDataPresent ? static_cast<size_t>(usedSize) : 0)
QZ_SIMPLE_ANSWER(GetChunkLayoutID, uint64_t, 0)
QZ_SIMPLE_ANSWER(GetFileName, std::string, std::string())
QZ_SIMPLE_ANSWER(GetPixelEndianness, int32_t, GenTL::PIXELENDIANNESS_LITTLE)
QZ_SIMPLE_ANSWER(GetContainsChunkData, bool, chunkDataPresent)

GC_ERROR GenTLBufferQZST::GetYPadding(size_t& out)
{
  // Written out because the answer is a constant and the single-part macro accepts only a field
  // name; the usual errors still apply.
  const BufferPart* part = nullptr;
  const GC_ERROR rc = singlePart(part);
  if (rc == GenTL::GC_ERR_SUCCESS)
    out = 0;
  return rc;
}

// Answers true or an error, never false. Several parts are fine here, although GetWidth then
// reports GC_ERR_NO_DATA.
GC_ERROR GenTLBufferQZST::GetImagePresent(bool& out)
{
  const GC_ERROR rc = checkTooSmall();
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  if (parts.empty())
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, "Buffer has no image");
  out = true;
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLBufferQZST::GetPayloadType(int32_t& out)
{
  const GC_ERROR rc = checkTooSmall();
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  // The number of parts decides first. One image with chunk data is still an image payload; the
  // chunk flag matters only when there are no parts.
  if (parts.size() == 1)
    out = GenTL::PAYLOAD_TYPE_IMAGE;
  else if (parts.size() > 1)
    out = GenTL::PAYLOAD_TYPE_MULTI_PART;
  else
    out = chunkDataPresent ? GenTL::PAYLOAD_TYPE_CHUNK_ONLY : GenTL::PAYLOAD_TYPE_UNKNOWN;
  return GenTL::GC_ERR_SUCCESS;
}

// No parts is a valid answer of 0 here, whereas the queries for a single part treat it as an
// error.
GC_ERROR GenTLBufferQZST::GetNumParts(uint32_t& out)
{
  const GC_ERROR rc = checkTooSmall();
  if (rc == GenTL::GC_ERR_SUCCESS)
    out = static_cast<uint32_t>(parts.size());
  return rc;
}

// The address leads into the buffer's own memory, not to a copy, so it is of use only while that
// memory exists.
QZ_PART_ANSWER(GetPartBase, void*, static_cast<void*>(GetBase() + part->offset))
QZ_PART_ANSWER(GetPartDataSize, size_t, static_cast<size_t>(part->size))
QZ_PART_ANSWER(GetPartDataType, uint32_t, static_cast<uint32_t>(part->dataType))
QZ_PART_ANSWER(GetPartDataFormat, uint64_t, part->pixelFormat)
QZ_PART_ANSWER(GetPartDataFormatNamespace, uint64_t, GenTL::PIXELFORMAT_NAMESPACE_PFNC_32BIT)
QZ_PART_ANSWER(GetPartWidth, size_t, static_cast<size_t>(part->width))
QZ_PART_ANSWER(GetPartHeight, size_t, static_cast<size_t>(part->height))
QZ_PART_ANSWER(GetPartXOffset, size_t, static_cast<size_t>(part->xOffset))
QZ_PART_ANSWER(GetPartYOffset, size_t, static_cast<size_t>(part->yOffset))
QZ_PART_ANSWER(GetPartXPadding, size_t, static_cast<size_t>(part->xPadding))
QZ_PART_ANSWER(GetPartSourceID, uint64_t, part->sourceId)
QZ_PART_ANSWER(GetPartRegionID, uint64_t, part->regionId)
QZ_PART_ANSWER(GetPartDataPurposeID, uint64_t, part->purposeId)
QZ_PART_ANSWER(GetPartDeliveredImageHeight, size_t, static_cast<size_t>(part->height))

} // namespace qz_depth_engine
} // namespace GenTLCore
