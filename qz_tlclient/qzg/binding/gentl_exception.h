// The consumer library's exception for failed GenTL calls and its own checks.
#pragma once

#include <exception>
#include <memory>
#include <string>

namespace qzg {

class GenTLWrapper;

class GenTLException : public std::exception
{
public:
  // The message unchanged.
  explicit GenTLException(const std::string& msg);
  // The message with the producer's last error appended: "msg: TEXT (CODE)";
  // msg alone when the producer reports code 0; "TEXT (CODE)" for an empty msg.
  GenTLException(const std::string& msg, const std::shared_ptr<const GenTLWrapper>& gentl);
  ~GenTLException() override;

  const char* what() const noexcept override;

private:
  std::string m_msg;
};

} // namespace qzg
