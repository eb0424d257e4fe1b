/*
 * Builds the message once in the base constructor, to which the derived types pass a fixed kind:
 * IOException("x") reads "IO exception: x".
 */
#include <gutil/exception.h>

#include <iostream>

namespace gutil
{

Exception::Exception(const std::string &kind, const std::string &text) : message(kind+": "+text)
{ }

Exception::~Exception()
{ }

const char *Exception::what() const noexcept
{
  // The pointer refers to the member string, so it must not be used after the exception object is
  // gone.
  return message.c_str();
}

const char *Exception::where() const
{
  return "";
}

void Exception::print() const
{
  showError(message.c_str());
}

IOException::IOException(const std::string &text) : Exception("IO exception", text)
{ }

IOException::~IOException()
{ }

InvalidArgumentException::InvalidArgumentException(const std::string &text) :
  Exception("Invalid argument", text)
{ }

InvalidArgumentException::~InvalidArgumentException()
{ }

void showError(const char *text)
{
  if (text != nullptr)
  {
    std::cerr << text;
  }

  std::cerr << std::endl;
}

}
