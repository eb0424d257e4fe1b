#ifndef GIMAGE_RASTERFILE_H
#define GIMAGE_RASTERFILE_H

#include <gutil/regularfile.h>

#include <memory>
#include <string>
#include <vector>

namespace gimage
{

/**
  Uncompressed pixel data of W x H pixels with depth samples of a fixed
  number of bytes each, stored row after row from a file offset on. The
  constructor refuses sizes that cannot be represented and files that are
  shorter than the data, before anything is allocated for the image. Only a
  regular file is read.
*/
class RasterFile
{
  public:

    /** name is used in messages. bottomUp: the first stored row is the
        last image row. */
    RasterFile(const std::string &file, const std::string &name, long long offset, long width,
               long height, int depth, int bytes, bool bottomUp);

    /** Bytes of nc pixels of image row r from column c0 on. The pointer is
        valid until the next call. */
    const unsigned char *read(long r, long c0, long nc);

    /** Closes the file; failures throw gutil::IOException. */
    void close();

  private:

    std::unique_ptr<gutil::RegularFileReader> in;
    std::string name;
    long long offset;
    long width, height;
    int depth, bytes;
    bool bottomUp;
    std::vector<unsigned char> buf;
};

/** Throws gutil::IOException "Cannot open file: " + why + " (" + name + ")"
    when opened is false. */
void checkOpened(bool opened, const std::string &why, const std::string &name);

/** Throws gutil::IOException "Cannot close file (" + name + ")" when closed
    is false (data that could not be written). */
void checkClosed(bool closed, const std::string &name);

/** Throws gutil::IOException with text if the current exception is a
    stream failure; rethrows anything else. Use inside a catch block. */
[[noreturn]] void rethrowStreamFailure(const std::string &text);

}

#endif
