/*
 * Builds the complete message in the constructor, so that what() only hands out a stored string
 * and cannot fail. The pointer it returns lives as long as the exception.
 */
#include "gentl_exception.h"

#include "gentl_wrapper.h"
#include "info_text.h"

namespace qzg {

GenTLException::GenTLException(const std::string& msg) : m_msg(msg) {}

GenTLException::GenTLException(const std::string& msg, const std::shared_ptr<const GenTLWrapper>& gentl)
{
  // Stays 0 when there is no wrapper or no bound GCGetLastError, which leaves a non-empty msg
  // unchanged.
  GenTL::GC_ERROR code = 0;
  char text[1024] = {};
  size_t size = sizeof text;
  if (gentl && gentl->GCGetLastError)
    gentl->GCGetLastError(&code, text, &size);
  // A producer that fills the whole buffer leaves no terminating zero.
  const std::string error = boundedText(text, sizeof text, sizeof text);
  if (msg.empty())
    m_msg = error + " (" + std::to_string(code) + ")";
  else if (code != 0)
    m_msg = msg + ": " + error + " (" + std::to_string(code) + ")";
  else
    m_msg = msg;
}

GenTLException::~GenTLException() = default;

const char* GenTLException::what() const noexcept { return m_msg.c_str(); }

} // namespace qzg
