#include <gimage/rasterfile.h>
#include <gimage/imagename.h>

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

  if (getFileSize(file.c_str()) < size)
  {
    throw gutil::IOException("Image data is shorter than its header announces ("+name+")");
  }

  in.exceptions(std::ios::failbit | std::ios::badbit);

  try
  {
    in.open(file.c_str(), std::ios::in | std::ios::binary);
  }
  catch (const std::ios_base::failure &)
  {
    rethrowStreamFailure();
  }
}

const unsigned char *RasterFile::read(long r, long c0, long nc)
{
  const long fr=bottomUp ? height-1-r : r;
  const size_t n=static_cast<size_t>(nc)*depth*bytes;

  buf.resize(n);

  try
  {
    in.seekg(offset+(static_cast<long long>(fr)*width+c0)*depth*bytes);

    if (static_cast<size_t>(in.rdbuf()->sgetn(reinterpret_cast<char *>(buf.data()),
                                              static_cast<std::streamsize>(n))) != n)
    {
      throw gutil::IOException("Image data is shorter than its header announces ("+name+")");
    }
  }
  catch (const std::ios_base::failure &)
  {
    rethrowStreamFailure();
  }

  return buf.data();
}

void RasterFile::close()
{
  try
  {
    in.close();
  }
  catch (const std::ios_base::failure &)
  {
    rethrowStreamFailure();
  }
}

void rethrowStreamFailure()
{
  try
  {
    throw;
  }
  catch (const std::ios_base::failure &ex)
  {
    throw gutil::IOException(ex.what());
  }
}

}
