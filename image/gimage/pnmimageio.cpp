/*
 * Loads and saves binary PGM, PPM and PFM files. A load parses the text header into a PNMHeader,
 * picks a sample decoder from it and lets loadRegion pull rows through a RasterFile; files with
 * narrower integer samples are first loaded into a temporary image of their own type and then
 * copied. Float loads of 16-bit files may also convert stored disparities or heights by means of
 * parameter files. A save writes the header and then opens the file a second time for the samples,
 * so writePNMHeader has to run before saveData.
 */
#include <gimage/pnmimageio.h>
#include <gimage/imagename.h>
#include <gimage/rasterfile.h>
#include <gimage/regionload.h>
#include <gimage/samplecodec.h>

#include <gutil/exception.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace gimage
{

namespace
{

const char * const pnmSuffixes[]={".pgm", ".PGM", ".ppm", ".PPM", ".pfm", ".PFM", 0};

// The parsed header of one file; construction reads it and throws if it is invalid. data is the
// position of the first sample.
struct PNMHeader
{
  int depth;
  long maxval;
  float scale;
  long width, height;
  long long data;

  PNMHeader(const char *name)
  {
    data=readPNMHeader(name, depth, maxval, scale, width, height);
  }

  // A scale of 0 marks integer files: readPNMHeader leaves it at 0 for P5 and P6 and refuses a
  // float file whose scale is 0.
  bool isFloat() const { return scale != 0; }
  // The maximum value selects the sample size: 255 means one byte, 256 already means two.
  int bytes() const { return isFloat() ? 4 : (maxval < 256 ? 1 : 2); }
};

void checkLoadName(const PNMImageIO &io, const char *name)
{
  if (!io.handlesFile(name, true))
  {
    throw gutil::IOException(std::string("Can only load PNM image (")+name+")");
  }
}

// Loads a region with any sample format. decode turns the bytes at p into one sample, and its
// return type S is the type in which loadRegion receives the values: long for integers, float for
// PFM.
template<class T, class Decode>
void loadData(Image<T> &image, const char *name, const PNMHeader &hd, int ds, long x, long y,
              long w, long h, Decode decode)
{
  typedef decltype(decode(static_cast<const unsigned char *>(0))) S;

  // Opening the file also checks that it is long enough for the header's sizes, before loadRegion
  // runs. The last argument selects bottom-up rows, which PFM files use.
  RasterFile file(name, name, hd.data, hd.width, hd.height, hd.depth, hd.bytes(),
                  hd.isFloat());

  const int step=hd.bytes();

  loadRegion<T, S>(image, hd.width, hd.height, hd.depth, ds, x, y, w, h, BlockMean::Truncate,
                   [&](long r, long c0, long nc, S *out)
                   {
                     const unsigned char *p=file.read(r, c0, nc);
                     // Samples are interleaved, so 4 pixels of a 16-bit PPM are 12 samples in 24
                     // bytes. p points into the buffer of file and is valid until the next read.
                     const long n=nc*hd.depth;

                     for (long i=0; i<n; i++, p+=step)
                     {
                       out[i]=decode(p);
                     }
                   }, name);

  file.close();
}

bool endsWith(const std::string &s, const std::string &end)
{
  // The length is compared first, as the unsigned subtraction would wrap around for a name shorter
  // than the ending.
  return s.size() >= end.size() && s.compare(s.size()-end.size(), end.size(), end) == 0;
}

void loadParameters(gutil::Properties &prop, const std::string &file)
{
  try
  {
    prop.load(file.c_str());
  }
  catch (const std::exception &)
  {
    // a missing or broken parameter file adds what was read up to there
  }
}

/* Turns stored fixed-point disparity or height values into float values. */
void applyDisparityConventions(ImageFloat &image, const std::string &name)
{
  std::string base;

  if (endsWith(name, "_disp.pgm"))
  {
    // 9 is the length of "_disp.pgm"; the 11 below is that of "_height.pgm". Other names leave the
    // image as it is.
    base=name.substr(0, name.size()-9);
  }
  else if (endsWith(name, "_height.pgm"))
  {
    base=name.substr(0, name.size()-11);
  }
  else
  {
    return;
  }

  gutil::Properties prop;

  std::string::size_type last=base.rfind('_');

  // For "dir/a_b_c_disp.pgm" the base is "dir/a_b_c"; its second-to-last '_' yields the shared
  // file "dir/a_param.txt", and the per-image file is "dir/a_b_c_param.txt". The test for last > 0
  // keeps last-1 from wrapping around to a search of the whole string.
  if (last != std::string::npos && last > 0)
  {
    std::string::size_type second=base.rfind('_', last-1);

    if (second != std::string::npos)
    {
      loadParameters(prop, base.substr(0, second)+"_param.txt");
    }
  }

  loadParameters(prop, base+"_param.txt");

  const long w=image.getWidth();
  const long h=image.getHeight();
  const int depth=image.getDepth();
  const float inf=std::numeric_limits<float>::infinity();

  // The presence of the key is enough to mark invalid values, even if its number is 0. The marking
  // has to precede the division, because the bound 32767 refers to stored values.
  if (prop.find("subbit") != prop.end())
  {
    if (depth > 0)
    {
      for (long k=0; k<h; k++)
      {
        for (long i=0; i<w; i++)
        {
          if (image[0][k][i] > 32767)
          {
            image[0][k][i]=inf;
          }
        }
      }
    }

    int s=0;
    prop.getValue("subbit", s);

    if (s > 0)
    {
      // With subbit 4 the divisor is 16, so a stored 400 becomes 25. Infinite values are skipped
      // and stay invalid.
      const double div=std::ldexp(1.0, s);

      for (int d=0; d<depth; d++)
      {
        for (long k=0; k<h; k++)
        {
          for (long i=0; i<w; i++)
          {
            if (std::isfinite(image[d][k][i]))
            {
              image[d][k][i]=static_cast<float>(image[d][k][i]/div);
            }
          }
        }
      }
    }
  }

  if (prop.find("origin.d") != prop.end())
  {
    double o=0;
    prop.getValue("origin.d", o);

    if (o != 0)
    {
      // The offset is added after the division and is thus in final units: the 25 from above
      // becomes 125 with an origin.d of 100.
      const float of=static_cast<float>(o);

      for (int d=0; d<depth; d++)
      {
        for (long k=0; k<h; k++)
        {
          for (long i=0; i<w; i++)
          {
            if (std::isfinite(image[d][k][i]))
            {
              image[d][k][i]+=of;
            }
          }
        }
      }
    }
  }
}

/* Writes the samples of all rows (bottom-up if requested) after the
   header. */
template<class T, class Encode>
void saveData(const Image<T> &image, const char *name, int bytes, bool bottomUp, Encode encode)
{
  const long w=image.getWidth();
  const long h=image.getHeight();
  const int depth=image.getDepth();

  try
  {
    // Opens the file that writePNMHeader has just closed; the different second argument keeps the
    // header in place.
    gutil::RegularFileWriter out(name, false);
    checkOpened(out.is_open(), out.why(), name);
    // Exceptions are enabled only after checkOpened, so that a failed opening is reported with its
    // own reason.
    out.exceptions(std::ios::failbit | std::ios::badbit);

    std::vector<unsigned char> buf(static_cast<size_t>(w)*depth*bytes);

    for (long k=0; k<h; k++)
    {
      // With 3 rows, a bottom-up file receives the rows 2, 1, 0.
      const long r=bottomUp ? h-1-k : k;
      unsigned char *p=buf.data();

      for (long i=0; i<w; i++)
      {
        for (int d=0; d<depth; d++, p+=bytes)
        {
          encode(p, image[d][r][i]);
        }
      }

      out.write(reinterpret_cast<const char *>(buf.data()),
                static_cast<std::streamsize>(buf.size()));
    }

    // Flushing while exceptions are enabled reports a failed write of buffered data as such,
    // before the result of closing is checked.
    out.flush();
    checkClosed(out.close(), name);
  }
  catch (const std::ios_base::failure &)
  {
    rethrowStreamFailure(std::string("Cannot write file (")+name+")");
  }
}

// Has to run before writePNMHeader, which truncates the file. Only depths 1 and 3 have a magic
// word in the format.
void checkSave(const PNMImageIO &io, int depth, const char *name)
{
  if (!io.handlesFile(name, false) || (depth != 1 && depth != 3))
  {
    throw gutil::IOException(std::string("Can only save PNM images with depth 1 or 3 (")+name+
                             ")");
  }
}

}

// Neither loop tests for the end of the file; readPNMHeader makes the stream throw there, which
// ends them. Other callers need a stream set up the same way.
std::string readPNMToken(std::istream &in)
{
  int c=in.get();

  for (;;)
  {
    if (c == '#')
    {
      // Stops at the line end, which the outer loop then skips as white space, so several comment
      // lines in a row are passed.
      while (c != '\r' && c != '\n')
      {
        c=in.get();
      }
    }
    else if (std::isspace(c))
    {
      c=in.get();
    }
    else
    {
      break;
    }
  }

  std::string word;

  // The one white space character after the word is consumed too. This matters after the last
  // header word, where the next byte is already a sample, even if it looks like a space.
  while (!std::isspace(c) && c != '#')
  {
    word.push_back(static_cast<char>(c));

    if (word.size() > maxPNMWord)
    {
      return word;
    }

    c=in.get();
  }

  if (c == '#')
  {
    // The '#' is put back so that the next call recognizes the comment.
    in.unget();
  }

  return word;
}

long long readPNMHeader(const char *name, int &depth, long &maxval, float &scale, long &width,
                        long &height)
{
  gutil::RegularFileReader in(name);
  checkOpened(in.is_open(), in.why(), name);

  try
  {
    // eofbit is included so that a truncated header raises an exception instead of yielding
    // incomplete words.
    in.exceptions(std::ios::failbit | std::ios::badbit | std::ios::eofbit);

    // every word of a header is short: a longer one ends the reading at once
    auto word=[&in, name]()
    {
      std::string w=readPNMToken(in);

      if (w.size() > maxPNMWord)
      {
        throw gutil::IOException("PNM header word longer than "+std::to_string(maxPNMWord)+
                                 " characters in image "+name);
      }

      return w;
    };

    std::string magic=word();

    if (magic == "P5" || magic == "Pf")
    {
      depth=1;
    }
    else if (magic == "P6" || magic == "PF")
    {
      depth=3;
    }
    else
    {
      throw gutil::IOException("Unknown PNM image type '"+magic+"' of image "+name);
    }

    // strtol returns 0 for text that is no number, so such a size is refused by the check below.
    width=std::strtol(word().c_str(), 0, 10);
    height=std::strtol(word().c_str(), 0, 10);

    // Just one of the two is filled in below; the other stays 0 and tells integer files from float
    // files.
    maxval=0;
    scale=0;

    std::string v=word();

    if (magic[1] == 'f' || magic[1] == 'F')
    {
      scale=static_cast<float>(std::strtod(v.c_str(), 0));
    }
    else
    {
      maxval=std::strtol(v.c_str(), 0, 10);
    }

    // sizes of 0 or below and maximum values below 1 cannot be loaded
    if (width <= 0 || height <= 0 || (maxval <= 0 && scale == 0))
    {
      std::ostringstream s;
      s << "Invalid PNM image (" << width << " " << height << " " << maxval << " " << scale
        << ") of image " << name;
      throw gutil::IOException(s.str());
    }

    // The token reader has consumed the separator after the last word, so this is the first
    // sample. The header "P5\n2 2\n255\n" gives 3+4+4=11.
    return static_cast<long long>(in.tellg());
  }
  catch (const std::ios_base::failure &)
  {
    // The eof flag tells a header that is too short from a read error. rethrowStreamFailure always
    // leaves by an exception, so no return value is needed here.
    rethrowStreamFailure(std::string(in.eof() ? "The PNM header ends before it is complete (" :
                                      "Cannot read file (")+name+")");
  }
}

void writePNMHeader(const char *name, const char *magic, long width, long height, long maxval,
                    float scale)
{
  try
  {
    gutil::RegularFileWriter out(name, true);
    checkOpened(out.is_open(), out.why(), name);
    out.exceptions(std::ios::failbit | std::ios::badbit);

    out << magic << '\n' << width << ' ' << height << '\n';

    std::string m(magic);

    if (m == "Pf" || m == "PF")
    {
      out << scale << '\n';
    }
    else
    {
      // Exactly one line end closes the header, matching the single separator that readPNMToken
      // consumes before the data.
      out << maxval << '\n';
    }

    out.flush();
    checkClosed(out.close(), name);
  }
  catch (const std::ios_base::failure &)
  {
    rethrowStreamFailure(std::string("Cannot write file (")+name+")");
  }
}

PNMImageIO::~PNMImageIO()
{ }

BasicImageIO *PNMImageIO::clone() const
{
  return new PNMImageIO();
}

bool PNMImageIO::handlesFile(const char *name, bool) const
{
  return hasSuffix(name, 5, pnmSuffixes);
}

// Only the header is read; whether the samples are complete is not examined here.
void PNMImageIO::loadHeader(const char *name, long &width, long &height, int &depth) const
{
  checkLoadName(*this, name);

  long maxval;
  float scale;
  readPNMHeader(name, depth, maxval, scale, width, height);
}

// Accepts files with one byte per sample only; wider samples are refused instead of being cut off.
void PNMImageIO::load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
                      long h) const
{
  checkLoadName(*this, name);

  PNMHeader hd(name);

  if (hd.isFloat())
  {
    throw gutil::IOException(std::string("A float image cannot be loaded as 8 bit image (")+
                             name+")");
  }

  if (hd.maxval >= 256)
  {
    throw gutil::IOException(std::string("A 16 bit image cannot be loaded as 8 bit image (")+
                             name+")");
  }

  loadData(image, name, hd, ds, x, y, w, h, [](const unsigned char *p) { return long(*p); });
}

void PNMImageIO::load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
                      long h) const
{
  checkLoadName(*this, name);

  PNMHeader hd(name);

  if (hd.isFloat())
  {
    throw gutil::IOException(std::string("A float image cannot be loaded as 16 bit image (")+
                             name+")");
  }

  if (hd.maxval < 256)
  {
    // The type of tmp selects the 8-bit overload, which reads the header again. The values are
    // copied without scaling, so 255 stays 255.
    ImageU8 tmp;
    load(tmp, name, ds, x, y, w, h);
    copyValues(image, tmp, name);
    return;
  }

  loadData(image, name, hd, ds, x, y, w, h,
           [](const unsigned char *p) { return long(decodeU16(p, true)); });
}

// Distinguishes three kinds of files; the disparity conventions apply only to those with 16-bit
// samples.
void PNMImageIO::load(ImageFloat &image, const char *name, int ds, long x, long y, long w,
                      long h) const
{
  checkLoadName(*this, name);

  PNMHeader hd(name);

  if (hd.isFloat())
  {
    // Only the sign of the scale is used: a negative one, such as -1.0, means least significant
    // byte first. The samples are not multiplied by its size.
    const bool msb=!(hd.scale < 0);
    loadData(image, name, hd, ds, x, y, w, h,
             [msb](const unsigned char *p) { return decodeF32(p, msb); });
  }
  else if (hd.maxval < 256)
  {
    ImageU8 tmp;
    load(tmp, name, ds, x, y, w, h);
    copyValues(image, tmp, name);
  }
  else
  {
    ImageU16 tmp;
    load(tmp, name, ds, x, y, w, h);
    copyValues(image, tmp, name);
    applyDisparityConventions(image, name);
  }
}

void PNMImageIO::save(const ImageU8 &image, const char *name) const
{
  checkSave(*this, image.getDepth(), name);
  // The fixed maximum value of 255, or 65535 in the 16-bit save, determines the sample size on
  // loading, whatever values the image holds.
  writePNMHeader(name, image.getDepth() == 1 ? "P5" : "P6", image.getWidth(),
                 image.getHeight(), 255, 0);
  saveData(image, name, 1, false, [](unsigned char *p, unsigned char v) { *p=v; });
}

void PNMImageIO::save(const ImageU16 &image, const char *name) const
{
  checkSave(*this, image.getDepth(), name);
  writePNMHeader(name, image.getDepth() == 1 ? "P5" : "P6", image.getWidth(),
                 image.getHeight(), 65535, 0);
  saveData(image, name, 2, false,
           [](unsigned char *p, unsigned short v) { encodeU16(p, v, true); });
}

void PNMImageIO::save(const ImageFloat &image, const char *name) const
{
  checkSave(*this, image.getDepth(), name);

  // Starting from the lowest float lets an image without finite values end up with vmax below 0,
  // and hence with a scale of 1.
  float vmax=-std::numeric_limits<float>::max();

  for (int d=0; d<image.getDepth(); d++)
  {
    for (long k=0; k<image.getHeight(); k++)
    {
      for (long i=0; i<image.getWidth(); i++)
      {
        const float v=image[d][k][i];

        if (std::isfinite(v) && v > vmax)
        {
          vmax=v;
        }
      }
    }
  }

  // The scale must be positive, because its sign announces the most significant byte first that
  // encodeF32MSB writes. A largest value of 4 gives 0.25; the samples themselves are stored
  // unchanged.
  const float scale=vmax > 0 ? 1.0f/vmax : 1.0f;

  writePNMHeader(name, image.getDepth() == 1 ? "Pf" : "PF", image.getWidth(),
                 image.getHeight(), 0, scale);
  saveData(image, name, 4, true, [](unsigned char *p, float v) { encodeF32MSB(p, v); });
}

}
