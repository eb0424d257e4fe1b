/*
 * Loads and saves PNG files through libpng, which reports errors by a long jump. The calls that
 * read or write the file therefore sit in plain functions that set their own return point and hand
 * back an error code, and the C++ callers turn that code into an exception. A load parses the
 * header, sets the transformations, checks the memory limit and then feeds decoded rows to
 * loadRegion; these steps share one PNGRead, which its handle frees on success and failure alike.
 * A save sets up every buffer first, encodes row by row and closes the file itself, so that a late
 * write error is noticed.
 */
#include <gimage/pngimageio.h>
#include <gimage/imagename.h>
#include <gimage/loadlimit.h>
#include <gimage/regionload.h>

#include <gutil/exception.h>
#include <gutil/regularfile.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace gimage
{

namespace
{

const char * const pngSuffixes[]={".png", ".PNG", 0};

/* Limits of libpng's own reading, set explicitly rather than left to the
   build of the library: the image size, the memory of one ancillary chunk
   and the number of stored ancillary chunks. */
const png_uint_32 maxSide=1000000;
const png_alloc_size_t maxChunkBytes=8000000;
const png_uint_32 maxChunkCount=1000;

/* State of one read. The functions that set a libpng error return point
   hold no objects with destructors, so that libpng's long jump skips no
   C++ frames. */
struct PNGRead
{
  // Everything from here down starts as zero, and a non-zero pointer means that PNGReadHandle has
  // to release it. The functions store each resource here at once, so it is still found after a
  // long jump.
  FILE *fp;
  png_structp png;
  png_infop info, endInfo;
  png_uint_32 width, height;
  // colorType and bitDepth describe the file as stored, while channels and rowbytes describe the
  // decoded rows after the transformations. A palette file with 4 bits has bitDepth 4 but decodes
  // to 3 channels of one byte.
  int colorType, bitDepth, planes, channels;
  bool interlaced;
  size_t rowbytes;
  unsigned char *data;
  png_bytep *rows;
  unsigned char *line;
};

// Grey with alpha falls into the last case and counts as one plane, because alpha is not loaded.
int planesOf(int colorType)
{
  return (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_PALETTE ||
          colorType == PNG_COLOR_TYPE_RGB_ALPHA) ? 3 : 1;
}

int readInfo(PNGRead *r)
{
  // A return point is valid only while the function that set it is running, so each function with
  // libpng calls that may jump sets its own before the first of them.
  if (setjmp(png_jmpbuf(r->png)))
  {
    return -1;
  }

  png_init_io(r->png, r->fp);
#ifdef PNG_SET_USER_LIMITS_SUPPORTED
  // The limits must be in place before png_read_info, which parses the header and the chunks
  // before the pixels and applies them there.
  png_set_user_limits(r->png, maxSide, maxSide);
  png_set_chunk_malloc_max(r->png, maxChunkBytes);
  png_set_chunk_cache_max(r->png, maxChunkCount);
#endif
#ifdef PNG_HANDLE_AS_UNKNOWN_SUPPORTED
  /* Only the pixels are read: every ancillary chunk but tRNS is skipped
     without being stored, whatever length it declares. */
  png_set_keep_unknown_chunks(r->png, PNG_HANDLE_CHUNK_NEVER, 0, -1);
#endif
  png_read_info(r->png, r->info);

  r->width=png_get_image_width(r->png, r->info);
  r->height=png_get_image_height(r->png, r->info);
  r->colorType=png_get_color_type(r->png, r->info);
  r->bitDepth=png_get_bit_depth(r->png, r->info);
  r->planes=planesOf(r->colorType);
  r->interlaced=png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE;

  return 0;
}

/* Sets the transformations; returns 0 or -1 for a libpng error. */
int prepareRead(PNGRead *r)
{
  if (setjmp(png_jmpbuf(r->png)))
  {
    return -1;
  }

  if (r->colorType == PNG_COLOR_TYPE_PALETTE)
  {
    // Expanding the palette also turns a tRNS chunk into an alpha channel, which the tRNS test
    // below then strips again.
    png_set_palette_to_rgb(r->png);
  }

  if (r->colorType == PNG_COLOR_TYPE_GRAY && r->bitDepth < 8)
  {
    // Expansion spreads the samples over the full 8-bit range: a 4-bit 15 becomes 255, as does a
    // 1-bit 1. This call leaves tRNS unexpanded, so no alpha has to be stripped in this branch.
    png_set_expand_gray_1_2_4_to_8(r->png);
  }
  else if ((r->colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
           png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0)
  {
    png_set_strip_alpha(r->png);
  }

  // This must follow all transformation calls and precede the two queries below, which otherwise
  // would describe the stored rows. A 16-bit RGB file of width 100 gives 3 channels and 600 bytes
  // per row.
  png_read_update_info(r->png, r->info);

  r->rowbytes=png_get_rowbytes(r->png, r->info);
  r->channels=png_get_channels(r->png, r->info);

  return 0;
}

/* The whole image, for interlaced files (rows are complete only after the
   last pass). Returns 0, -1 for a libpng error, -3 for exhausted memory. */
int readImage(PNGRead *r)
{
  if (setjmp(png_jmpbuf(r->png)))
  {
    return -1;
  }

  // The extra byte, like the extra pointer below, avoids a malloc of size 0, which may return null
  // and would look like exhausted memory. load has checked the sum of both buffers against the
  // limit before. On failure nothing is freed here, since the handle owns both pointers.
  r->data=static_cast<unsigned char *>(std::malloc(r->rowbytes*r->height+1));
  r->rows=static_cast<png_bytep *>(std::malloc(sizeof(png_bytep)*(r->height+1)));

  if (r->data == 0 || r->rows == 0)
  {
    return -3;
  }

  for (png_uint_32 i=0; i<r->height; i++)
  {
    r->rows[i]=r->data+r->rowbytes*i;
  }

  png_read_image(r->png, r->rows);

  return 0;
}

/* The next row of a file that is not interlaced into r->line. */
int readRow(PNGRead *r)
{
  if (setjmp(png_jmpbuf(r->png)))
  {
    return -1;
  }

  // libpng delivers rows strictly in file order, so a row that has been passed cannot be read
  // again.
  png_read_row(r->png, r->line, 0);

  return 0;
}

/* Frees what a read holds; a member of the reader, so that it also runs
   when the reader's constructor throws. */
struct PNGReadHandle
{
  PNGRead r;

  PNGReadHandle()
  {
    // The destructor relies on these zeros, as a constructor of the reader that fails early leaves
    // most fields unset.
    std::memset(&r, 0, sizeof(r));
  }

  ~PNGReadHandle()
  {
    if (r.png != 0)
    {
      // The info structures belong to the read structure and have to go with it; a null argument
      // stands for one that was not created.
      png_destroy_read_struct(&r.png, r.info ? &r.info : 0, r.endInfo ? &r.endInfo : 0);
    }

    std::free(r.data);
    std::free(r.rows);
    std::free(r.line);

    if (r.fp != 0)
    {
      std::fclose(r.fp);
    }
  }
};

// Owns one open PNG file from the header to the last row. The constructor leaves the header
// parsed, so sizes and bit depth can be examined through r before any pixel memory is allocated.
class PNGReader
{
  public:

    // Members are initialized in the order of their declaration: the handle first, then r as a
    // reference into it, then the name that readError needs. If the body throws, the finished
    // handle is still destroyed and releases what was acquired so far.
    PNGReader(const PNGImageIO &io, const char *n) : handle(), r(handle.r), name(n)
    {
      if (!io.handlesFile(n, true))
      {
        throw gutil::IOException(std::string("Can only load PNG image (")+n+")");
      }

      r.fp=gutil::fopenRegularFile(n, false);

      if (r.fp == 0)
      {
        throw gutil::IOException(std::string("Cannot open file (")+n+")");
      }

      r.png=png_create_read_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);

      if (r.png == 0)
      {
        throw gutil::IOException("Cannot allocate hangle for reading PNG files");
      }

      r.info=png_create_info_struct(r.png);
      r.endInfo=r.info ? png_create_info_struct(r.png) : 0;

      if (r.info == 0 || r.endInfo == 0)
      {
        throw gutil::IOException("Cannot allocate PNG info structure");
      }

      if (readInfo(&r) != 0)
      {
        throw readError();
      }
    }

    // A copy would release the same file and buffers a second time.
    PNGReader(const PNGReader &)=delete;
    PNGReader &operator=(const PNGReader &)=delete;

    /* Decodes the samples (1 or 2 bytes each, most significant first)
       into the image. Rows of files that are not interlaced are decoded one
       by one as the region needs them, so only the image and one row are
       held; interlaced files are decoded whole first. Both are checked
       against the load limit before they are allocated. */
    template<class T> void load(Image<T> &image, int ds, long x, long y, long w, long h)
    {
      if (prepareRead(&r) != 0)
      {
        throw readError();
      }

      // Memory needed beside the target image. An interlaced 8-bit RGB file of 1000 x 1000 pixels
      // holds 3000000 bytes of samples plus 1000 row pointers; without interlacing it is one row
      // of 3000 bytes.
      const unsigned long long held=r.interlaced ?
        addBytes(imageBytes(static_cast<long>(r.rowbytes), r.height, 1, 1),
                 imageBytes(r.height, 1, 1, sizeof(png_bytep))) :
        static_cast<unsigned long long>(r.rowbytes);

      // This has to stay before readImage and the row buffer below, because rowbytes and height
      // come from the file's header.
      checkLoadBytes(regionLoadBytes<T, long>(r.width, r.height, r.planes, ds, w, h, held),
                     name.c_str());

      if (r.interlaced)
      {
        const int ret=readImage(&r);

        if (ret == -3)
        {
          throw std::bad_alloc();
        }

        if (ret != 0)
        {
          throw readError();
        }
      }
      else
      {
        r.line=static_cast<unsigned char *>(std::malloc(r.rowbytes+1));

        if (r.line == 0)
        {
          throw std::bad_alloc();
        }
      }

      // Depths of 1, 2 and 4 bits have been expanded by now, so only 16-bit files use two bytes
      // per sample.
      const int bytes=r.bitDepth == 16 ? 2 : 1;
      const int planes=r.planes;
      const int channels=r.channels;
      // Number of rows decoded so far. It is captured by reference and keeps its value between the
      // calls of the row function.
      long next=0;

      loadRegion<T, long>(image, r.width, r.height, planes, ds, x, y, w, h, BlockMean::Round,
                          [&](long row, long c0, long nc, long *out)
                          {
                            const unsigned char *p=0;

                            if (r.interlaced)
                            {
                              p=r.rows[row];
                            }
                            else
                            {
                              // Rows before the wanted one are decoded and overwritten in r.line.
                              // If the first request is for row 10, eleven rows are read and next
                              // becomes 11; asking for row 10 again reads nothing and reuses the
                              // line. Requests must therefore never go back to a smaller row.
                              for (; next <= row; next++)
                              {
                                if (readRow(&r) != 0)
                                {
                                  throw readError();
                                }
                              }

                              p=r.line;
                            }

                            // c0 counts pixels: for 16-bit RGB, column 10 starts at byte
                            // 10*3*2=60.
                            p+=static_cast<size_t>(c0)*channels*bytes;

                            for (long i=0; i<nc; i++, p+=channels*bytes)
                            {
                              for (int d=0; d<planes; d++)
                              {
                                // Planes are picked one by one while p advances by whole pixels of
                                // channels samples. The bytes 0x12 0x34 give 0x1234=4660.
                                const unsigned char *s=p+d*bytes;
                                *out++=bytes == 2 ? (s[0]<<8)|s[1] : s[0];
                              }
                            }
                          }, name.c_str(), held);
    }

  private:

    PNGReadHandle handle;

  public:

    PNGRead &r;

  private:

    gutil::IOException readError() const
    {
      return gutil::IOException("Cannot read PNG file ("+name+")");
    }

    std::string name;
};

// Plain data for writeData. The line and the time text are borrowed from the Guard in savePNG,
// which also releases the file and the libpng structures.
struct PNGWrite
{
  FILE *fp;
  png_structp png;
  png_infop info;
  png_uint_32 width, height;
  int planes, bytes;
  unsigned char *line;
  char *time;
};

// Interleaves the planes of one row into the sample order of PNG. Two-byte samples are written
// high byte first, as the format demands: 4660 becomes 0x12 0x34.
template<class T> void fillLine(const Image<T> &image, long y, unsigned char *line, int bytes)
{
  for (long x=0; x<image.getWidth(); x++)
  {
    for (int d=0; d<image.getDepth(); d++)
    {
      const unsigned int v=image[d][y][x];

      if (bytes == 2)
      {
        *line++=static_cast<unsigned char>(v>>8);
      }

      *line++=static_cast<unsigned char>(v);
    }
  }
}

// Encodes the whole image and returns 0, or -1 for a libpng error. The line buffer is allocated by
// the caller, so the jump passes over no object with a destructor.
template<class T> int writeData(PNGWrite *w, const Image<T> *image)
{
  if (setjmp(png_jmpbuf(w->png)))
  {
    return -1;
  }

  png_init_io(w->png, w->fp);
  png_set_IHDR(w->png, w->info, w->width, w->height, w->bytes*8,
               w->planes == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

  png_text text[2];
  std::memset(text, 0, sizeof(text));
  text[0].compression=PNG_TEXT_COMPRESSION_NONE;
  text[0].key=const_cast<char *>("Software");
  text[0].text=const_cast<char *>("tolvia version 2.6.3");
  text[0].text_length=std::strlen(text[0].text);
  text[1].compression=PNG_TEXT_COMPRESSION_NONE;
  text[1].key=const_cast<char *>("Creation Time");
  text[1].text=w->time;
  text[1].text_length=std::strlen(w->time);
  // Text that is set before png_write_info is written ahead of the pixels.
  png_set_text(w->png, w->info, text, 2);

  png_write_info(w->png, w->info);

  for (png_uint_32 y=0; y<w->height; y++)
  {
    fillLine(*image, y, w->line, w->bytes);
    png_write_row(w->png, w->line);
  }

  png_write_end(w->png, w->info);

  return 0;
}

template<class T> void savePNG(const PNGImageIO &io, const Image<T> &image, const char *name,
                               int bytes)
{
  // Refusing here, before the file is opened, leaves an existing file untouched.
  if (!io.handlesFile(name, false) || (image.getDepth() != 1 && image.getDepth() != 3))
  {
    throw gutil::IOException(std::string("Can only save PNG images with depth 1 or 3 (")+name+
                             ")");
  }

  // Releases everything on each way out. The destructor tests the pointers, so it also fits a save
  // that stops halfway.
  struct Guard
  {
    PNGWrite w;
    std::vector<unsigned char> line;
    char time[64];

    Guard()
    {
      std::memset(&w, 0, sizeof(w));
    }

    ~Guard()
    {
      if (w.png != 0)
      {
        png_destroy_write_struct(&w.png, w.info ? &w.info : 0);
      }

      if (w.fp != 0)
      {
        std::fclose(w.fp);
      }
    }
  } g;

  // The size must be final before the pointer to the data is stored in g.w.line, since a later
  // resize could move the buffer. The extra byte keeps the buffer from being empty.
  g.line.resize(static_cast<size_t>(image.getWidth())*image.getDepth()*bytes+1);
  g.w.width=static_cast<png_uint_32>(image.getWidth());
  g.w.height=static_cast<png_uint_32>(image.getHeight());
  g.w.planes=image.getDepth();
  g.w.bytes=bytes;
  g.w.line=g.line.data();

  std::time_t now=std::time(0);
  std::memset(g.time, 0, sizeof(g.time));
  ctime_r(&now, g.time);
  g.w.time=g.time;

  g.w.fp=gutil::fopenRegularFile(name, true);

  if (g.w.fp == 0)
  {
    throw gutil::IOException(std::string("Cannot open file (")+name+")");
  }

  g.w.png=png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);

  if (g.w.png == 0)
  {
    throw gutil::IOException("Cannot allocate hangle for writing PNG files");
  }

  g.w.info=png_create_info_struct(g.w.png);

  if (g.w.info == 0)
  {
    throw gutil::IOException("Cannot allocate PNG info structure");
  }

  int ret=writeData(&g.w, &image);

  if (ret == 0)
  {
    // fclose writes out what is still buffered, so its result decides whether the file is
    // complete. The pointer is cleared first to keep the Guard from closing the file again.
    FILE *fp=g.w.fp;
    g.w.fp=0;

    if (std::fclose(fp) != 0)
    {
      ret=-1;
    }
  }

  if (ret != 0)
  {
    throw gutil::IOException(std::string("Cannot read PNG file (")+name+")");
  }
}

}

PNGImageIO::~PNGImageIO()
{ }

BasicImageIO *PNGImageIO::clone() const
{
  return new PNGImageIO();
}

// The decision rests on the suffix alone and is the same for loading and saving.
bool PNGImageIO::handlesFile(const char *name, bool) const
{
  return hasSuffix(name, 5, pngSuffixes);
}

// Parses the header without decoding pixels. The depth is that of a loaded image, so an RGB file
// with alpha reports 3.
void PNGImageIO::loadHeader(const char *name, long &width, long &height, int &depth) const
{
  PNGReader reader(*this, name);

  width=reader.r.width;
  height=reader.r.height;
  depth=reader.r.planes;
}

void PNGImageIO::load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
                      long h) const
{
  PNGReader reader(*this, name);

  // Samples of 16 bits do not fit the target and are refused rather than scaled down.
  if (reader.r.bitDepth > 8)
  {
    throw gutil::IOException(std::string("PNG with <= 8 bits expected (")+name+")");
  }

  reader.load(image, ds, x, y, w, h);
}

// Takes every bit depth. Samples of 8-bit files keep their values from 0 to 255 and are not
// stretched to 16 bits.
void PNGImageIO::load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
                      long h) const
{
  PNGReader reader(*this, name);

  reader.load(image, ds, x, y, w, h);
}

void PNGImageIO::save(const ImageU8 &image, const char *name) const
{
  savePNG(*this, image, name, 1);
}

void PNGImageIO::save(const ImageU16 &image, const char *name) const
{
  savePNG(*this, image, name, 2);
}

}
