/*
 * Builds one trace line from left to right in m_out. The short methods turn their argument into
 * text and hand it to Put, which writes the separator and the label. Every method returns the line
 * itself, so calls can be chained in the order the values should appear.
 */
#include <gentlcore/service/trace_line.h>

#include <gentlcore/service/error_codes.h>

#include <cstring>
#include <limits>

namespace GenTLCore {

TraceLine& TraceLine::Put(const char* label, const std::string& value)
{
  if (!m_first)
    m_out << ", ";
  m_first = false;
  m_out << label << '=' << value;
  return *this;
}

TraceLine& TraceLine::E(const char* label, const GenTL::GC_ERROR* p)
{
  if (!p)
    return Put(label, "{ null }");
  return Put(label, std::to_string(*p) + " [" + ErrorCodeName(*p) + "]");
}

TraceLine& TraceLine::T(const char* label, const char* text, const size_t* size)
{
  const INFO_DATATYPE type = GenTL::INFO_DATATYPE_STRING;
  return Put(label, TraceFormatBytes(text, &type, size));
}

TraceLine& TraceLine::TIn(const char* label, const char* text)
{
  // Reads at most one byte past what is shown, never the whole string.
  const size_t length = text ? strnlen(text, 129) : 0;
  return T(label, text, &length);
}

TraceLine& TraceLine::M(const char* label, const void* data, const size_t* size)
{
  const INFO_DATATYPE type = GenTL::INFO_DATATYPE_BUFFER;
  return Put(label, TraceFormatBytes(data, &type, size));
}

TraceLine& TraceLine::Entries(const char* label, const void* data, const size_t* count, size_t entrySize)
{
  // A null count goes on as a null size, so the dump is formatted as one of unknown length.
  if (!count)
    return M(label, data, nullptr);
  // Capping the count keeps the product from wrapping round to a small size; 3 entries of 16 bytes
  // give 48. entrySize must not be 0, because it divides here.
  const size_t limit = std::numeric_limits<size_t>::max() / entrySize;
  const size_t bytes = (*count > limit ? limit : *count) * entrySize;
  return M(label, data, &bytes);
}

TraceLine& TraceLine::I(const INFO_DATATYPE* type, const void* data, const size_t* size)
{
  // Put is bypassed because TraceFormatInfoValue writes its own labels.
  if (!m_first)
    m_out << ", ";
  m_first = false;
  m_out << TraceFormatInfoValue(type, data, size);
  return *this;
}

} // namespace GenTLCore
