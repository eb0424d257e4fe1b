#ifndef GUTIL_EXCEPTION_H
#define GUTIL_EXCEPTION_H

#include <exception>
#include <string>

namespace gutil
{

/**
  Base of the toolkit's exceptions. The message is built once as the kind,
  ": " and the text; it carries no error code and no source location.
*/
class Exception : public std::exception
{
  public:

    Exception(const std::string &kind, const std::string &text);
    virtual ~Exception();

    const char *what() const noexcept override;

    /** Always the empty string. */
    virtual const char *where() const;

    /** Writes the message as one line to standard error. */
    void print() const;

  private:

    std::string message;
};

/** Failures of files, streams and text formats. */
class IOException : public Exception
{
  public:

    explicit IOException(const std::string &text);
    ~IOException() override;
};

/** Arguments that an operation cannot accept. */
class InvalidArgumentException : public Exception
{
  public:

    explicit InvalidArgumentException(const std::string &text);
    ~InvalidArgumentException() override;
};

/** Writes the text and a line end to standard error and flushes it. A null
    pointer writes an empty line. */
void showError(const char *text);

}

#endif
