#include <gimage/gdalimageio.h>
#include <gimage/gdalfile.h>
#include <gimage/imagename.h>
#include <gimage/loadlimit.h>
#include <gimage/regionload.h>

#include <gutil/exception.h>
#include <gutil/file.h>

#include <gdal.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace gimage
{

namespace
{

const char * const tifSuffixes[]={".tif", ".TIF", 0};

/* The formats that GDAL reads images of: rasters of one file that name no
   other file and whose drivers read no more than a block at a time. GDAL
   never opens an image name with a format that refers to other files or
   sources (VRT and its kind). PNG is left to the project's own loader, which
   holds to the load limit: GDAL's PNG driver allocates what a chunk of the
   file declares. */
const char * const allowedDrivers[]={"GTiff", "BMP", "JPEG", 0};

GDALDatasetH openFile(const GDALFile &file)
{
  if (!file.isOpen())
  {
    return 0;
  }

  return GDALOpenEx(file.name(), GDAL_OF_RASTER | GDAL_OF_READONLY, allowedDrivers, 0,
                    file.siblings());
}

/* Largest value of the usable band types, by type code minus 1. */
const double typeLimit[6]={255.0, 65535.0, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};

bool isUsable(GDALDataType t)
{
  return t >= GDT_Byte && t <= GDT_Float32;
}

/* The handler that was installed before ours; the messages that we pass on
   go to it. GDAL's default handler when there was none. */
std::atomic<CPLErrorHandler> previousHandler(nullptr);

extern "C" void CPL_STDCALL handleGDALError(CPLErr cls, CPLErrorNum num, const char *msg)
{
  gdalErrorHandler(static_cast<int>(cls), static_cast<int>(num), msg);
}

void registerGDAL()
{
  static std::once_flag once;

  std::call_once(once, []
  {
    GDALAllRegister();
    /* The previous handler keeps its user data, which it may ask for. */
    void *data=CPLGetErrorHandlerUserData();
    CPLErrorHandler previous=CPLSetErrorHandlerEx(handleGDALError, data);
    if (previous != handleGDALError)
    {
      previousHandler.store(previous);
    }
  });
}

template<class T> struct PixelType;

template<> struct PixelType<unsigned char>
{
  static double limit() { return 255.0; }
  static const char *limitText() { return "255"; }
  static GDALDataType type() { return GDT_Byte; }
};

template<> struct PixelType<unsigned short>
{
  static double limit() { return 65535.0; }
  static const char *limitText() { return "65535"; }
  static GDALDataType type() { return GDT_UInt16; }
};

template<> struct PixelType<float>
{
  static double limit() { return FLT_MAX; }
  static const char *limitText() { return "3.40282e+38"; }
  static GDALDataType type() { return GDT_Float32; }
};

/* An open dataset that is closed on every path. */
class Dataset
{
  public:

    explicit Dataset(GDALDatasetH d) : ds(d) { }
    ~Dataset() { if (ds != 0) GDALClose(ds); }

    Dataset(const Dataset &)=delete;
    Dataset &operator=(const Dataset &)=delete;

    GDALDatasetH get() const { return ds; }

  private:

    GDALDatasetH ds;
};

GDALDatasetH openOrThrow(const GDALFile &file, const char *name)
{
  GDALDatasetH ds=openFile(file);

  if (ds == 0)
  {
    throw gutil::IOException(std::string("File is not supported by GDAL (")+name+")");
  }

  return ds;
}

/*
  Watches the reading of a load on this thread: libjpeg's warnings (data
  that ends early or is corrupt) become GDAL failures, so that the read
  stops at once, and every failure that GDAL reports is counted, also one
  after which a read returns success (the rest of the raster filled in).
  The messages go on as through the process-wide handler.
*/
class ReadWatch
{
  public:

    ReadWatch()
    {
      const char *v=CPLGetThreadLocalConfigOption(jpegOption, nullptr);
      hadOption=v != nullptr;
      if (hadOption) previousOption=v;
      CPLSetThreadLocalConfigOption(jpegOption, "TRUE");
      CPLPushErrorHandlerEx(record, this);
    }

    ~ReadWatch()
    {
      CPLPopErrorHandler();
      CPLSetThreadLocalConfigOption(jpegOption, hadOption ? previousOption.c_str() : nullptr);
    }

    ReadWatch(const ReadWatch &)=delete;
    ReadWatch &operator=(const ReadWatch &)=delete;

    /** Whether the read failed by its result or by a reported failure. */
    bool failed(CPLErr result) const { return result >= CE_Failure || failures > 0; }

  private:

    static void CPL_STDCALL record(CPLErr cls, CPLErrorNum num, const char *msg)
    {
      if (cls >= CE_Failure)
      {
        static_cast<ReadWatch *>(CPLGetErrorHandlerUserData())->failures++;
      }

      gdalErrorHandler(static_cast<int>(cls), static_cast<int>(num), msg);
    }

    static constexpr const char *jpegOption="GDAL_ERROR_ON_LIBJPEG_WARNING";

    bool hadOption;
    std::string previousOption;
    int failures=0;
};

/* Window of the file and place in the image along one axis. */
struct Window
{
  long fileStart, fileSize, imageStart, count;

  Window(long X, long ds, long x, long w)
  {
    long avail;

    if (x < 0)
    {
      fileStart=0;
      imageStart=-x;
      count=w+x;
      avail=X;
    }
    else
    {
      fileStart=ds*x;
      imageStart=0;
      count=w;
      avail=X-ds*x;
    }

    fileSize=ds*count;

    if (avail < fileSize)
    {
      fileSize=avail;
      count=(avail+ds-1)/ds;
    }
  }

  bool empty() const { return count <= 0 || fileSize <= 0; }
};

/* Bytes of the blocks that GDAL decodes at once for a read of the band:
   its block, or the block of every band when the bands are interleaved
   (bands are read one after another, so the largest of them counts). */
unsigned long long blockBytes(GDALDatasetH dh, GDALRasterBandH band)
{
  int bx=0, by=0;
  GDALGetBlockSize(band, &bx, &by);

  const char *interleave=GDALGetMetadataItem(dh, "INTERLEAVE", "IMAGE_STRUCTURE");
  const int bands=interleave != 0 && EQUAL(interleave, "PIXEL") ? GDALGetRasterCount(dh) : 1;

  return imageBytes(bx, by, bands, static_cast<unsigned long long>(
                      std::max(1, GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band)))));
}

/*
  The file window of a load read at full resolution in chunks: the columns
  up to the end of a block column, the rows of a few target rows, both
  widened to whole target pixels. GDAL thus never resamples (and never looks
  for overviews, which a file may name anywhere); the blocks that it decodes
  are dropped from its cache once the chunks have left them, so that a load
  holds no more than the blocks of one chunk beside the target.
*/
class ChunkedWindow
{
  public:

    ChunkedWindow(GDALDatasetH d, const Window &x, const Window &y, long ds) : dh(d), wx(x),
      wy(y), D(ds)
    {
      int bx=0, by=0;
      GDALGetBlockSize(GDALGetRasterBand(dh, 1), &bx, &by);
      bw=std::max(bx, 1);
      bh=std::max(by, 1);

      const long width=std::min(wx.fileSize, roundUp(bw, D)+D);
      rows=roundUp(std::max(1L, static_cast<long>(chunkBytes/(sizeof(double)*width))), D);
      rows=std::min(rows, roundUp(wy.fileSize, D));
      chunkSamples=static_cast<size_t>(width)*rows;

      const long blockRows=std::min((rows+bh-1)/bh+1, (wy.fileStart+wy.fileSize-1)/bh-wy.fileStart/bh+1);
      const long blockCols=std::min((D+bw-1)/bw+1, (wx.fileStart+wx.fileSize-1)/bw-wx.fileStart/bw+1);
      cachedBlocks=static_cast<unsigned long long>(blockRows)*blockCols+1;
    }

    /** Bytes of the chunk buffer and of the blocks that GDAL holds for it,
        its own decoding buffer included. */
    unsigned long long bytes() const
    {
      unsigned long long block=0;

      for (int i=1; i<=GDALGetRasterCount(dh); i++)
      {
        block=std::max(block, blockBytes(dh, GDALGetRasterBand(dh, i)));
      }

      return addBytes(imageBytes(static_cast<long>(chunkSamples), 1, 1, sizeof(double)),
                      imageBytes(static_cast<long>(std::min(cachedBlocks, 1ull<<40)), 1, 1, block));
    }

    /** Calls read(x0, y0, cols, rows, buffer, tx, ty, tcols, trows) for every
        chunk: the file window x0, y0, cols, rows, the buffer that it is read
        into, and the target pixels tx, ty, tcols, trows (counted from the
        first target pixel of the window) that it covers. */
    template<class Read> void forEach(Read read) const
    {
      std::vector<double> buffer(chunkSamples);
      const long fx0=wx.fileStart, fx1=wx.fileStart+wx.fileSize;
      const long fy0=wy.fileStart, fy1=wy.fileStart+wy.fileSize;

      for (long cx=fx0; cx < fx1; )
      {
        const long cx1=std::min(fx1, fx0+roundUp((cx/bw+1)*bw-fx0, D));

        for (long cy=fy0; cy < fy1; )
        {
          const long cy1=std::min(fy1, cy+rows);

          read(cx, cy, cx1-cx, cy1-cy, buffer.data(), (cx-fx0)/D, (cy-fy0)/D,
               (cx1-cx+D-1)/D, (cy1-cy+D-1)/D);

          if (cy1 >= fy1 || cy1/bh != cy/bh)
          {
            flush();
          }

          cy=cy1;
        }

        cx=cx1;
      }
    }

  private:

    static long roundUp(long v, long m) { return (v+m-1)/m*m; }

    void flush() const
    {
      for (int i=1; i<=GDALGetRasterCount(dh); i++)
      {
        GDALFlushRasterCache(GDALGetRasterBand(dh, i));
      }
    }

    static constexpr size_t chunkBytes=1u<<20;

    GDALDatasetH dh;
    Window wx, wy;
    long D;
    int bw, bh;
    long rows;
    size_t chunkSamples;
    unsigned long long cachedBlocks;
};

/* Reads one chunk of a band as double values; false if GDAL failed or the
   file leaves out blocks of it. */
bool readChunk(const ReadWatch &watch, GDALRasterBandH band, long x0, long y0, long cols, long rows,
               double *buffer)
{
  if ((GDALGetDataCoverageStatus(band, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(cols),
                                 static_cast<int>(rows), 0, 0) & GDAL_DATA_COVERAGE_STATUS_EMPTY) != 0)
  {
    return false;
  }

  return !watch.failed(GDALRasterIO(band, GF_Read, static_cast<int>(x0), static_cast<int>(y0),
                                    static_cast<int>(cols), static_cast<int>(rows), buffer,
                                    static_cast<int>(cols), static_cast<int>(rows), GDT_Float64, 0, 0));
}

/* The mean of the samples of target pixel (i, j) of a chunk of cols x rows
   samples, false if none is valid: the integer mean rounded for integer
   targets, non-finite samples left out. */
template<class T> bool blockMean(const double *buffer, long cols, long rows, long D, long i, long j,
                                 T &value)
{
  double sum=0;
  long count=0;

  for (long r=j*D; r < std::min(rows, (j+1)*D); r++)
  {
    for (long c=i*D; c < std::min(cols, (i+1)*D); c++)
    {
      const double v=buffer[static_cast<size_t>(r)*cols+c];

      if (std::isfinite(v))
      {
        sum+=v;
        count++;
      }
    }
  }

  if (count == 0)
  {
    return false;
  }

  if (std::numeric_limits<T>::is_integer)
  {
    const long long s=static_cast<long long>(sum);
    value=static_cast<T>((s+count/2)/count);
  }
  else
  {
    value=static_cast<T>(count == 1 ? sum : sum/count);
  }

  return true;
}

template<class T> void loadGDAL(Image<T> &image, const char *name, int ds, long x, long y,
                                long w, long h)
{
  // libjpeg's warnings are failures from the header on
  ReadWatch watch;
  const GDALFile file(name);
  Dataset data(openOrThrow(file, name));
  GDALDatasetH dh=data.get();

  const long X=GDALGetRasterXSize(dh);
  const long Y=GDALGetRasterYSize(dh);
  const int n=GDALGetRasterCount(dh);
  const long D=std::max(ds, 1);

  int depth=0;
  double M=0;

  for (int i=1; i<=n; i++)
  {
    GDALDataType t=GDALGetRasterDataType(GDALGetRasterBand(dh, i));

    if (isUsable(t))
    {
      depth++;
      M=std::max(M, typeLimit[t-1]);
    }
  }

  std::vector<short> colors;
  int entries=0;
  GDALColorTableH table=0;

  if (depth == 1 && n >= 1)
  {
    table=GDALGetRasterColorTable(GDALGetRasterBand(dh, 1));

    if (table != 0)
    {
      entries=readColorTable(table, colors);
      depth=3;
      M=0;

      for (short c : colors)
      {
        M=std::max(M, static_cast<double>(c));
      }
    }
  }

  if (M == 0 || M > PixelType<T>::limit())
  {
    std::ostringstream s;
    s << "The image data type is too big: " << M << ">" << PixelType<T>::limitText() << " ("
      << name << ")";
    throw gutil::IOException(s.str());
  }

  if (w < 0) w=(X-D*(x-1)-1)/D;
  if (h < 0) h=(Y-D*(y-1)-1)/D;

  const Window wx(X, D, x, w), wy(Y, D, y, h);
  const bool overlap=!wx.empty() && !wy.empty();

  /* The image, the chunk that is read and the blocks that GDAL decodes for
     it. */
  unsigned long long bytes=targetBytes(w, h, depth, sizeof(T));
  std::unique_ptr<ChunkedWindow> chunks;

  if (overlap)
  {
    chunks.reset(new ChunkedWindow(dh, wx, wy, D));
    bytes=addBytes(bytes, chunks->bytes());
  }

  checkLoadBytes(bytes, name);

  /* Only what the window does not reach is cleared: the rest is written as
     it is read, so that memory is committed for data only. */
  image.setSize(std::max(w, 0L), std::max(h, 0L), depth);

  if (!overlap)
  {
    image.clear();
    return;     // the region does not overlap the file
  }

  clearOutside(image, wx.imageStart, wy.imageStart, wx.count, wy.count);

  chunks->forEach([&](long x0, long y0, long cols, long rows, double *buffer, long tx, long ty,
                      long tcols, long trows)
  {
    if (table != 0)
    {
      if (!readChunk(watch, GDALGetRasterBand(dh, 1), x0, y0, cols, rows, buffer))
      {
        throw gutil::IOException(std::string("Cannot read raster band 1 of image (")+name+
                                 ") with color table");
      }

      for (long j=0; j<trows; j++)
      {
        for (long i=0; i<tcols; i++)
        {
          int k=-1;
          blockMean(buffer, cols, rows, D, i, j, k);
          const bool known=k >= 0 && k < entries;

          for (int d=0; d<3; d++)
          {
            image[d][wy.imageStart+ty+j][wx.imageStart+tx+i]=known ?
              static_cast<T>(colors[4*k+d]) : PixelTraits<T>::invalid();
          }
        }
      }

      return;
    }

    int plane=0;

    for (int b=1; b<=n; b++)
    {
      GDALRasterBandH band=GDALGetRasterBand(dh, b);

      if (!isUsable(GDALGetRasterDataType(band)))
      {
        continue;
      }

      if (!readChunk(watch, band, x0, y0, cols, rows, buffer))
      {
        std::ostringstream s;
        s << "Cannot read raster band " << b-1 << " of image (" << name << ")";
        throw gutil::IOException(s.str());
      }

      for (long j=0; j<trows; j++)
      {
        T *row=image[plane][wy.imageStart+ty+j]+wx.imageStart+tx;

        for (long i=0; i<tcols; i++)
        {
          if (!blockMean(buffer, cols, rows, D, i, j, row[i]))
          {
            row[i]=PixelTraits<T>::invalid();
          }
        }
      }

      plane++;
    }
  });
}

template<class T> void saveGDAL(const Image<T> &image, const char *name)
{
  GDALDriverH driver=GDALGetDriverByName("GTiff");

  if (!hasSuffix(name, 5, tifSuffixes) || driver == 0)
  {
    throw gutil::IOException(std::string("Saving is only supported as TIF (")+name+")");
  }

  const long w=image.getWidth();
  const long h=image.getHeight();
  const int depth=image.getDepth();
  const std::string failure=std::string("Cannot save image (")+name+")";

  char **options=0;

  if (depth >= 3)
  {
    options=CSLSetNameValue(options, "PHOTOMETRIC", "RGB");
  }

  Dataset data(GDALCreate(driver, name, static_cast<int>(w), static_cast<int>(h), depth,
                          PixelType<T>::type(), options));
  CSLDestroy(options);

  if (data.get() == 0)
  {
    throw gutil::IOException(failure);
  }

  std::vector<T> buf(static_cast<size_t>(w)*h);

  for (int d=0; d<depth; d++)
  {
    for (long y=0; y<h; y++)
    {
      std::copy(image[d][y], image[d][y]+w, buf.begin()+static_cast<size_t>(y)*w);
    }

    if (GDALRasterIO(GDALGetRasterBand(data.get(), d+1), GF_Write, 0, 0, static_cast<int>(w),
                     static_cast<int>(h), buf.data(), static_cast<int>(w), static_cast<int>(h),
                     PixelType<T>::type(), sizeof(T), static_cast<int>(sizeof(T)*w)) >=
        CE_Failure)
    {
      throw gutil::IOException(failure);
    }
  }
}

}

void gdalErrorHandler(int errorClass, int errorNumber, const char *message)
{
  if (errorClass == CE_Failure || errorClass == CE_Fatal)
  {
    CPLErrorHandler next=previousHandler.load();
    if (next == nullptr)
    {
      next=CPLDefaultErrorHandler;
    }
    next(static_cast<CPLErr>(errorClass), errorNumber, message);
  }
}

int readColorTable(void *colorTable, std::vector<short> &table)
{
  GDALColorTableH ct=static_cast<GDALColorTableH>(colorTable);
  const int n=GDALGetColorEntryCount(ct);

  if (table.size() != static_cast<size_t>(4*n))
  {
    table.assign(static_cast<size_t>(4*n), 0);
  }
  else
  {
    std::fill(table.begin(), table.end(), 0);
  }

  for (int i=0; i<n; i++)
  {
    GDALColorEntry e;

    if (GDALGetColorEntryAsRGB(ct, i, &e))
    {
      table[4*i]=e.c1;
      table[4*i+1]=e.c2;
      table[4*i+2]=e.c3;
      table[4*i+3]=e.c4;
    }
  }

  return n;
}

GDALImageIO::GDALImageIO()
{
  registerGDAL();
}

GDALImageIO::~GDALImageIO()
{
  // GDAL's drivers are shared by every instance and stay registered
}

BasicImageIO *GDALImageIO::clone() const
{
  return new GDALImageIO();
}

bool GDALImageIO::handlesFile(const char *name, bool load) const
{
  if (!load)
  {
    GDALDriverH driver=GDALGetDriverByName("GTiff");

    return hasSuffix(name, 5, tifSuffixes) && driver != 0 &&
      CSLFetchBoolean(GDALGetMetadata(driver, 0), GDAL_DCAP_CREATE, FALSE);
  }

  std::string file(name), prefix, suffix;

  if (splitTileName(file, prefix, suffix))
  {
    std::set<std::string> list;
    gutil::getFileList(list, prefix, suffix);

    if (!list.empty())
    {
      file=*list.begin();
    }
  }

  const GDALFile opened(file.c_str());

  return opened.isOpen() &&
    GDALIdentifyDriverEx(opened.name(), GDAL_OF_RASTER, allowedDrivers, opened.siblings()) != 0;
}

void GDALImageIO::loadHeader(const char *name, long &width, long &height, int &depth) const
{
  const GDALFile file(name);
  Dataset data(openOrThrow(file, name));

  width=GDALGetRasterXSize(data.get());
  height=GDALGetRasterYSize(data.get());
  depth=0;

  for (int i=1; i<=GDALGetRasterCount(data.get()); i++)
  {
    if (isUsable(GDALGetRasterDataType(GDALGetRasterBand(data.get(), i))))
    {
      depth++;
    }
  }
}

void GDALImageIO::loadProperties(gutil::Properties &prop, const char *name) const
{
  {
    const GDALFile file(name);
    Dataset data(openFile(file));

    if (data.get() != 0)
    {
      for (char **md=GDALGetMetadata(data.get(), ""); md != 0 && *md != 0; md++)
      {
        const char *eq=std::strchr(*md, '=');

        if (eq != 0)
        {
          prop.putString(std::string(const_cast<const char *>(*md), eq).c_str(), eq+1);
        }
      }
    }
  }

  static const char * const orientation[8][2]=
  {
    {"0", "0"}, {"0", "1"}, {"180", "0"}, {"180", "1"}, {"90", "1"}, {"90", "0"},
    {"270", "1"}, {"270", "0"}
  };

  int o=0;
  prop.getValue("EXIF_Orientation", o, "0");

  if (o >= 1 && o <= 8)
  {
    prop.putString("rotation", orientation[o-1][0]);
    prop.putString("flip", orientation[o-1][1]);
  }

  std::string text;
  prop.getString("EXIF_FocalLengthIn35mmFilm", text, "0");

  double focal=0;
  std::istringstream in(text);

  if (!(in >> focal))
  {
    throw gutil::IOException("Format error: EXIF_FocalLengthIn35mmFilm="+text);
  }

  int px=0, py=0;
  prop.getValue("EXIF_PixelXDimension", px, "0");
  prop.getValue("EXIF_PixelYDimension", py, "0");

  if (focal > 0 && px > 0 && py > 0)
  {
    prop.putValue("f", focal/36*px);
  }

  BasicImageIO::loadProperties(prop, name);
}

void GDALImageIO::load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
                       long h) const
{
  loadGDAL(image, name, ds, x, y, w, h);
}

void GDALImageIO::load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
                       long h) const
{
  loadGDAL(image, name, ds, x, y, w, h);
}

void GDALImageIO::load(ImageFloat &image, const char *name, int ds, long x, long y, long w,
                       long h) const
{
  loadGDAL(image, name, ds, x, y, w, h);
}

void GDALImageIO::save(const ImageU8 &image, const char *name) const
{
  saveGDAL(image, name);
}

void GDALImageIO::save(const ImageU16 &image, const char *name) const
{
  saveGDAL(image, name);
}

void GDALImageIO::save(const ImageFloat &image, const char *name) const
{
  saveGDAL(image, name);
}

}
