// One call-trace line under construction: arguments and outputs as
// "label=value", separated by ", ".
#pragma once

#include <gentlcore/service/trace_format.h>

#include <sstream>
#include <string>

namespace GenTLCore {

class TraceLine
{
public:
  std::string str() const { return m_out.str(); }
  bool empty() const { return m_first; }

  TraceLine& P(const char* label, const void* p) { return Put(label, TracePointer(p)); }
  TraceLine& D(const char* label, uint64_t v) { return Put(label, std::to_string(v)); }
  TraceLine& X(const char* label, uint64_t v)
  {
    std::ostringstream hex;
    hex << "0x" << std::hex << v;
    return Put(label, hex.str());
  }
  TraceLine& C(const char* label, int32_t v, TraceNameList list) { return Put(label, TraceFormatNamed(v, list)); }
  // The size pointer and, in brackets, the size behind it.
  TraceLine& PS(const char* label, const size_t* p)
  {
    return Put(label, TracePointer(p) + " [" + TraceFormatUInt64Arg(p) + "]");
  }
  TraceLine& S(const char* label, const size_t* p) { return Put(label, TraceFormatUInt64Arg(p)); }
  TraceLine& N(const char* label, const uint32_t* p) { return Put(label, TraceFormatUInt32Arg(p)); }
  // The handle or pointer stored behind `p`.
  TraceLine& H(const char* label, const void* p)
  {
    return Put(label, TraceFormatPtrArg(static_cast<const void* const*>(p)));
  }
  TraceLine& F(const char* label, const GenTL::bool8_t* p) { return Put(label, TraceFormatBool8Arg(p)); }
  TraceLine& E(const char* label, const GenTL::GC_ERROR* p);
  // Text of `size` bytes (null: the size is not known).
  TraceLine& T(const char* label, const char* text, const size_t* size);
  // A text passed in, shown with its own length.
  TraceLine& TIn(const char* label, const char* text);
  // Byte dump of `size` bytes (null: not known).
  TraceLine& M(const char* label, const void* data, const size_t* size);
  // A dump of `count` entries of `entrySize` bytes (null count: not known).
  TraceLine& Entries(const char* label, const void* data, const size_t* count, size_t entrySize);
  TraceLine& R(const char* label, const void* data, const size_t* size)
  {
    return Put(label, TraceFormatPortData(data, size));
  }
  TraceLine& I(const INFO_DATATYPE* type, const void* data, const size_t* size);

private:
  TraceLine& Put(const char* label, const std::string& value);

  std::ostringstream m_out;
  bool m_first = true;
};

} // namespace GenTLCore
