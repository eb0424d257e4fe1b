#include <gentlcore/service/trace_format.h>

#include <cstring>
#include <iomanip>
#include <sstream>

namespace GenTLCore {
namespace {

const char* const kNull = "{ null }";
const char* const kUnknownSize = "{ unknown buffer size }";

const char* const kTLInfo[] = {"TL_INFO_ID", "TL_INFO_VENDOR", "TL_INFO_MODEL", "TL_INFO_VERSION",
                               "TL_INFO_TLTYPE", "TL_INFO_NAME", "TL_INFO_PATHNAME", "TL_INFO_DISPLAYNAME",
                               "TL_INFO_CHAR_ENCODING", "TL_INFO_GENTL_VER_MAJOR", "TL_INFO_GENTL_VER_MINOR"};
const char* const kInterfaceInfo[] = {"INTERFACE_INFO_ID", "INTERFACE_INFO_DISPLAYNAME", "INTERFACE_INFO_TLTYPE"};
const char* const kDeviceInfo[] = {"DEVICE_INFO_ID", "DEVICE_INFO_VENDOR", "DEVICE_INFO_MODEL",
                                   "DEVICE_INFO_TLTYPE", "DEVICE_INFO_DISPLAYNAME", "DEVICE_INFO_ACCESS_STATUS",
                                   "DEVICE_INFO_USER_DEFINED_NAME", "DEVICE_INFO_SERIAL_NUMBER",
                                   "DEVICE_INFO_VERSION", "DEVICE_INFO_TIMESTAMP_FREQUENCY"};
const char* const kDeviceAccess[] = {"DEVICE_ACCESS_UNKNOWN", "DEVICE_ACCESS_NONE", "DEVICE_ACCESS_READONLY",
                                     "DEVICE_ACCESS_CONTROL", "DEVICE_ACCESS_EXCLUSIVE"};
const char* const kStreamInfo[] = {"STREAM_INFO_ID", "STREAM_INFO_NUM_DELIVERED", "STREAM_INFO_NUM_UNDERRUN",
                                   "STREAM_INFO_NUM_ANNOUNCED", "STREAM_INFO_NUM_QUEUED",
                                   "STREAM_INFO_NUM_AWAIT_DELIVERY", "STREAM_INFO_NUM_STARTED",
                                   "STREAM_INFO_PAYLOAD_SIZE", "STREAM_INFO_IS_GRABBING",
                                   "STREAM_INFO_DEFINES_PAYLOADSIZE", "STREAM_INFO_TLTYPE",
                                   "STREAM_INFO_NUM_CHUNKS_MAX", "STREAM_INFO_BUF_ANNOUNCE_MIN",
                                   "STREAM_INFO_BUF_ALIGNMENT", "STREAM_INFO_FLOW_TABLE",
                                   "STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR"};
const char* const kBufferInfo[] = {
    "BUFFER_INFO_BASE", "BUFFER_INFO_SIZE", "BUFFER_INFO_USER_PTR", "BUFFER_INFO_TIMESTAMP", "BUFFER_INFO_NEW_DATA",
    "BUFFER_INFO_IS_QUEUED", "BUFFER_INFO_IS_ACQUIRING", "BUFFER_INFO_IS_INCOMPLETE", "BUFFER_INFO_TLTYPE",
    "BUFFER_INFO_SIZE_FILLED", "BUFFER_INFO_WIDTH", "BUFFER_INFO_HEIGHT", "BUFFER_INFO_XOFFSET",
    "BUFFER_INFO_YOFFSET", "BUFFER_INFO_XPADDING", "BUFFER_INFO_YPADDING", "BUFFER_INFO_FRAMEID",
    "BUFFER_INFO_IMAGEPRESENT", "BUFFER_INFO_IMAGEOFFSET", "BUFFER_INFO_PAYLOADTYPE", "BUFFER_INFO_PIXELFORMAT",
    "BUFFER_INFO_PIXELFORMAT_NAMESPACE", "BUFFER_INFO_DELIVERED_IMAGEHEIGHT",
    "BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE", "BUFFER_INFO_CHUNKLAYOUTID", "BUFFER_INFO_FILENAME",
    "BUFFER_INFO_PIXEL_ENDIANNESS", "BUFFER_INFO_DATA_SIZE", "BUFFER_INFO_TIMESTAMP_NS",
    "BUFFER_INFO_DATA_LARGER_THAN_BUFFER", "BUFFER_INFO_CONTAINS_CHUNKDATA", "BUFFER_INFO_IS_COMPOSITE"};
const char* const kBufferPartInfo[] = {
    "BUFFER_PART_INFO_BASE", "BUFFER_PART_INFO_DATA_SIZE", "BUFFER_PART_INFO_DATA_TYPE",
    "BUFFER_PART_INFO_DATA_FORMAT", "BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE", "BUFFER_PART_INFO_WIDTH",
    "BUFFER_PART_INFO_HEIGHT", "BUFFER_PART_INFO_XOFFSET", "BUFFER_PART_INFO_YOFFSET", "BUFFER_PART_INFO_XPADDING",
    "BUFFER_PART_INFO_SOURCE_ID", "BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT", "BUFFER_PART_INFO_REGION_ID",
    "BUFFER_PART_INFO_DATA_PURPOSE_ID"};
const char* const kPortInfo[] = {"PORT_INFO_ID", "PORT_INFO_VENDOR", "PORT_INFO_MODEL", "PORT_INFO_TLTYPE",
                                 "PORT_INFO_MODULE", "PORT_INFO_LITTLE_ENDIAN", "PORT_INFO_BIG_ENDIAN",
                                 "PORT_INFO_ACCESS_READ", "PORT_INFO_ACCESS_WRITE", "PORT_INFO_ACCESS_NA",
                                 "PORT_INFO_ACCESS_NI", "PORT_INFO_VERSION", "PORT_INFO_PORTNAME"};
const char* const kUrlInfo[] = {"URL_INFO_URL", "URL_INFO_SCHEMA_VER_MAJOR", "URL_INFO_SCHEMA_VER_MINOR",
                                "URL_INFO_FILE_VER_MAJOR", "URL_INFO_FILE_VER_MINOR", "URL_INFO_FILE_VER_SUBMINOR",
                                "URL_INFO_FILE_SHA1_HASH", "URL_INFO_FILE_REGISTER_ADDRESS", "URL_INFO_FILE_SIZE",
                                "URL_INFO_SCHEME", "URL_INFO_FILENAME"};
const char* const kEventType[] = {"EVENT_ERROR", "EVENT_NEW_BUFFER", "EVENT_FEATURE_INVALIDATE",
                                  "EVENT_FEATURE_CHANGE", "EVENT_REMOTE_DEVICE", "EVENT_MODULE"};
const char* const kEventDataInfo[] = {"EVENT_DATA_ID", "EVENT_DATA_VALUE", "EVENT_DATA_NUMID"};
const char* const kEventInfo[] = {"EVENT_EVENT_TYPE", "EVENT_NUM_IN_QUEUE", "EVENT_NUM_FIRED", "EVENT_SIZE_MAX",
                                  "EVENT_INFO_DATA_SIZE_MAX"};
const char* const kAcqQueue[] = {"ACQ_QUEUE_INPUT_TO_OUTPUT", "ACQ_QUEUE_OUTPUT_DISCARD", "ACQ_QUEUE_ALL_TO_INPUT",
                                 "ACQ_QUEUE_UNQUEUED_TO_INPUT", "ACQ_QUEUE_ALL_DISCARD"};
const char* const kAcqStart[] = {"ACQ_START_FLAGS_DEFAULT"};
const char* const kAcqStop[] = {"ACQ_STOP_FLAGS_DEFAULT", "ACQ_STOP_FLAGS_KILL"};
const char* const kFlowInfo[] = {"FLOW_INFO_SIZE"};
const char* const kSegmentInfo[] = {"SEGMENT_INFO_BASE", "SEGMENT_INFO_SIZE", "SEGMENT_INFO_IS_INCOMPLETE",
                                    "SEGMENT_INFO_SIZE_FILLED", "SEGMENT_INFO_DATA_SIZE"};
// Index 2 (the string list) has no name in the traces.
const char* const kTypeNames[] = {"INFO_DATATYPE_UNKNOWN", "INFO_DATATYPE_STRING", nullptr,
                                  "INFO_DATATYPE_INT16", "INFO_DATATYPE_UINT16", "INFO_DATATYPE_INT32",
                                  "INFO_DATATYPE_UINT32", "INFO_DATATYPE_INT64", "INFO_DATATYPE_UINT64",
                                  "INFO_DATATYPE_FLOAT64", "INFO_DATATYPE_PTR", "INFO_DATATYPE_BOOL8",
                                  "INFO_DATATYPE_SIZET", "INFO_DATATYPE_BUFFER", "INFO_DATATYPE_PTRDIFF"};

struct NameList
{
  const char* const* names;
  size_t count;
};

template <size_t N>
NameList List(const char* const (&names)[N])
{
  return {names, N};
}

NameList ListOf(TraceNameList list)
{
  switch (list) {
  case TraceNameList::TLInfo: return List(kTLInfo);
  case TraceNameList::InterfaceInfo: return List(kInterfaceInfo);
  case TraceNameList::DeviceInfo: return List(kDeviceInfo);
  case TraceNameList::DeviceAccess: return List(kDeviceAccess);
  case TraceNameList::StreamInfo: return List(kStreamInfo);
  case TraceNameList::BufferInfo: return List(kBufferInfo);
  case TraceNameList::BufferPartInfo: return List(kBufferPartInfo);
  case TraceNameList::PortInfo: return List(kPortInfo);
  case TraceNameList::UrlInfo: return List(kUrlInfo);
  case TraceNameList::EventType: return List(kEventType);
  case TraceNameList::EventDataInfo: return List(kEventDataInfo);
  case TraceNameList::EventInfo: return List(kEventInfo);
  case TraceNameList::AcqQueue: return List(kAcqQueue);
  case TraceNameList::AcqStartFlags: return List(kAcqStart);
  case TraceNameList::AcqStopFlags: return List(kAcqStop);
  case TraceNameList::FlowInfo: return List(kFlowInfo);
  case TraceNameList::SegmentInfo: return List(kSegmentInfo);
  }
  return {nullptr, 0};
}

const char* Name(NameList list, int32_t value)
{
  if (value < 0 || static_cast<size_t>(value) >= list.count || !list.names[value])
    return "Unknown";
  return list.names[value];
}

std::string ByteDump(const void* data, const size_t* size)
{
  if (!data)
    return kNull;
  if (!size)
    return kUnknownSize;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::ostringstream out;
  out << "{ " << std::hex << std::setfill('0');
  const size_t shown = *size < 8 ? *size : 8;
  for (size_t i = 0; i < shown; ++i)
    out << std::setw(2) << static_cast<unsigned>(bytes[i]) << ' ';
  if (*size > 8)
    out << "... ";
  out << '}';
  return out.str();
}

// The number of `width` bytes at data, as the machine stores it.
template <class T>
T Read(const void* data)
{
  T v;
  std::memcpy(&v, data, sizeof v);
  return v;
}

} // namespace

std::string TracePointer(const void* p)
{
  std::ostringstream out;
  out << p;
  return out.str();
}

std::string TraceFormatUInt64Arg(const size_t* value) { return value ? std::to_string(*value) : kNull; }

std::string TraceFormatUInt32Arg(const uint32_t* value) { return value ? std::to_string(*value) : kNull; }

std::string TraceFormatPtrArg(const void* const* value) { return value ? TracePointer(*value) : kNull; }

std::string TraceFormatBool8Arg(const GenTL::bool8_t* value)
{
  if (!value)
    return kNull;
  // The consumer's byte may hold any value; read as a bool, one other than 0
  // or 1 would be undefined.
  const unsigned char byte = *reinterpret_cast<const unsigned char*>(value);
  return byte != 0 ? "true" : "false";
}

std::string TraceFormatBytes(const void* data, const INFO_DATATYPE* type, const size_t* size)
{
  if (!data)
    return kNull;
  if (!type)
    return "{ unknown command datatype }";
  if (*type == GenTL::INFO_DATATYPE_STRING) {
    if (!size)
      return kUnknownSize;
    const size_t n = *size < 128 ? *size : 128;
    const auto* text = static_cast<const char*>(data);
    const void* nul = std::memchr(text, 0, n);
    std::string s(text, nul ? static_cast<const char*>(nul) - text : n);
    if (*size > 128)
      s += "...";
    return s;
  }
  size_t width = 0;
  switch (*type) {
  case GenTL::INFO_DATATYPE_INT16:
  case GenTL::INFO_DATATYPE_UINT16: width = 2; break;
  case GenTL::INFO_DATATYPE_INT32:
  case GenTL::INFO_DATATYPE_UINT32: width = 4; break;
  case GenTL::INFO_DATATYPE_INT64:
  case GenTL::INFO_DATATYPE_PTRDIFF:
  case GenTL::INFO_DATATYPE_UINT64:
  case GenTL::INFO_DATATYPE_SIZET:
  case GenTL::INFO_DATATYPE_FLOAT64: width = 8; break;
  case GenTL::INFO_DATATYPE_PTR: width = sizeof(void*); break;
  case GenTL::INFO_DATATYPE_BOOL8: width = 1; break;
  default: return ByteDump(data, size);
  }
  // A number whose bytes are not all there (or whose count is unknown) is
  // shown as the bytes that are.
  if (!size || *size < width)
    return ByteDump(data, size);
  std::ostringstream out;
  switch (*type) {
  case GenTL::INFO_DATATYPE_INT16: out << Read<int16_t>(data); break;
  case GenTL::INFO_DATATYPE_UINT16: out << Read<uint16_t>(data); break;
  case GenTL::INFO_DATATYPE_INT32: out << Read<int32_t>(data); break;
  case GenTL::INFO_DATATYPE_UINT32: out << Read<uint32_t>(data); break;
  case GenTL::INFO_DATATYPE_INT64:
  case GenTL::INFO_DATATYPE_PTRDIFF: out << Read<int64_t>(data); break;
  case GenTL::INFO_DATATYPE_UINT64:
  case GenTL::INFO_DATATYPE_SIZET: out << Read<uint64_t>(data); break;
  case GenTL::INFO_DATATYPE_FLOAT64: out << Read<double>(data); break;
  case GenTL::INFO_DATATYPE_PTR: out << Read<const void*>(data); break;
  default: out << static_cast<unsigned>(Read<uint8_t>(data) ? 1 : 0); break;
  }
  return out.str();
}

std::string TraceFormatInfoValue(const INFO_DATATYPE* type, const void* data, const size_t* size)
{
  std::string s = "*piType=";
  if (type) {
    const int32_t t = *type;
    s += std::to_string(t) + " [" + Name(List(kTypeNames), t) + "]";
  } else {
    s += kNull;
  }
  s += ", *pBuffer=" + TraceFormatBytes(data, type, size);
  s += ", *piSize=" + TraceFormatUInt64Arg(size);
  return s;
}

std::string TraceFormatPortData(const void* data, const size_t* size)
{
  std::string s = ByteDump(data, size);
  if (!data || !size)
    return s;
  std::ostringstream out;
  switch (*size) {
  case 2: out << Read<uint16_t>(data) << "U, " << Read<int16_t>(data) << "S"; break;
  case 4: out << Read<uint32_t>(data) << "U, " << Read<int32_t>(data) << "S"; break;
  case 8: out << Read<uint64_t>(data) << "U, " << Read<int64_t>(data) << "S"; break;
  default: return s;
  }
  return s + " [" + out.str() + "]";
}

std::string TraceFormatNamed(int32_t value, TraceNameList list)
{
  return std::to_string(value) + " [" + Name(ListOf(list), value) + "]";
}

} // namespace GenTLCore
