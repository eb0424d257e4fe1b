// Texts of the values in call-trace lines. Any pointer may be null ("{ null }");
// nothing is read past the sizes the caller gave: texts at most 128 bytes,
// byte dumps at most 8, numbers only when their bytes are there.
#pragma once

#include <GenTL/GenTL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace GenTLCore {

using GenTL::INFO_DATATYPE;

std::string TraceFormatUInt64Arg(const size_t* value);
std::string TraceFormatUInt32Arg(const uint32_t* value);
std::string TraceFormatPtrArg(const void* const* value);
std::string TraceFormatBool8Arg(const GenTL::bool8_t* value);
// One value of the given type and byte count.
std::string TraceFormatBytes(const void* data, const INFO_DATATYPE* type, const size_t* size);
// "*piType=..., *pBuffer=..., *piSize=..."
std::string TraceFormatInfoValue(const INFO_DATATYPE* type, const void* data, const size_t* size);
// The byte dump, and for 2, 4 or 8 bytes " [<unsigned>U, <signed>S]".
std::string TraceFormatPortData(const void* data, const size_t* size);
// A pointer as the standard stream writes it (0 for null).
std::string TracePointer(const void* p);

// The name lists of the traced command and flag arguments.
enum class TraceNameList
{
  TLInfo,
  InterfaceInfo,
  DeviceInfo,
  DeviceAccess,
  StreamInfo,
  BufferInfo,
  BufferPartInfo,
  PortInfo,
  UrlInfo,
  EventType,
  EventDataInfo,
  EventInfo,
  AcqQueue,
  AcqStartFlags,
  AcqStopFlags,
  FlowInfo,
  SegmentInfo,
};

// "<value> [<name>]", the name "Unknown" outside the list.
std::string TraceFormatNamed(int32_t value, TraceNameList list);

} // namespace GenTLCore
