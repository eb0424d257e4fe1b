/*
 * Reads parts of rows from a file of uncompressed, interleaved samples behind a header, and turns
 * stream failures into exceptions that name the image. The constructor proves that sizes and file
 * length fit together, so read can compute positions without further overflow checks as long as
 * row and columns lie inside the image.
 */
#include <gimage/rasterfile.h>

#include <gutil/exception.h>

#include <ios>

namespace gimage
{

RasterFile::RasterFile(const std::string &file, const std::string &n, long long off, long w,
                       long h, int d, int b, bool bu) : name(n), offset(off), width(w),
  height(h), depth(d), bytes(b), bottomUp(bu)
{
  long long size=0;

  if (w < 0 || h < 0 || d < 0 || b < 0 || off < 0 ||
      __builtin_mul_overflow(static_cast<long long>(w), static_cast<long long>(h), &size) ||
      __builtin_mul_overflow(size, static_cast<long long>(d)*b, &size) ||
      __builtin_add_overflow(size, off, &size))
  {
    throw gutil::IOException("Image size cannot be represented ("+name+")");
  }

  in.reset(new gutil::RegularFileReader(file.c_str()));
  checkOpened(in->is_open(), in->why(), name);

  // For 4 x 3 pixels of depth 3 with 2 bytes and offset 15, at least 72+15=87 bytes are needed;
  // longer files are accepted.
  in->seekg(0, std::ios::end);

  if (!*in || static_cast<long long>(in->tellg()) < size)
  {
    throw gutil::IOException("Image data is shorter than its header announces ("+name+")");
  }

  in->exceptions(std::ios::failbit | std::ios::badbit);
}

// The returned buffer is reused by the next call.
const unsigned char *RasterFile::read(long r, long c0, long nc)
{
  const long fr=bottomUp ? height-1-r : r;
  const size_t n=static_cast<size_t>(nc)*depth*bytes;

  buf.resize(n);

  try
  {
    in->seekg(offset+(static_cast<long long>(fr)*width+c0)*depth*bytes);

    // Reading from the stream buffer sets no error flags, so the count must be compared.
    if (static_cast<size_t>(in->rdbuf()->sgetn(reinterpret_cast<char *>(buf.data()),
                                              static_cast<std::streamsize>(n))) != n)
    {
      throw gutil::IOException("Image data is shorter than its header announces ("+name+")");
    }
  }
  catch (const std::ios_base::failure &)
  {
    rethrowStreamFailure("Cannot read file ("+name+")");
  }

  return buf.data();
}

void RasterFile::close()
{
  checkClosed(in->close(), name);
}

void checkOpened(bool opened, const std::string &why, const std::string &name)
{
  if (!opened)
  {
    throw gutil::IOException("Cannot open file: "+why+" ("+name+")");
  }
}

void checkClosed(bool closed, const std::string &name)
{
  if (!closed)
  {
    throw gutil::IOException("Cannot close file ("+name+")");
  }
}

// Call this only inside a catch block, since it rethrows the current exception.
void rethrowStreamFailure(const std::string &text)
{
  try
  {
    throw;
  }
  catch (const std::ios_base::failure &)
  {
    throw gutil::IOException(text);
  }
}

}
