/*
 * Loads and saves raw pixel files whose size and sample width come from a separate header. A load
 * checks the name, calls readRAWHeader for the size, the byte order and the name of the pixel
 * file, and hands these to loadData, which feeds rows from RasterFile into loadRegion. A save runs
 * checkSave, writeRAWHeader and saveData in that order. The header file also holds the image's
 * properties, so saveProperties merges the header keys back in. It belongs after save, because
 * writeRAWHeader starts from an empty property set.
 */
#include <gimage/rawimageio.h>
#include <gimage/imagename.h>
#include <gimage/rasterfile.h>
#include <gimage/regionload.h>
#include <gimage/samplecodec.h>

#include <gutil/exception.h>

#include <sstream>

namespace gimage
{

namespace
{

const char * const rawSuffixes[]={".raw", ".RAW", 0};

// Keys that saveProperties carries over from an existing header file. They must match the keys
// that writeRAWHeader writes; the null ends the loop.
const char * const headerKeys[]={"image.width", "image.height", "image.pixelsize",
                                 "image.msbfirst", 0};

/* Position of the '&' that starts the inline header of a name, or npos: the
   first '&' of the file part (after the last '/'), when the text behind it
   holds no '.'. A name whose file part ends in an extension of its own
   names a file of that format, never a header for another file, and a '&'
   in a folder name starts nothing. */
std::string::size_type findInlineHeader(const std::string &name)
{
  const std::string::size_type slash=name.rfind('/');
  // For a&b/c.raw&640x480x2m the slash is at 3, so the search starts at 4 and finds the '&' at 9.
  const std::string::size_type amp=name.find('&', slash == std::string::npos ? 0 : slash+1);

  if (amp == std::string::npos || name.find('.', amp) != std::string::npos)
  {
    return std::string::npos;
  }

  return amp;
}

std::string getHeaderName(const std::string &name)
{
  // The suffix is taken to be four characters long: d/a.raw gives d/a.hdr. The size test keeps the
  // subtraction from wrapping around for shorter names.
  return name.substr(0, name.size() >= 4 ? name.size()-4 : 0)+".hdr";
}

void checkLoadName(const RAWImageIO &io, const char *name)
{
  if (!io.handlesFile(name, true))
  {
    throw gutil::IOException(std::string("Can only load RAW image (")+name+")");
  }
}

/* An image without pixels cannot be loaded, as in the PNM handler. */
void checkSize(const char *name, long width, long height, int pixelsize)
{
  // Both header forms pass through here, so callers of readRAWHeader can rely on three values of
  // at least 1.
  if (width < 1 || height < 1 || pixelsize < 1)
  {
    std::ostringstream s;
    s << "Invalid size of RAW image (" << width << "x" << height << "x" << pixelsize
      << ") (" << name << ")";
    throw gutil::IOException(s.str());
  }
}

template<class T, class Decode>
void loadData(Image<T> &image, const char *name, const std::string &file, long W0, long H0,
              int bytes, int ds, long x, long y, long w, long h, Decode decode)
{
  // Constructed before loadRegion sizes the image, so a file that is too short fails with the
  // image untouched. The pixels start at offset 0, in one plane, top row first.
  RasterFile raster(file, name, 0, W0, H0, 1, bytes, false);

  // Sums are of type long and means are truncated: at ds 2 a block of 1, 2, 2, 2 adds up to 7 and
  // gives 7/4=1.
  loadRegion<T, long>(image, W0, H0, 1, ds, x, y, w, h, BlockMean::Truncate,
                      [&](long r, long c0, long nc, long *out)
                      {
                        // The pointer only lasts until the next read, so the row is decoded into
                        // out at once.
                        const unsigned char *p=raster.read(r, c0, nc);

                        for (long i=0; i<nc; i++, p+=bytes)
                        {
                          out[i]=decode(p);
                        }
                      }, name);

  raster.close();
}

template<class T> void saveData(const Image<T> &image, const char *name, int bytes)
{
  const long w=image.getWidth();
  const long h=image.getHeight();

  try
  {
    gutil::RegularFileWriter out(name, true);
    checkOpened(out.is_open(), out.why(), name);
    // Enabled only after checkOpened, so that a failed open is reported with its reason and not as
    // a write failure.
    out.exceptions(std::ios::failbit | std::ios::badbit);

    std::vector<unsigned char> buf(static_cast<size_t>(w)*bytes);

    for (long k=0; k<h; k++)
    {
      unsigned char *p=buf.data();

      for (long i=0; i<w; i++, p+=bytes)
      {
        if (bytes == 1)
        {
          *p=static_cast<unsigned char>(image[0][k][i]);
        }
        else
        {
          // This byte order must agree with the image.msbfirst value of writeRAWHeader: 0x1234 is
          // stored as 34 12.
          encodeU16(p, static_cast<unsigned short>(image[0][k][i]), false);
        }
      }

      out.write(reinterpret_cast<const char *>(buf.data()),
                static_cast<std::streamsize>(buf.size()));
    }

    // Flushing first makes buffered data that cannot be written fail here as a stream exception;
    // checkClosed then covers what only the close reports.
    out.flush();
    checkClosed(out.close(), name);
  }
  catch (const std::ios_base::failure &)
  {
    rethrowStreamFailure(std::string("Cannot write file (")+name+")");
  }
}

void checkSave(const RAWImageIO &io, int depth, const char *name)
{
  if (!io.handlesFile(name, false) || depth != 1)
  {
    throw gutil::IOException(std::string("Can only save RAW images with depth 1 (")+name+")");
  }
}

}

std::string readRAWHeader(const char *name, int &pixelsize, bool &msbfirst, long &width,
                          long &height)
{
  std::string s(name);
  std::string::size_type amp=findInlineHeader(s);

  if (amp != std::string::npos)
  {
    std::istringstream in(s.substr(amp+1));
    in >> std::noskipws;

    char c1=0, c2=0;

    // Spaces are not skipped: 640x480x2 parses, while 640 x480x2 puts a space into c1 and is
    // refused.
    if (!(in >> width >> c1 >> height >> c2 >> pixelsize) || c1 != 'x' || c2 != 'x')
    {
      throw gutil::IOException("Wrong format of RAW header information ("+s+")");
    }

    char m=0;
    // At the end of the text get fails, so a header without the letter means least significant
    // byte first.
    msbfirst=static_cast<bool>(in.get(m)) && m == 'm';

    checkSize(name, width, height, pixelsize);

    return s.substr(0, amp);
  }

  gutil::Properties prop;
  prop.load(getHeaderName(s).c_str());

  prop.getValue("image.width", width);
  prop.getValue("image.height", height);
  prop.getValue("image.pixelsize", pixelsize);

  // The key is optional and the load methods pass msbfirst uninitialised, so the default has to be
  // set first.
  msbfirst=false;

  if (prop.find("image.msbfirst") != prop.end())
  {
    prop.getValue("image.msbfirst", msbfirst);
  }

  checkSize(name, width, height, pixelsize);

  return s;
}

void writeRAWHeader(const char *name, int pixelsize, long width, long height)
{
  gutil::Properties prop;

  prop.putValue("image.width", width);
  prop.putValue("image.height", height);
  prop.putValue("image.pixelsize", pixelsize);
  prop.putString("image.msbfirst", "0");

  prop.save(getHeaderName(name).c_str(),
            (std::string("Header information of RAW File: ")+name).c_str());
}

RAWImageIO::~RAWImageIO()
{ }

BasicImageIO *RAWImageIO::clone() const
{
  return new RAWImageIO();
}

bool RAWImageIO::handlesFile(const char *name, bool) const
{
  std::string s(name);
  // Without an inline header the position is npos and substr keeps the whole name.
  return hasSuffix(s.substr(0, findInlineHeader(s)), 5, rawSuffixes);
}

void RAWImageIO::loadHeader(const char *name, long &width, long &height, int &depth) const
{
  checkLoadName(*this, name);

  int pixelsize;
  bool msbfirst;
  readRAWHeader(name, pixelsize, msbfirst, width, height);
  depth=1;
}

void RAWImageIO::load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
                      long h) const
{
  checkLoadName(*this, name);

  int pixelsize;
  bool msbfirst;
  long W0, H0;
  std::string file=readRAWHeader(name, pixelsize, msbfirst, W0, H0);

  if (pixelsize > 1)
  {
    throw gutil::IOException(std::string("A 16 bit image cannot be loaded as 8 bit image (")+
                             name+")");
  }

  loadData(image, name, file, W0, H0, 1, ds, x, y, w, h,
           [](const unsigned char *p) { return long(*p); });
}

void RAWImageIO::load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
                      long h) const
{
  checkLoadName(*this, name);

  int pixelsize;
  bool msbfirst;
  long W0, H0;
  std::string file=readRAWHeader(name, pixelsize, msbfirst, W0, H0);

  if (pixelsize < 2)
  {
    // One-byte pixels go through the 8 bit loader, which reads the header again, and are then
    // widened. Both images exist during the copy, and copyValues holds their sum to the load
    // limit.
    ImageU8 tmp;
    load(tmp, name, ds, x, y, w, h);
    copyValues(image, tmp, name);
    return;
  }

  loadData(image, name, file, W0, H0, 2, ds, x, y, w, h,
           [msbfirst](const unsigned char *p) { return long(decodeU16(p, msbfirst)); });
}

void RAWImageIO::saveProperties(const gutil::Properties &prop, const char *name) const
{
  if (prop.empty())
  {
    return;
  }

  // the side file is the header file: keep its header keys
  const std::string file=getSideFileName(name);
  gutil::Properties merged(prop);

  gutil::RegularFileReader in(file.c_str());

  if (in.is_open())
  {
    gutil::Properties header;
    header.load(in, file.c_str());

    for (int i=0; headerKeys[i] != 0; i++)
    {
      gutil::Properties::const_iterator it=header.find(headerKeys[i]);

      if (it != header.end())
      {
        // The value in the file wins: if prop says image.width=10 and the header says 640, 640
        // stays and still describes the pixel file. Other old keys are not copied into merged.
        merged[it->first]=it->second;
      }
    }
  }

  BasicImageIO::saveProperties(merged, name);
}

void RAWImageIO::save(const ImageU8 &image, const char *name) const
{
  // Checked before anything is written, so a refused name or depth leaves an existing header file
  // as it was.
  checkSave(*this, image.getDepth(), name);
  writeRAWHeader(name, 1, image.getWidth(), image.getHeight());
  saveData(image, name, 1);
}

void RAWImageIO::save(const ImageU16 &image, const char *name) const
{
  checkSave(*this, image.getDepth(), name);
  writeRAWHeader(name, 2, image.getWidth(), image.getHeight());
  saveData(image, name, 2);
}

}
