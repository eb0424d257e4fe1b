// The exported GenTL functions: each forwards to the vendor's producer, loaded
// at the first call; the listings, the chunk records and the filled size pass
// through the faults that the tests set.
#include "forwarder_faults.h"

#include <GenTL/GenTL.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// One pointer per function of the list, named m plus the function's name. A null pointer means
// that the function could not be resolved, and callers test for it before each call.
struct Target
{
#define QZ_FORWARD_MEMBER(name, params, args) GenTL::P##name m##name = nullptr;
  QZ_GENTL_FUNCTIONS(QZ_FORWARD_MEMBER)
#undef QZ_FORWARD_MEMBER
};

// The producer that QZ_FORWARD_TARGET names; it stays loaded. Without it every
// function is missing and answers GC_ERR_NOT_INITIALIZED.
const Target& target()
{
  static Target t;
  static std::once_flag once;
  // Concurrent first calls wait here until the table is filled; afterwards it is only read, so no
  // lock is needed. An early return also counts as done: setting the variable after the first call
  // has no effect.
  std::call_once(once, [] {
    const char* path = std::getenv("QZ_FORWARD_TARGET");
    // The producer exports the same names as this library, and RTLD_LOCAL keeps them out of the
    // global symbol lookup. The handle is never closed, which keeps the resolved pointers valid.
    void* library = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library)
      return;
// A name that the producer lacks leaves just its own pointer null.
#define QZ_FORWARD_RESOLVE(name, params, args) t.m##name = reinterpret_cast<GenTL::P##name>(dlsym(library, #name));
    QZ_GENTL_FUNCTIONS(QZ_FORWARD_RESOLVE)
#undef QZ_FORWARD_RESOLVE
  });
  return t;
}

// Whether a listing leaves an ID out.
using Hidden = bool (*)(const std::string& id);

// Walks a listing of `count` entries: `visible` counts those not hidden and
// `real` is the listing's index of visible entry `wanted` (count when none).
template <class Handle, class IdAt>
void walk(Handle handle, uint32_t count, IdAt idAt, Hidden hidden, uint32_t wanted, uint32_t& visible,
          uint32_t& real)
{
  visible = 0;
  // The count is no valid index, so it stands for "not found" until the wanted entry turns up.
  real = count;
  for (uint32_t i = 0; i < count; ++i) {
    char id[512] = {};
    // One byte less than the zeroed buffer is offered, so the ID stays terminated whatever the
    // producer writes within that size.
    size_t size = sizeof id - 1;
    // An entry whose ID cannot be read is kept as visible, since there is nothing to match against
    // the hidden ones.
    if (idAt(handle, i, id, &size) == GenTL::GC_ERR_SUCCESS && hidden(id))
      continue;
    // With entries A, B, C and B hidden, wanted = 1 skips B and finds C, so real is 2. The loop
    // goes on after the match because visible must count the whole listing.
    if (visible == wanted)
      real = i;
    ++visible;
  }
}

// The number of entries of a listing (devices of an interface, streams of a
// device) without the hidden ones.
template <class Handle, class Count, class IdAt>
GenTL::GC_ERROR visibleCount(Handle handle, Count count, IdAt idAt, Hidden hidden, uint32_t* out)
{
  if (!count || !idAt)
    return GenTL::GC_ERR_NOT_INITIALIZED;
  // A null output goes to the producer unchanged, so the caller gets the producer's own answer to
  // it.
  if (!out)
    return count(handle, out);
  uint32_t n = 0;
  const GenTL::GC_ERROR rc = count(handle, &n);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  uint32_t real = 0;
  // Only the count matters here; the wanted index 0 and the resulting real are not used.
  walk(handle, n, idAt, hidden, 0, *out, real);
  return rc;
}

// The ID of visible entry `index` of a listing.
template <class Handle, class Count, class IdAt>
GenTL::GC_ERROR visibleId(Handle handle, Count count, IdAt idAt, Hidden hidden, uint32_t index, char* id,
                          size_t* size)
{
  if (!count || !idAt)
    return GenTL::GC_ERR_NOT_INITIALIZED;
  uint32_t n = 0;
  const GenTL::GC_ERROR rc = count(handle, &n);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  uint32_t visible = 0, real = 0;
  walk(handle, n, idAt, hidden, index, visible, real);
  // The caller's buffer and size go straight to the producer, so size queries and short buffers
  // get its answers. An index at or past the visible count leaves real at n and is refused, as is
  // any index into an empty listing.
  return real < n ? idAt(handle, real, id, size) : GenTL::GC_ERR_INVALID_INDEX;
}

} // namespace

// The functions with faults of their own get other names in the generated list.
#define IFGetNumDevices IFGetNumDevices_unused
#define IFGetDeviceID IFGetDeviceID_unused
#define IFUpdateDeviceList IFUpdateDeviceList_unused
#define DevGetNumDataStreams DevGetNumDataStreams_unused
#define DevGetDataStreamID DevGetDataStreamID_unused
#define DSGetBufferInfo DSGetBufferInfo_unused
#define DSGetBufferChunkData DSGetBufferChunkData_unused
// The bare name is macro-expanded, so a renamed function is defined as, say, IFGetDeviceID_unused.
// The operand of ## is not expanded, so the member is still mIFGetDeviceID. The renames must
// therefore be active where the list is expanded and gone before the functions below are defined.
#define QZ_FORWARD_FUNCTION(name, params, args) \
  GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE name params \
  { \
    const Target& t = target(); \
    return t.m##name ? t.m##name args : GC_ERR_NOT_INITIALIZED; \
  }

#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {
namespace GenTL {
// With C linkage the exported symbols are the plain function names, despite the namespace.
QZ_GENTL_FUNCTIONS(QZ_FORWARD_FUNCTION)
}
}
#undef QZ_FORWARD_FUNCTION
#undef IFGetNumDevices
#undef IFGetDeviceID
#undef IFUpdateDeviceList
#undef DevGetNumDataStreams
#undef DevGetDataStreamID
#undef DSGetBufferInfo
#undef DSGetBufferChunkData

extern "C" {
namespace GenTL {

// The hook and the delay come before the producer's update, and iTimeout is passed on unreduced,
// so the delay adds to the time the caller waits.
GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
  qzforward::runHook("IFUpdateDeviceList");
  if (const int64_t delay = qzforward::setting("updateDelayUs"))
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
  // Runs on every update, even when the producer is missing or its update then fails.
  qzforward::publishHidden();
  const Target& t = target();
  return t.mIFUpdateDeviceList ? t.mIFUpdateDeviceList(hIface, pbChanged, iTimeout) : GC_ERR_NOT_INITIALIZED;
}

// Must filter with the same test as IFGetDeviceID; otherwise the count would not match the indices
// accepted there.
GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
  return visibleCount(hIface, target().mIFGetNumDevices, target().mIFGetDeviceID, &qzforward::isHiddenDevice,
                      piNumDevices);
}

GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID,
                                                    size_t* piSize)
{
  return visibleId(hIface, target().mIFGetNumDevices, target().mIFGetDeviceID, &qzforward::isHiddenDevice, iIndex,
                   sIDeviceID, piSize);
}

// The hook runs before the streams are counted, so whatever it changes already applies to this
// count.
GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
  qzforward::runHook("DevGetNumDataStreams");
  return visibleCount(hDevice, target().mDevGetNumDataStreams, target().mDevGetDataStreamID, &qzforward::isHidden,
                      piNumDataStreams);
}

GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID,
                                                         size_t* piSize)
{
  return visibleId(hDevice, target().mDevGetNumDataStreams, target().mDevGetDataStreamID, &qzforward::isHidden,
                   iIndex, sDataStreamID, piSize);
}

GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                      BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                                      size_t* piSize)
{
  const Target& t = target();
  if (!t.mDSGetBufferInfo)
    return GC_ERR_NOT_INITIALIZED;
  const GC_ERROR rc = t.mDSGetBufferInfo(hDataStream, hBuffer, iInfoCmd, piType, pBuffer, piSize);
  // Only a successful answer that really carries a value is changed; a size query with a null
  // buffer passes through as it is.
  if (rc == GC_ERR_SUCCESS && iInfoCmd == BUFFER_INFO_SIZE_FILLED && pBuffer && piSize && *piSize >= sizeof(size_t)) {
    size_t filled = 0;
    std::memcpy(&filled, pBuffer, sizeof filled);
    // The addition is modulo the range of size_t, so a negative setting subtracts: 1000 with -24
    // becomes 976. The value is copied in and out because pBuffer need not be aligned for a
    // size_t.
    filled += static_cast<size_t>(qzforward::setting("filledExtra"));
    std::memcpy(pBuffer, &filled, sizeof filled);
  }
  return rc;
}

GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                           SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
  const Target& t = target();
  if (!t.mDSGetBufferChunkData)
    return GC_ERR_NOT_INITIALIZED;
  const GC_ERROR rc = t.mDSGetBufferChunkData(hDataStream, hBuffer, pChunkData, piNumChunks);
  // A call that only asks for the number of chunks has no records to change.
  if (rc != GC_ERR_SUCCESS || !pChunkData || !piNumChunks)
    return rc;
  // Unsigned arithmetic lets a negative shift wrap without signed overflow: offset 64 with -16
  // becomes 48.
  const auto shift = static_cast<uint64_t>(qzforward::setting("chunkOffset"));
  const auto length = static_cast<size_t>(qzforward::setting("chunkLength"));
  for (size_t i = 0; i < *piNumChunks; ++i) {
    pChunkData[i].ChunkOffset = static_cast<ptrdiff_t>(static_cast<uint64_t>(pChunkData[i].ChunkOffset) + shift);
    // Zero means that the producer's length stays, so this setting cannot produce a chunk of
    // length zero. Any other value replaces the length of every record.
    if (length != 0)
      pChunkData[i].ChunkLength = length;
  }
  return rc;
}

} // namespace GenTL
}
