/*
 * Reads and writes JPEG files through libjpeg and turns its errors into gutil::IOException in two
 * stages. Small step functions set a return point and hand back a nonzero code when libjpeg jumps
 * out; their C++ callers, which own buffers and handles, turn that code into the exception. A load
 * runs readHeader(), setScale(), startDecompress(), readLine() per row and endDecompress() in this
 * order on one JPEGRead. A save runs startCompress(), writeLine() per row and finishCompress() on
 * a JPEGWrite.
 */
#include <gimage/jpegimageio.h>
#include <gimage/imagename.h>
#include <gimage/loadlimit.h>
#include <gimage/regionload.h>

#include <gutil/exception.h>
#include <gutil/regularfile.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace gimage
{

namespace
{

const char * const jpegSuffixes[]={".jpg", ".JPG", 0};

/* libjpeg's error manager with a return point: fatal errors jump back into
   the step that caused them instead of ending the process. */
struct JPEGError
{
  // Must stay the first member: cinfo->err points to it, and the callbacks cast that pointer back
  // to the whole JPEGError.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  void (*emitMessage)(j_common_ptr, int);
};

// libjpeg does not expect this function to return. The jump ends in the setjmp() of the running
// step, so a step must set its own return point before its first libjpeg call.
extern "C" void jpegErrorExit(j_common_ptr cinfo)
{
  JPEGError *err=reinterpret_cast<JPEGError *>(cinfo->err);
  std::longjmp(err->jump, 1);
}

/* Every warning about the data is an error, as in the GDAL handler: libjpeg
   only warns about image data that ends before the frame is complete, about
   corrupt data and about scans that leave coefficients out (a progression
   without its DC scan), and fills the rest of the image in. Trace messages
   go their usual way. */
extern "C" void jpegEmitMessage(j_common_ptr cinfo, int level)
{
  JPEGError *err=reinterpret_cast<JPEGError *>(cinfo->err);

  if (level < 0)
  {
    std::longjmp(err->jump, 1);
  }

  err->emitMessage(cinfo, level);
}

/* State of one decompression. The step functions below set the return
   point and hold no objects with destructors. */
struct JPEGRead
{
  jpeg_decompress_struct cinfo;
  JPEGError err;
  FILE *fp;
  bool created;
};

int readHeader(JPEGRead *s)
{
  if (setjmp(s->err.jump))
  {
    return -1;
  }

  // Set before the call, so that a jump out of a half-done creation still leads to
  // jpeg_destroy_decompress() in the handle.
  s->created=true;
  jpeg_create_decompress(&s->cinfo);
  /* Until the load knows what it holds beside libjpeg: the whole limit. */
  s->cinfo.mem->max_memory_to_use=static_cast<long>(maxLoadBytes);
  jpeg_stdio_src(&s->cinfo, s->fp);
  jpeg_read_header(&s->cinfo, TRUE);

  return 0;
}

/* The output size for the reduction 1/denom. */
int setScale(JPEGRead *s, unsigned int denom)
{
  if (setjmp(s->err.jump))
  {
    return -1;
  }

  s->cinfo.scale_num=1;
  s->cinfo.scale_denom=denom;
  jpeg_calc_output_dimensions(&s->cinfo);

  return 0;
}

/* Starts the decompression with what the load limit leaves to libjpeg's
   own buffers (the whole-image coefficients of progressive files) beside
   the held bytes of the load: beyond that, libjpeg fails instead of
   allocating. Returns -2 when that is too little. */
int startDecompress(JPEGRead *s, unsigned long long held)
{
  if (setjmp(s->err.jump))
  {
    // libjpeg stores the code before it calls error_exit, so it is still readable here. The two
    // codes mean that memory ran out, as opposed to bad data.
    const int code=s->err.pub.msg_code;
    return code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY ? -2 : -1;
  }

  // libjpeg allocates its whole-image buffers in jpeg_start_decompress(), so the limit has to be
  // set first. If held uses up the limit, 1 keeps the value positive.
  s->cinfo.mem->max_memory_to_use=held < maxLoadBytes ? static_cast<long>(maxLoadBytes-held) : 1;
  jpeg_start_decompress(&s->cinfo);

  return 0;
}

int readLine(JPEGRead *s, JSAMPLE *line)
{
  if (setjmp(s->err.jump))
  {
    return -1;
  }

  JSAMPROW row=line;
  jpeg_read_scanlines(&s->cinfo, &row, 1);

  return 0;
}

int endDecompress(JPEGRead *s)
{
  if (setjmp(s->err.jump))
  {
    return -1;
  }

  // jpeg_finish_decompress() fails while rows are unread, which happens when a region ends above
  // the last row; aborting drops the rest.
  if (s->cinfo.output_scanline < s->cinfo.output_height)
  {
    jpeg_abort_decompress(&s->cinfo);
  }
  else
  {
    jpeg_finish_decompress(&s->cinfo);
  }

  return 0;
}

class JPEGReader
{
  public:

    JPEGReader(const JPEGImageIO &io, const char *n) : name(n)
    {
      if (!io.handlesFile(n, true))
      {
        throw gutil::IOException(std::string("Can only load JPG image (")+n+")");
      }

      h.s.fp=gutil::fopenRegularFile(n, false);

      if (h.s.fp == 0)
      {
        throw gutil::IOException(std::string("Cannot open file for reading (")+n+")");
      }

      // The callbacks have to be in place before readHeader(), since creating the decompressor can
      // already fail. libjpeg's own emit_message is saved before it is replaced.
      h.s.cinfo.err=jpeg_std_error(&h.s.err.pub);
      h.s.err.pub.error_exit=jpegErrorExit;
      h.s.err.emitMessage=h.s.err.pub.emit_message;
      h.s.err.pub.emit_message=jpegEmitMessage;

      check(readHeader(&h.s));
    }

    JPEGRead &state() { return h.s; }

    void check(int ret) const
    {
      if (ret != 0)
      {
        throw gutil::IOException("Cannot read JPG file ("+name+")");
      }
    }

  private:

    // A member of its own because ~JPEGReader() does not run when the constructor throws, whereas
    // this finished member is still destroyed. Zeroed fields tell the destructor what was never
    // opened or created.
    struct Handle
    {
      JPEGRead s;

      Handle()
      {
        std::memset(&s, 0, sizeof(s));
      }

      ~Handle()
      {
        if (s.created)
        {
          jpeg_destroy_decompress(&s.cinfo);
        }

        if (s.fp != 0)
        {
          std::fclose(s.fp);
        }
      }
    } h;

    std::string name;
};

struct JPEGWrite
{
  jpeg_compress_struct cinfo;
  JPEGError err;
  FILE *fp;
  bool created;
};

int startCompress(JPEGWrite *s, long width, long height, int depth)
{
  if (setjmp(s->err.jump))
  {
    return -1;
  }

  s->created=true;
  jpeg_create_compress(&s->cinfo);
  jpeg_stdio_dest(&s->cinfo, s->fp);

  s->cinfo.image_width=static_cast<JDIMENSION>(width);
  s->cinfo.image_height=static_cast<JDIMENSION>(height);
  s->cinfo.input_components=depth;
  s->cinfo.in_color_space=depth == 3 ? JCS_RGB : JCS_GRAYSCALE;

  // The defaults depend on in_color_space and also set a quality, so the colour space goes before
  // this call and the quality after it.
  jpeg_set_defaults(&s->cinfo);
  jpeg_set_quality(&s->cinfo, 90, TRUE);
  jpeg_start_compress(&s->cinfo, TRUE);

  return 0;
}

int writeLine(JPEGWrite *s, JSAMPLE *line)
{
  if (setjmp(s->err.jump))
  {
    return -1;
  }

  JSAMPROW row=line;
  jpeg_write_scanlines(&s->cinfo, &row, 1);

  return 0;
}

int finishCompress(JPEGWrite *s)
{
  if (setjmp(s->err.jump))
  {
    return -1;
  }

  jpeg_finish_compress(&s->cinfo);

  return 0;
}

}

JPEGImageIO::~JPEGImageIO()
{ }

BasicImageIO *JPEGImageIO::clone() const
{
  return new JPEGImageIO();
}

bool JPEGImageIO::handlesFile(const char *name, bool) const
{
  // The minimum of 5 asks for a character before the suffix: "a.jpg" is taken, ".jpg" is not.
  return hasSuffix(name, 5, jpegSuffixes);
}

void JPEGImageIO::loadHeader(const char *name, long &width, long &height, int &depth) const
{
  JPEGReader reader(*this, name);

  width=reader.state().cinfo.image_width;
  height=reader.state().cinfo.image_height;
  depth=reader.state().cinfo.num_components;
}

void JPEGImageIO::load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
                       long h) const
{
  JPEGReader reader(*this, name);
  JPEGRead &s=reader.state();

  unsigned int denom=1;
  int f=1;

  if (ds >= 2)
  {
    // The largest of 8, 4 and 2 that divides ds goes to libjpeg and the rest to block means: ds=12
    // gives denom 4 and f=3, ds=16 gives 8 and 2, ds=3 gives 1 and 3.
    if (ds%8 == 0) denom=8;
    else if (ds%4 == 0) denom=4;
    else if (ds%2 == 0) denom=2;

    f=ds/static_cast<int>(denom);
  }

  reader.check(setScale(&s, denom));

  const long W=s.cinfo.output_width;
  const long H=s.cinfo.output_height;
  const int c=s.cinfo.output_components;
  // The one-row line buffer below lives beside the image during the load, so it counts towards the
  // limit.
  const unsigned long long held=imageBytes(W, 1, c, sizeof(JSAMPLE));

  const unsigned long long bytes=regionLoadBytes<unsigned char, long>(W, H, c, f, w, h, held);
  checkLoadBytes(bytes, name);

  const int started=startDecompress(&s, bytes);

  if (started == -2)
  {
    throw gutil::IOException("Image is too large to load: the decoder needs more than the "+
                             std::to_string(maxLoadBytes-bytes)+" bytes that the load limit leaves "
                             "beside the image ("+name+")");
  }

  reader.check(started);

  std::vector<JSAMPLE> line(static_cast<size_t>(W)*c);
  long next=0;

  loadRegion<unsigned char, long>(image, W, H, c, f, x, y, w, h, BlockMean::Truncate,
                                  [&](long r, long c0, long nc, long *out)
                                  {
                                    // libjpeg delivers rows from top to bottom, so rows above the
                                    // region are decoded and overwritten: if the first row asked
                                    // for is 100, 101 rows are read. Asking again for the row read
                                    // last reuses the buffer, but earlier rows are gone, so r must
                                    // not decrease.
                                    while (next <= r)
                                    {
                                      reader.check(readLine(&s, line.data()));
                                      next++;
                                    }

                                    const JSAMPLE *p=line.data()+c0*c;

                                    for (long i=0; i<nc*c; i++)
                                    {
                                      out[i]=p[i];
                                    }
                                  }, name, held);

  reader.check(endDecompress(&s));
}

void JPEGImageIO::save(const ImageU8 &image, const char *name) const
{
  const int depth=image.getDepth();

  if (!handlesFile(name, false) || (depth != 1 && depth != 3))
  {
    throw gutil::IOException(std::string("Can only save JPG images with depth 1 or 3 (")+name+
                             ")");
  }

  struct Handle
  {
    JPEGWrite s;

    Handle()
    {
      std::memset(&s, 0, sizeof(s));
    }

    ~Handle()
    {
      if (s.created)
      {
        jpeg_destroy_compress(&s.cinfo);
      }

      if (s.fp != 0)
      {
        std::fclose(s.fp);
      }
    }
  } h;

  h.s.fp=gutil::fopenRegularFile(name, true);

  if (h.s.fp == 0)
  {
    throw gutil::IOException(std::string("Cannot open file for writing (")+name+")");
  }

  h.s.cinfo.err=jpeg_std_error(&h.s.err.pub);
  h.s.err.pub.error_exit=jpegErrorExit;

  const std::string failure=std::string("Cannot write JPG file (")+name+")";

  if (startCompress(&h.s, image.getWidth(), image.getHeight(), depth) != 0)
  {
    throw gutil::IOException(failure);
  }

  std::vector<JSAMPLE> line(static_cast<size_t>(image.getWidth())*depth+1);

  for (long y=0; y<image.getHeight(); y++)
  {
    JSAMPLE *p=line.data();

    for (long x=0; x<image.getWidth(); x++)
    {
      for (int d=0; d<depth; d++)
      {
        *p++=image[d][y][x];
      }
    }

    if (writeLine(&h.s, line.data()) != 0)
    {
      throw gutil::IOException(failure);
    }
  }

  if (finishCompress(&h.s) != 0)
  {
    throw gutil::IOException(failure);
  }

  FILE *fp=h.s.fp;
  // Cleared first so that the handle does not close the file a second time. The result of the
  // close is checked because buffered data may fail to be written only then.
  h.s.fp=0;

  if (std::fclose(fp) != 0)
  {
    throw gutil::IOException(failure);
  }
}

}
