#include <gimage/gdalimageio.h>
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
#include <cstring>
#include <strings.h>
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

/* The name that GDAL opens for an image name: only a regular local file,
   never a virtual file system (/vsi...) or a driver's prefix in the name.
   Empty when GDAL must not open the name. */
std::string localName(const char *name)
{
  if (strncasecmp(name, "/vsi", 4) == 0 || getFileSize(name) < 0)
  {
    return std::string();
  }

  return name[0] == '/' ? std::string(name) : std::string("./")+name;
}

/* The files that GDAL is told lie beside the image: the image alone, so
   that no other file is looked for (external overviews, masks, auxiliary
   XML), which could name other files as well. (An empty list would let GDAL
   probe for each of them.) */
class Siblings
{
  public:

    explicit Siblings(const std::string &file)
    {
      const std::string::size_type slash=file.rfind('/');
      own=slash == std::string::npos ? file : file.substr(slash+1);
      list[0]=own.c_str();
      list[1]=0;
    }

    Siblings(const Siblings &)=delete;
    Siblings &operator=(const Siblings &)=delete;

    const char * const *get() const { return list; }

  private:

    std::string own;
    const char *list[2];
};

GDALDatasetH openLocal(const char *name)
{
  const std::string file=localName(name);

  if (file.empty())
  {
    return 0;
  }

  const Siblings siblings(file);
  return GDALOpenEx(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, allowedDrivers, 0, siblings.get());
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

GDALDatasetH openOrThrow(const char *name)
{
  GDALDatasetH ds=openLocal(name);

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

CPLErr readWindow(GDALRasterBandH band, const Window &wx, const Window &wy, void *buf,
                  GDALDataType type, int size)
{
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg=GRIORA_Average;

  return GDALRasterIOEx(band, GF_Read, static_cast<int>(wx.fileStart),
                        static_cast<int>(wy.fileStart), static_cast<int>(wx.fileSize),
                        static_cast<int>(wy.fileSize), buf, static_cast<int>(wx.count),
                        static_cast<int>(wy.count), type, size,
                        static_cast<GSpacing>(size)*wx.count, &extra);
}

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

/* Whether the file leaves out blocks of the window (a sparse file, or
   block offsets that the file does not hold): GDAL would fill them in. */
bool lacksData(GDALRasterBandH band, const Window &wx, const Window &wy)
{
  return (GDALGetDataCoverageStatus(band, static_cast<int>(wx.fileStart), static_cast<int>(wy.fileStart),
                                    static_cast<int>(wx.fileSize), static_cast<int>(wy.fileSize), 0, 0) &
          GDAL_DATA_COVERAGE_STATUS_EMPTY) != 0;
}

template<class T> void loadGDAL(Image<T> &image, const char *name, int ds, long x, long y,
                                long w, long h)
{
  // libjpeg's warnings are failures from the header on
  ReadWatch watch;
  Dataset data(openOrThrow(name));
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
  const size_t count=overlap ? static_cast<size_t>(wx.count)*wy.count : 0;

  /* The image, the buffer of one band (or of the colour indices) and the
     blocks that GDAL decodes for it. */
  unsigned long long bytes=addBytes(targetBytes(w, h, depth, sizeof(T)),
                                    imageBytes(overlap ? wx.count : 0, overlap ? wy.count : 0, 1,
                                               table != 0 ? sizeof(short) : sizeof(T)));

  unsigned long long block=0;

  for (int i=1; i<=n && overlap; i++)
  {
    block=std::max(block, blockBytes(dh, GDALGetRasterBand(dh, i)));
  }

  bytes=addBytes(bytes, block);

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

  if (table != 0)
  {
    std::unique_ptr<short[]> index(new short[count]);

    if (lacksData(GDALGetRasterBand(dh, 1), wx, wy) || watch.failed(readWindow(GDALGetRasterBand(dh, 1), wx, wy, index.get(), GDT_Int16, 2)))
    {
      throw gutil::IOException(std::string("Cannot read raster band 1 of image (")+name+
                               ") with color table");
    }

    for (long j=0; j<wy.count; j++)
    {
      for (long i=0; i<wx.count; i++)
      {
        const int k=index[static_cast<size_t>(j)*wx.count+i];
        const bool known=k >= 0 && k < entries;

        for (int d=0; d<3; d++)
        {
          image[d][wy.imageStart+j][wx.imageStart+i]=known ? static_cast<T>(colors[4*k+d]) :
            PixelTraits<T>::invalid();
        }
      }
    }

    return;
  }

  std::unique_ptr<T[]> buf(new T[count]);
  int plane=0;

  for (int i=1; i<=n; i++)
  {
    GDALRasterBandH band=GDALGetRasterBand(dh, i);

    if (!isUsable(GDALGetRasterDataType(band)))
    {
      continue;
    }

    if (lacksData(band, wx, wy) ||
        watch.failed(readWindow(band, wx, wy, buf.get(), PixelType<T>::type(), sizeof(T))))
    {
      std::ostringstream s;
      s << "Cannot read raster band " << i-1 << " of image (" << name << ")";
      throw gutil::IOException(s.str());
    }

    for (long j=0; j<wy.count; j++)
    {
      std::copy(buf.get()+static_cast<size_t>(j)*wx.count,
                buf.get()+static_cast<size_t>(j+1)*wx.count,
                image[plane][wy.imageStart+j]+wx.imageStart);
    }

    plane++;
  }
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

  const std::string local=localName(file.c_str());

  if (local.empty())
  {
    return false;
  }

  const Siblings siblings(local);
  return GDALIdentifyDriverEx(local.c_str(), GDAL_OF_RASTER, allowedDrivers, siblings.get()) != 0;
}

void GDALImageIO::loadHeader(const char *name, long &width, long &height, int &depth) const
{
  Dataset data(openOrThrow(name));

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
    Dataset data(openLocal(name));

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
