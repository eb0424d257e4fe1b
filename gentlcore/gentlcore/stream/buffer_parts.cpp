// DSGetNumBufferParts, DSGetBufferPartInfo and the two stacked queries.
#include <gentlcore/stream/buffer.h>

#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/tls_control.h>

#include <cstring>

namespace GenTLCore {
namespace {

// Answers queries about the parts of a multi-part buffer and runs whole lists of buffer or part
// queries in one call. GetBufferPartInfo locks, checks m_multiPart and hands over to
// GetBufferPartInfoUnlocked, which checks for data and picks a getter for FromPartHook to run. The
// default getters fail with GC_ERR_ERROR, so a multi-part buffer class has to supply the ones it
// wants answered. The stacked methods lock once, call the unlocked variant per entry and store
// each outcome in that entry's iResult, while LastErrorKeeper puts the thread's earlier last error
// back at the end.
const char* const kPartsNoData =
    "GetBufferPartInfo: attempt to query data-related info about a buffer which contains no data or is currently "
    "owned by the acquisition engine";
const char* const kHookMissing = "Internal error during multi-part info querying";

// Runs one part hook and writes its value; a failing hook's code is returned as it is.
template <class V, class W>
GC_ERROR FromPartHook(GC_ERROR (GenTLBuffer::*hook)(uint32_t, V&), GenTLBuffer& buffer, uint32_t part, W write)
{
  V value{};
  // The part index arrives here as the caller gave it, without a range check, so a hook has to
  // reject an index beyond its own part count.
  GC_ERROR rc = (buffer.*hook)(part, value);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  return write(value);
}

// Saves the calling thread's last error for the stacked queries and puts it back.
class LastErrorKeeper
{
public:
  LastErrorKeeper() { m_saved = TLSControl::GetLastError(m_record); }
  // Runs before the handle mutex is released, because the stacked methods declare the keeper after
  // the lock. It overwrites what failing entries recorded in the meantime.
  ~LastErrorKeeper()
  {
    if (m_saved)
      TLSControl::SetLastError(m_record.code, m_record.text);
  }

private:
  LastErrorRecord m_record;
  bool m_saved = false;
};

} // namespace

// Default for a buffer class that supplies no part count: the caller's variable is left as it was.
GC_ERROR GenTLBuffer::GetNumParts(uint32_t&) { return RecordError(GenTL::GC_ERR_ERROR, kHookMissing); }
// Stamps out one failing default per getter. The type must match the declaration in the class,
// since FromPartHook deduces its value type from it.
#define QZ_DEFAULT_PART_HOOK(name, type) \
  GC_ERROR GenTLBuffer::name(uint32_t, type&) { return RecordError(GenTL::GC_ERR_ERROR, kHookMissing); }
// Expands to a GetPartBase taking (uint32_t, void*&) that returns GC_ERR_ERROR; the lines after it
// work the same way.
QZ_DEFAULT_PART_HOOK(GetPartBase, void*)
QZ_DEFAULT_PART_HOOK(GetPartDataSize, size_t)
QZ_DEFAULT_PART_HOOK(GetPartDataType, uint32_t)
QZ_DEFAULT_PART_HOOK(GetPartDataFormat, uint64_t)
QZ_DEFAULT_PART_HOOK(GetPartDataFormatNamespace, uint64_t)
QZ_DEFAULT_PART_HOOK(GetPartWidth, size_t)
QZ_DEFAULT_PART_HOOK(GetPartHeight, size_t)
QZ_DEFAULT_PART_HOOK(GetPartXOffset, size_t)
QZ_DEFAULT_PART_HOOK(GetPartYOffset, size_t)
QZ_DEFAULT_PART_HOOK(GetPartXPadding, size_t)
QZ_DEFAULT_PART_HOOK(GetPartSourceID, uint64_t)
QZ_DEFAULT_PART_HOOK(GetPartRegionID, uint64_t)
QZ_DEFAULT_PART_HOOK(GetPartDataPurposeID, uint64_t)
QZ_DEFAULT_PART_HOOK(GetPartDeliveredImageHeight, size_t)
#undef QZ_DEFAULT_PART_HOOK

GC_ERROR GenTLBuffer::GetCustomBufferPartInfo(uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  // Gives the code an unlisted id below BUFFER_PART_INFO_CUSTOM_ID also gets, so callers see one
  // answer for unknown commands on either side of that limit.
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetBufferPartInfo: unknown buffer part info command requested");
}

GC_ERROR GenTLBuffer::GetNumBufferParts(uint32_t* piNumParts)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  // Tested ahead of the pointer and the data, so a buffer without multi-part support answers
  // GC_ERR_NOT_IMPLEMENTED whatever the arguments are.
  if (!m_multiPart)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "GetNumBufferParts: this transport layer implementation does not support multi-part payloads.");
  if (!piNumParts)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumBufferParts: invalid num_parts pointer");
  if (!HasDataToReport())
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE,
                       "GetNumBufferParts: attempt to query data-related info about a buffer which contains no data "
                       "or is currently owned by the acquisition engine");
  return GetNumParts(*piNumParts);
}

GC_ERROR GenTLBuffer::GetBufferPartInfo(uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                        void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!m_multiPart)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "GetBufferPartInfo: this transport layer implementation does not support multi-part payloads.");
  return GetBufferPartInfoUnlocked(iPartIndex, iInfoCmd, piType, pBuffer, piSize);
}

// The caller must hold the handle mutex and have checked m_multiPart. The data check sits in here,
// so in a stacked call it fails the single entry and not the whole list.
GC_ERROR GenTLBuffer::GetBufferPartInfoUnlocked(uint32_t part, BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                                void* pBuffer, size_t* piSize)
{
  if (!HasDataToReport())
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, kPartsNoData);
  auto sizeT = [&](size_t v) { return WriteInfoSizeT(piType, pBuffer, piSize, v); };
  auto u64 = [&](uint64_t v) { return WriteInfoUInt64(piType, pBuffer, piSize, v); };

  const int32_t cmd = iInfoCmd;
  switch (cmd) {
  case GenTL::BUFFER_PART_INFO_BASE:
    return FromPartHook(&GenTLBuffer::GetPartBase, *this, part,
                        [&](void* v) { return WriteInfoPtr(piType, pBuffer, piSize, v); });
  case GenTL::BUFFER_PART_INFO_DATA_SIZE: return FromPartHook(&GenTLBuffer::GetPartDataSize, *this, part, sizeT);
  case GenTL::BUFFER_PART_INFO_DATA_TYPE:
    return FromPartHook(&GenTLBuffer::GetPartDataType, *this, part,
                        [&](uint32_t v) { return sizeT(static_cast<size_t>(v)); });
  case GenTL::BUFFER_PART_INFO_DATA_FORMAT: return FromPartHook(&GenTLBuffer::GetPartDataFormat, *this, part, u64);
  case GenTL::BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE:
    return FromPartHook(&GenTLBuffer::GetPartDataFormatNamespace, *this, part, u64);
  case GenTL::BUFFER_PART_INFO_WIDTH: return FromPartHook(&GenTLBuffer::GetPartWidth, *this, part, sizeT);
  case GenTL::BUFFER_PART_INFO_HEIGHT: return FromPartHook(&GenTLBuffer::GetPartHeight, *this, part, sizeT);
  case GenTL::BUFFER_PART_INFO_XOFFSET: return FromPartHook(&GenTLBuffer::GetPartXOffset, *this, part, sizeT);
  case GenTL::BUFFER_PART_INFO_YOFFSET: return FromPartHook(&GenTLBuffer::GetPartYOffset, *this, part, sizeT);
  case GenTL::BUFFER_PART_INFO_XPADDING: return FromPartHook(&GenTLBuffer::GetPartXPadding, *this, part, sizeT);
  case GenTL::BUFFER_PART_INFO_SOURCE_ID: return FromPartHook(&GenTLBuffer::GetPartSourceID, *this, part, u64);
  case GenTL::BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT:
    return FromPartHook(&GenTLBuffer::GetPartDeliveredImageHeight, *this, part, sizeT);
  case GenTL::BUFFER_PART_INFO_REGION_ID:
  // A second id for the same query: 3300 and REGION_ID give the same answer. As a case label it is
  // taken here and does not reach GetCustomBufferPartInfo; 3301 below works alike.
  case 3300: return FromPartHook(&GenTLBuffer::GetPartRegionID, *this, part, u64);
  case GenTL::BUFFER_PART_INFO_DATA_PURPOSE_ID:
  case 3301: return FromPartHook(&GenTLBuffer::GetPartDataPurposeID, *this, part, u64);
  default: break;
  }
  if (cmd >= GenTL::BUFFER_PART_INFO_CUSTOM_ID)
    return GetCustomBufferPartInfo(part, iInfoCmd, piType, pBuffer, piSize);
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetBufferPartInfo: unknown buffer info command requested");
}

GC_ERROR GenTLBuffer::GetBufferInfoStacked(DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!pInfoStacked)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferInfoStacked: invalid info_stacked pointer");
  if (iNumInfos == 0)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferInfoStacked: zero infos requested");
  // Has to come after the argument checks: built earlier, it could put an old error back over the
  // one they just recorded.
  LastErrorKeeper keeper;
  // A failing entry does not end the loop. Entry 0 may carry GC_ERR_NOT_AVAILABLE while entry 1 is
  // answered normally.
  for (size_t i = 0; i < iNumInfos; ++i) {
    // The entries are packed: work on an aligned copy.
    DS_BUFFER_INFO_STACKED e;
    std::memcpy(&e, &pInfoStacked[i], sizeof e);
    // Type and size travel through locals: size enters with the entry's iSize and leaves with
    // whatever the query wrote, and both then go back into the entry.
    INFO_DATATYPE type = e.iType;
    size_t size = e.iSize;
    // The sole place where an entry's failure shows, because the method itself returns
    // GC_ERR_SUCCESS even if every entry failed. Callers have to look at each iResult.
    e.iResult = GetBufferInfoUnlocked(e.iInfoCmd, &type, e.pBuffer, &size);
    e.iType = type;
    e.iSize = size;
    std::memcpy(&pInfoStacked[i], &e, sizeof e);
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLBuffer::GetBufferPartInfoStacked(DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  // Without multi-part support the call fails as a whole and no entry is touched.
  if (!m_multiPart)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "GetBufferPartInfoStacked: this transport layer implementation does not support multi-part "
                       "payloads.");
  if (!pInfoStacked)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferPartInfoStacked: invalid info_stacked pointer.");
  if (iNumInfos == 0)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferPartInfoStacked: zero infos requested");
  LastErrorKeeper keeper;
  for (size_t i = 0; i < iNumInfos; ++i) {
    // Worked on as a copy, as in GetBufferInfoStacked, so that no pointer into a packed entry is
    // handed to the query.
    DS_BUFFER_PART_INFO_STACKED e;
    std::memcpy(&e, &pInfoStacked[i], sizeof e);
    INFO_DATATYPE type = e.iType;
    size_t size = e.iSize;
    // Each entry names its own part, so one call can ask for the width of part 0 and the height of
    // part 1.
    e.iResult = GetBufferPartInfoUnlocked(e.iPartIndex, e.iInfoCmd, &type, e.pBuffer, &size);
    e.iType = type;
    e.iSize = size;
    std::memcpy(&pInfoStacked[i], &e, sizeof e);
  }
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
