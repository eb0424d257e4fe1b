// Output of one GetInfo-style value through the caller's type, buffer and size
// pointers. Every failure is recorded as the thread's last error and leaves the
// caller's memory as it was.
#pragma once

#include <GenTL/GenTL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace GenTLCore {

using GenTL::GC_ERROR;
using GenTL::INFO_DATATYPE;

GC_ERROR WriteInfoInt32(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, int32_t value);
GC_ERROR WriteInfoUInt32(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint32_t value);
GC_ERROR WriteInfoUInt16(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint16_t value);
GC_ERROR WriteInfoUInt64(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint64_t value);
GC_ERROR WriteInfoBool8(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, bool value);
GC_ERROR WriteInfoSizeT(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, size_t value);
GC_ERROR WriteInfoPtr(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* value);
GC_ERROR WriteInfoString(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const std::string& value);
GC_ERROR WriteInfoBuffer(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* data,
                         size_t length);
// Untyped text output of the ID and URL queries.
GC_ERROR WriteString(char* pBuffer, size_t* piSize, const std::string& value);

} // namespace GenTLCore
