// Files whose headers ask for more than they hold: every loader checks the
// decoded size against the load limit before it allocates, names the file
// in the error, and treats a file that ends before its data as an error.
// The files are tiny and made here.
#include <support/testdir.h>
#include <support/thrown_message.h>

#include <gimage/imageio.h>
#include <gimage/loadlimit.h>
#include <gimage/pngimageio.h>
#include <gimage/pnmimageio.h>
#include <gimage/rawimageio.h>

#ifdef QZ_IMAGE_WITH_JPEG
#include <gimage/jpegimageio.h>

#include "progressive_jpeg.h"
#endif

#ifdef QZ_IMAGE_WITH_GDAL
#include <gimage/gdalimageio.h>

#include <cpl_string.h>
#include <gdal.h>
#endif

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace gimage;

namespace
{

const std::string tooLarge="IO exception: Image is too large to load: ";

/* Whether message is the limit's failure for the file name. */
bool isTooLarge(const std::string &message, const std::string &name)
{
  return message.rfind(tooLarge, 0) == 0 && message.size() > name.size()+2 &&
    message.compare(message.size()-name.size()-2, name.size()+2, "("+name+")") == 0;
}

std::string be32(std::uint32_t v)
{
  std::string s(4, '\0');
  for (int i=0; i<4; i++)
  {
    s[i]=static_cast<char>((v>>(24-8*i))&0xff);
  }
  return s;
}

/* A PNG chunk; length is what the chunk declares (its data by default). */
std::string chunk(const std::string &type, const std::string &data, std::int64_t length=-1)
{
  const std::string body=type+data;
  const uLong crc=crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()));
  return be32(static_cast<std::uint32_t>(length < 0 ? data.size() : length))+body+
    be32(static_cast<std::uint32_t>(crc));
}

/* Signature and IHDR of an image that is not interlaced. */
std::string pngStart(std::uint32_t w, std::uint32_t h, int bitDepth, int colorType)
{
  std::string ihdr=be32(w)+be32(h);
  ihdr+=static_cast<char>(bitDepth);
  ihdr+=static_cast<char>(colorType);
  ihdr+=std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8)+chunk("IHDR", ihdr);
}

/* A PNG that declares w x h pixels and holds the compressed data of one
   short row only. */
std::string pngWithoutData(std::uint32_t w, std::uint32_t h, int bitDepth, int colorType)
{
  unsigned char raw[16]={0};
  unsigned char packed[64];
  uLongf n=sizeof(packed);
  compress(packed, &n, raw, sizeof(raw));
  return pngStart(w, h, bitDepth, colorType)+
    chunk("IDAT", std::string(reinterpret_cast<const char *>(packed), n))+chunk("IEND", "");
}

/* Runs f in a child process and returns what it returns there (-1 when
   the child failed). */
long inChild(const std::function<long()> &f)
{
  int fd[2];
  if (pipe(fd) != 0)
  {
    return -1;
  }

  const pid_t pid=fork();
  if (pid == 0)
  {
    close(fd[0]);
    const long value=f();
    _exit(write(fd[1], &value, sizeof(value)) == sizeof(value) ? 0 : 1);
  }

  close(fd[1]);
  long value=-1;
  if (read(fd[0], &value, sizeof(value)) != sizeof(value))
  {
    value=-1;
  }
  close(fd[0]);
  int status=0;
  waitpid(pid, &status, 0);
  return value;
}

/* Runs f in a child process and returns the child's peak resident memory
   in MiB (-1 when the child failed). */
long peakMiB(const std::function<void()> &f)
{
  return inChild([&]
  {
    try
    {
      f();
    }
    catch (...)
    {
    }
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss/1024;
  });
}

/* Runs f in a child process and returns how far the child's resident
   memory grew above what it held before f, at its peak, in MiB (-1 when
   the child failed, -2 when the peak cannot be reset). */
long growthMiB(const std::function<void()> &f)
{
  return inChild([&]
  {
    auto status=[](const char *key)
    {
      std::ifstream in("/proc/self/status");
      std::string line;
      while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
          return std::atol(line.c_str()+std::strlen(key));
      return -1L;
    };
    const long before=status("VmRSS:");
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5" << std::flush;
    const bool fresh=reset.good() && before >= 0;
    reset.close();
    try
    {
      f();
    }
    catch (...)
    {
      return -1L;
    }
    const long peak=status("VmHWM:");
    return fresh && peak >= before ? (peak-before)/1024 : -2L;
  });
}

template<class T, class IO> std::string loadMessage(const IO &io, const std::string &name,
                                                   int ds=1, long x=0, long y=0, long w=-1, long h=-1)
{
  Image<T> image;
  return qztest::thrownMessage([&] { io.load(image, name.c_str(), ds, x, y, w, h); });
}

}

TEST(LoadLimit, SizesAndMessage)
{
  EXPECT_EQ(24u, imageBytes(2, 3, 1, 4));
  EXPECT_EQ(0u, imageBytes(-5, 3, 1, 4));
  EXPECT_EQ(~0ull, imageBytes(1L<<40, 1L<<40, 3, 4));
  EXPECT_EQ(~0ull, addBytes(~0ull-1, 2));
  EXPECT_NO_THROW(checkLoadBytes(maxLoadBytes, "a.png"));
  EXPECT_EQ(tooLarge+std::to_string(maxLoadBytes+1)+" bytes are needed, at most "+
            std::to_string(maxLoadBytes)+" are permitted (a.png)",
            qztest::thrownMessage([] { checkLoadBytes(maxLoadBytes+1, "a.png"); }));
}

/* The tables of row and plane pointers of the target count as well: for a
   narrow image with many rows or planes they are far larger than the
   pixels, which alone pass the limit. */
TEST(LoadLimit, RowTablesCount)
{
  TestDir dir;

  struct Case
  {
    std::string file, bytes;
    const BasicImageIO *io;
  };

  std::vector<Case> cases;
#ifdef QZ_IMAGE_WITH_GDAL
  // 1 x 16000 pixels of 65535 separate samples: 1.05 GB of pixels, 8.4 GB
  // of rows
  GDALImageIO gdal;
  // 140 MB of pixels in 140 million rows of one pixel: 1.1 GB of rows (a
  // sparse file)
  char **options=CSLSetNameValue(nullptr, "SPARSE_OK", "TRUE");
  GDALDatasetH ds=GDALCreate(GDALGetDriverByName("GTiff"), dir.path("narrow.tif").c_str(), 1, 140000000, 1,
                             GDT_Byte, options);
  CSLDestroy(options);
  ASSERT_NE(nullptr, ds);
  GDALClose(ds);
  cases.push_back({"narrow.tif", dir.read("narrow.tif"), &gdal});
  cases.push_back({"bands.tif", fromBase64("SUkqAAgAAAAKAAABBAABAAAAAQAAAAEBBAABAAAAgD4AAAIBAwABAAAACAAAAAMBAwABAAAAAQAAAAYBAwABAAAAAQAAABEBBAABAAAAhgAAABUBAwABAAAA//8AABYBBAABAAAAgD4AABcBBAABAAAAAAAAABwBAwABAAAAAgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), &gdal});
#endif

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.file);
    dir.write(c.file, c.bytes);
    const std::string name=dir.path(c.file);
    const std::string m=loadMessage<unsigned char>(*c.io, name);
    EXPECT_TRUE(isTooLarge(m, name)) << m;
    const std::string r=loadMessage<unsigned char>(getImageIO(), name);
    EXPECT_TRUE(isTooLarge(r, name)) << r;
  }
}

/* The limit counts the pixel type that is asked for: a header that fits as
   8-bit image can be too large as 16-bit image (and so as float image,
   which is converted from it). */
TEST(LoadLimit, PNGHeadersThatAskForTooMuch)
{
  TestDir dir;
  PNGImageIO io;

  struct Case
  {
    std::uint32_t w, h;
    int bitDepth, colorType;
    bool u8;  // refused as 8-bit image as well
  } cases[]=
  {
    {20000, 20000, 8, 2, true},    // 1.2 GB of RGB
    {1000000, 2000, 8, 0, true},   // 2 GB of grey
    {40000, 16000, 8, 0, false},   // 640 MB as 8 bit, twice that as 16 bit
  };

  for (const Case &c : cases)
  {
    const std::string name=dir.path("big.png");
    dir.write("big.png", pngWithoutData(c.w, c.h, c.bitDepth, c.colorType));
    SCOPED_TRACE(std::to_string(c.w)+"x"+std::to_string(c.h));

    // Only the refused loads are made: the others would allocate what the
    // header asks for before they find no data.
    if (c.u8)
    {
      EXPECT_TRUE(isTooLarge(loadMessage<unsigned char>(io, name), name)) << loadMessage<unsigned char>(io, name);
    }
    EXPECT_TRUE(isTooLarge(loadMessage<unsigned short>(io, name), name));
    EXPECT_TRUE(isTooLarge(loadMessage<float>(io, name), name));
  }

  // A region within the limit of such a file is read, and ends in the
  // missing data.
  const std::string name=dir.path("big.png");
  dir.write("big.png", pngWithoutData(20000, 20000, 8, 2));
  EXPECT_EQ("IO exception: Cannot read PNG file ("+name+")",
            loadMessage<unsigned char>(io, name, 1, 0, 0, 100, 100));
}

/* An ancillary chunk that declares 1.6 GB is skipped, not allocated. */
TEST(LoadLimit, PNGChunkLengthIsNotAllocated)
{
  TestDir dir;
  PNGImageIO io;
  const std::string name=dir.path("text.png");
  dir.write("text.png", pngStart(4, 4, 8, 0)+chunk("tEXt", "abc", 0x60000000));

  EXPECT_EQ("IO exception: Cannot read PNG file ("+name+")", loadMessage<unsigned char>(io, name));
  const long mib=peakMiB([&] { ImageU8 image; io.load(image, name.c_str(), 1, 0, 0, -1, -1); });
  ASSERT_GE(mib, 0);
  EXPECT_LT(mib, 400);
}

/* Through the registry a PNG goes to the PNG loader, which skips a chunk
   that declares 2 GiB (a GDAL driver would allocate it for the header). */
TEST(LoadLimit, PNGChunkThroughTheRegistry)
{
  TestDir dir;
  dir.write("text.png", fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAAAAACMmsGif////3RFWHRrAHZrAHZrAHZrAHZrAHZrAHZrAHZrAHZrAHZrAHY="));
  const std::string name=dir.path("text.png");
  const std::string failure="IO exception: Cannot read PNG file ("+name+")";

  EXPECT_NE(nullptr, dynamic_cast<const PNGImageIO *>(&getImageIO().getHandler(name.c_str(), true)));
  long w=0, h=0;
  int d=0;
  EXPECT_EQ(failure, qztest::thrownMessage([&] { getImageIO().loadHeader(name.c_str(), w, h, d); }));
  EXPECT_EQ(failure, loadMessage<unsigned char>(getImageIO(), name));
  EXPECT_EQ(failure, loadMessage<float>(getImageIO(), name, 2, 0, 0, 1, 1));
  const long mib=peakMiB([&]
  {
    ImageU8 image;
    getImageIO().load(image, name.c_str(), 1, 0, 0, -1, -1);
  });
  ASSERT_GE(mib, 0);
  EXPECT_LT(mib, 400);
}

/* RAW headers without pixels are refused like PNM headers, for every pixel
   type and for regions. */
TEST(LoadLimit, RAWZeroSizes)
{
  TestDir dir;
  RAWImageIO io;
  dir.write("e.raw", "");
  dir.write("z.raw", "");
  dir.write("z.hdr", "image.width=0\nimage.height=9000000000000000000\nimage.pixelsize=2\n");

  for (const std::string &name : {dir.path("e.raw")+"&0x9000000000000000000x2",
                                  dir.path("e.raw")+"&7x0x1", dir.path("z.raw")})
  {
    SCOPED_TRACE(name);
    for (const std::string &m : {loadMessage<unsigned char>(io, name), loadMessage<unsigned short>(io, name),
                                 loadMessage<float>(io, name), loadMessage<unsigned short>(io, name, 1, 0, 0, 300, -1)})
    {
      EXPECT_EQ(0u, m.find("IO exception: Invalid size of RAW image (")) << m;
      EXPECT_EQ("("+name+")", m.substr(m.size()-name.size()-2)) << m;
    }
  }

  // A region of a file with pixels is held to the limit as well.
  dir.write("o.raw", "x");
  const std::string one=dir.path("o.raw")+"&1x1x1";
  EXPECT_TRUE(isTooLarge(loadMessage<float>(io, one, 1, 0, 0, 1000000, 1000), one));
}

/* The PNM loader was sound already; the limit holds for its regions too. */
TEST(LoadLimit, PNMRegions)
{
  TestDir dir;
  PNMImageIO io;
  dir.write("p.pgm", "P5\n2 2\n255\n"+bytes(4));
  const std::string name=dir.path("p.pgm");
  EXPECT_TRUE(isTooLarge(loadMessage<unsigned short>(io, name, 1, 0, 0, 100000, 10000), name));
  EXPECT_EQ("", loadMessage<unsigned short>(io, name, 1, 0, 0, 100, 100));
}

#ifdef QZ_IMAGE_WITH_JPEG

namespace
{

/* A JPEG of a busy pattern, whose scan is most of the file. */
std::string patternJPEG(const TestDir &dir, long w, long h, int depth)
{
  ImageU8 img(w, h, depth);
  for (int d=0; d<depth; d++)
    for (long y=0; y<h; y++)
      for (long x=0; x<w; x++)
        img[d][y][x]=static_cast<unsigned char>((x*7+y*13+d*71)%256);

  JPEGImageIO().save(img, dir.path("src.jpg").c_str());
  return dir.read("src.jpg");
}

/* A grey JPEG of w x h pixels whose frame header is then made to declare
   W x H. */
std::string jpegDeclaring(const TestDir &dir, long w, long h, unsigned W, unsigned H)
{
  return declaringSize(patternJPEG(dir, w, h, 1), W, H);
}

}

TEST(LoadLimit, JPEGFrameThatAsksForTooMuch)
{
  TestDir dir;
  JPEGImageIO io;
  const std::string name=dir.path("big.jpg");
  dir.write("big.jpg", jpegDeclaring(dir, 16, 16, 65000, 65000));
  EXPECT_TRUE(isTooLarge(loadMessage<unsigned char>(io, name), name)) << loadMessage<unsigned char>(io, name);
  EXPECT_TRUE(isTooLarge(loadMessage<float>(io, name), name));

  // Reduced by 8 the same file fits and then ends before its data.
  EXPECT_EQ("IO exception: Cannot read JPG file ("+name+")", loadMessage<unsigned char>(io, name, 16, 0, 0, 40, 40));
}

/* libjpeg's buffers count in the limit beside the image: a progressive
   file of 20000 x 20000 pixels needs its 400 MB and 800 MB of coefficients,
   which libjpeg is refused before it allocates them. */
TEST(LoadLimit, JPEGDecoderBuffersCountInTheLimit)
{
  TestDir dir;
  JPEGImageIO io;
  const std::string name=dir.path("wide.jpg");
  dir.write("wide.jpg", declaringSize(progressiveJpeg(16, 16), 20000, 20000));
  const std::string m=loadMessage<unsigned char>(io, name);
  EXPECT_TRUE(isTooLarge(m, name)) << m;

  // Reduced, the image leaves room for them; the file then ends early.
  EXPECT_EQ("IO exception: Cannot read JPG file ("+name+")", loadMessage<unsigned char>(io, name, 8, 0, 0, 100, 100));
}

/* A file that ends before its data is an error, not an image filled in by
   libjpeg. */
TEST(LoadLimit, JPEGThatEndsEarlyIsAnError)
{
  TestDir dir;
  JPEGImageIO io;

  dir.write("more.jpg", jpegDeclaring(dir, 64, 48, 2000, 2000));
  const std::string whole=patternJPEG(dir, 64, 48, 3);
  dir.write("whole.jpg", whole);
  dir.write("cut.jpg", whole.substr(0, whole.size()*2/3));

  for (const char *n : {"more.jpg", "cut.jpg"})
  {
    const std::string name=dir.path(n);
    EXPECT_EQ("IO exception: Cannot read JPG file ("+name+")", loadMessage<unsigned char>(io, name)) << n;
  }
  EXPECT_EQ("", loadMessage<unsigned char>(io, dir.path("whole.jpg")));
}

#endif

#ifdef QZ_IMAGE_WITH_GDAL

/* A sparse TIFF of a few hundred bytes that declares 1.2 GB. */
TEST(LoadLimit, GDALRasterThatAsksForTooMuch)
{
  TestDir dir;
  GDALImageIO io;
  const std::string name=dir.path("big.tif");

  char **options=CSLSetNameValue(nullptr, "SPARSE_OK", "TRUE");
  GDALDatasetH ds=GDALCreate(GDALGetDriverByName("GTiff"), name.c_str(), 40000, 30000, 1, GDT_Byte, options);
  CSLDestroy(options);
  ASSERT_NE(nullptr, ds);
  GDALClose(ds);

  EXPECT_TRUE(isTooLarge(loadMessage<unsigned char>(io, name), name)) << loadMessage<unsigned char>(io, name);
  EXPECT_TRUE(isTooLarge(loadMessage<float>(io, name, 2), name));
  // A region within the limit finds no data in the file.
  EXPECT_EQ("IO exception: Cannot read raster band 0 of image ("+name+")",
            loadMessage<unsigned char>(io, name, 1, 100, 100, 50, 50));

  // A small region of a file of one tile of 1 GiB: GDAL decodes the whole
  // tile for it.
  const std::string tile=dir.path("tile.tif");
  options=CSLSetNameValue(nullptr, "SPARSE_OK", "TRUE");
  options=CSLSetNameValue(options, "TILED", "YES");
  options=CSLSetNameValue(options, "BLOCKXSIZE", "32768");
  options=CSLSetNameValue(options, "BLOCKYSIZE", "32768");
  ds=GDALCreate(GDALGetDriverByName("GTiff"), tile.c_str(), 32768, 32768, 1, GDT_Byte, options);
  CSLDestroy(options);
  ASSERT_NE(nullptr, ds);
  GDALClose(ds);
  const std::string m=loadMessage<unsigned char>(io, tile, 1, 0, 0, 50, 50);
  EXPECT_TRUE(isTooLarge(m, tile)) << m;
}

/* GDAL's blocks count in the load limit beside the target, and a load
   holds only those of the part that it reads: a tiled TIFF of 32 MiB of
   zeros (a few KiB) grows the memory by the target and a few tiles, at
   every scale, never by the whole image decoded beside it. */
TEST(LoadLimit, GDALHoldsTheTargetAndAFewBlocks)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own memory hides the load's";
#endif
  TestDir dir;
  GDALImageIO io;
  const std::string name=dir.path("zeros.tif");
  char **options=CSLSetNameValue(nullptr, "TILED", "YES");
  options=CSLSetNameValue(options, "COMPRESS", "DEFLATE");
  GDALDatasetH ds=GDALCreate(GDALGetDriverByName("GTiff"), name.c_str(), 4096, 4096, 1, GDT_UInt16, options);
  CSLDestroy(options);
  ASSERT_NE(nullptr, ds);
  std::vector<unsigned short> zeros(4096*256, 0);
  for (int y=0; y<4096; y+=256)
    ASSERT_EQ(CE_None, GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, y, 4096, 256, zeros.data(), 4096, 256,
                                    GDT_UInt16, 0, 0));
  GDALClose(ds);
  ASSERT_LT(dir.read("zeros.tif").size(), 1u<<20);

  // what opening the file costs in a child: a header read alone
  const long opened=growthMiB([&] { long w, h; int d; io.loadHeader(name.c_str(), w, h, d); });
  if (opened == -2)
    GTEST_SKIP() << "the peak memory cannot be reset";
  ASSERT_GE(opened, 0);

  struct Case { int ds; long target; } cases[]={{1, 32}, {2, 8}, {4, 2}, {16, 0}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.ds);
    const long mib=growthMiB([&]
    {
      ImageU16 image;
      io.load(image, name.c_str(), c.ds, 0, 0, -1, -1);
    });
    ASSERT_GE(mib, 0);
    EXPECT_LE(mib, opened+c.target+8);
  }
}

#endif

/* The composed image of a tiled image is held to the limit: one tile far
   down and right makes the whole image huge. */
TEST(LoadLimit, TiledImageThatAsksForTooMuch)
{
  TestDir dir;
  dir.write(std::string("t_60_60_s.pgm"), "P5\n2000 2000\n255\n");
  const std::string name=dir.path("t")+":s.pgm";
  ImageU8 image;
  PNMImageIO io;
  const std::string m=qztest::thrownMessage([&] { ImageIO::loadTiled(io, image, name.c_str(), 1, 0, 0, -1, -1); });
  EXPECT_TRUE(isTooLarge(m, name)) << m;
  const std::string blended=qztest::thrownMessage([&] { ImageIO::loadTiled(io, image, name.c_str(), 2, 0, 0, -1, -1); });
  EXPECT_TRUE(isTooLarge(blended, name)) << blended;
}
