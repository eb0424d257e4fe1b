#ifndef GUTIL_REGULARFILE_H
#define GUTIL_REGULARFILE_H

#include <ext/stdio_filebuf.h>

#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace gutil
{

/**
  Opens the named file for reading, only if it is a regular file (a link to
  one counts). The open never blocks (a FIFO without a writer, a device),
  and the check is made on what was opened, so nothing can be put in the
  file's place between a check and the open. Returns the descriptor
  (close-on-exec, blocking reads), or -1 with why set to the reason: "not a
  regular file" or the system's text for the failure.
*/
int openRegularFile(const char *name, std::string &why);

/**
  Opens the named file for writing as openRegularFile does for reading: a
  missing file is created (mode 0666 less the umask), an existing one must be
  a regular file, and is truncated when truncate is true; writes go to its
  end when truncate is false.
*/
int createRegularFile(const char *name, bool truncate, std::string &why);

/** As std::fopen with mode "rb" (openRegularFile) or "wb" (createRegularFile,
    truncating); null when the file cannot be opened or is no regular file. */
std::FILE *fopenRegularFile(const char *name, bool write);

/** A stream over a descriptor, which it closes. is_open() tells whether
    there is one; why() is the reason when there is none. */
template<class Stream, std::ios_base::openmode mode> class DescriptorStream : public Stream
{
  public:

    bool is_open() const { return buf && buf->is_open(); }

    const std::string &why() const { return reason; }

    /** Writes what is buffered and closes the descriptor; false if either
        failed. */
    bool close() { return !buf || (buf->close() != nullptr); }

  protected:

    DescriptorStream() : Stream(nullptr) { }

    /** Takes fd, or sets badbit for -1 (reason tells why). */
    void attach(int fd)
    {
      if (fd >= 0)
      {
        buf.reset(new __gnu_cxx::stdio_filebuf<char>(fd, mode | std::ios_base::binary));
        this->rdbuf(buf.get());
      }
      else
      {
        this->setstate(std::ios_base::badbit);
      }
    }

    std::string reason;

  private:

    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buf;
};

/** A regular file read as a stream (see openRegularFile). */
class RegularFileReader : public DescriptorStream<std::istream, std::ios_base::in>
{
  public:

    explicit RegularFileReader(const char *name) { attach(openRegularFile(name, reason)); }
};

/** A regular file written as a stream (see createRegularFile). */
class RegularFileWriter : public DescriptorStream<std::ostream, std::ios_base::out>
{
  public:

    RegularFileWriter(const char *name, bool truncate)
    {
      attach(createRegularFile(name, truncate, reason));
    }
};

}

#endif
