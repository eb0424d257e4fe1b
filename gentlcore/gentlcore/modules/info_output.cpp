#include <gentlcore/modules/info_output.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/os/tls_control.h>

#include <cstring>

namespace GenTLCore {
namespace {

const char* const kNullType = "Pointer for datatype value set to NULL in a get-info function.";
const char* const kNullSizeText = "Output buffer size pointer set to NULL in a get-info function.";

bool Lenient() { return BrandingControl::GetBranding().IsLenientParameterCheck(); }

// The numeric helpers: S bytes of `value` with type code `type`.
GC_ERROR WriteNumeric(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* value, size_t s,
                      INFO_DATATYPE type, bool isBool)
{
  const bool lenient = Lenient();
  if (!piSize) {
    if (pBuffer && lenient) {
      std::memcpy(pBuffer, value, s);
      if (piType)
        *piType = type;
      return GenTL::GC_ERR_SUCCESS;
    }
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "Invalid buffer size pointer in a get-info function.");
  }
  if (!piType && !lenient)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, kNullType);
  if (pBuffer) {
    if (isBool ? *piSize == 0 : *piSize < s)
      return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                         "A buffer passed to the get-info function is too small to hold given numeric value.");
    std::memcpy(pBuffer, value, s);
  }
  if (piType)
    *piType = type;
  *piSize = s;
  return GenTL::GC_ERR_SUCCESS;
}

// The text and data helpers: `n` bytes from `data`.
GC_ERROR WriteBytes(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* data, size_t n,
                    INFO_DATATYPE type, const char* tooSmall)
{
  if (!piSize)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, kNullSizeText);
  if (!piType && !Lenient())
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, kNullType);
  if (pBuffer) {
    if (*piSize < n)
      return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL, tooSmall);
    if (n)
      std::memcpy(pBuffer, data, n);
  }
  if (piType)
    *piType = type;
  *piSize = n;
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace

GC_ERROR WriteInfoInt32(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, int32_t value)
{
  return WriteNumeric(piType, pBuffer, piSize, &value, sizeof value, GenTL::INFO_DATATYPE_INT32, false);
}

GC_ERROR WriteInfoUInt32(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint32_t value)
{
  return WriteNumeric(piType, pBuffer, piSize, &value, sizeof value, GenTL::INFO_DATATYPE_UINT32, false);
}

GC_ERROR WriteInfoUInt16(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint16_t value)
{
  return WriteNumeric(piType, pBuffer, piSize, &value, sizeof value, GenTL::INFO_DATATYPE_UINT16, false);
}

GC_ERROR WriteInfoUInt64(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint64_t value)
{
  return WriteNumeric(piType, pBuffer, piSize, &value, sizeof value, GenTL::INFO_DATATYPE_UINT64, false);
}

GC_ERROR WriteInfoBool8(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, bool value)
{
  const uint8_t byte = value ? 1 : 0;
  return WriteNumeric(piType, pBuffer, piSize, &byte, 1, GenTL::INFO_DATATYPE_BOOL8, true);
}

GC_ERROR WriteInfoSizeT(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, size_t value)
{
  return WriteNumeric(piType, pBuffer, piSize, &value, sizeof value, GenTL::INFO_DATATYPE_SIZET, false);
}

GC_ERROR WriteInfoPtr(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* value)
{
  return WriteNumeric(piType, pBuffer, piSize, &value, sizeof value, GenTL::INFO_DATATYPE_PTR, false);
}

GC_ERROR WriteInfoString(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const std::string& value)
{
  return WriteBytes(piType, pBuffer, piSize, value.c_str(), value.size() + 1, GenTL::INFO_DATATYPE_STRING,
                    "A buffer passed to the get-info function is too small to hold given string value.");
}

GC_ERROR WriteInfoBuffer(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* data, size_t length)
{
  return WriteBytes(piType, pBuffer, piSize, data, length, GenTL::INFO_DATATYPE_BUFFER,
                    "A buffer passed to the get-info function is too small to hold given buffer data.");
}

GC_ERROR WriteString(char* pBuffer, size_t* piSize, const std::string& value)
{
  if (!piSize)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, kNullSizeText);
  const size_t n = value.size() + 1;
  if (pBuffer) {
    if (*piSize < n)
      return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                         "A string buffer passed to the function is too small to hold given string value.");
    std::memcpy(pBuffer, value.c_str(), n);
  }
  *piSize = n;
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
