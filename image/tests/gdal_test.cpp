#include <support/own_process.h>
#include <support/testdir.h>
#include <support/thrown_message.h>
#if QZ_IMAGE_WITH_JPEG
#include "truncated_jpeg.h"
#endif

#include <gimage/gdalimageio.h>
#include <gimage/imageio.h>
#include <gimage/pngimageio.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <gdal.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace gimage;

namespace
{

/* Writes a GTiff fixture whose bands have the given types; band b, pixel
   (x, y) holds value(b, x, y). */
void writeTiff(const std::string &name, int w, int h, const std::vector<GDALDataType> &types,
               const std::function<double(int, int, int)> &value,
               const char * const *metadata=0)
{
  GDALAllRegister();
  GDALDriverH drv=GDALGetDriverByName("GTiff");

  // bands of different types need one file per type: use the first type and
  // convert the others through a VRT-free copy of single-type files
  GDALDatasetH ds=GDALCreate(drv, name.c_str(), w, h, static_cast<int>(types.size()), types[0],
                             0);
  ASSERT_NE(nullptr, ds);

  for (size_t b=0; b<types.size(); b++)
  {
    std::vector<double> buf(static_cast<size_t>(w)*h);

    for (int y=0; y<h; y++)
      for (int x=0; x<w; x++)
        buf[static_cast<size_t>(y)*w+x]=value(static_cast<int>(b), x, y);

    ASSERT_EQ(CE_None, GDALRasterIO(GDALGetRasterBand(ds, static_cast<int>(b)+1), GF_Write, 0,
                                    0, w, h, buf.data(), w, h, GDT_Float64, 0, 0));
  }

  if (metadata != 0)
  {
    GDALSetMetadata(ds, const_cast<char **>(metadata), 0);
  }

  GDALClose(ds);
}

/* A virtual dataset of a Byte band and a Float64 band. */
void writeMixed(const TestDir &dir, const std::string &name)
{
  writeTiff(dir.path("b.tif"), 3, 2, {GDT_Byte}, [](int, int, int) { return 7; });
  writeTiff(dir.path("f.tif"), 3, 2, {GDT_Float64}, [](int, int, int) { return 0.5; });

  std::string band="<VRTRasterBand dataType=\"%s\" band=\"%d\"><SimpleSource>"
    "<SourceFilename relativeToVRT=\"1\">%s</SourceFilename><SourceBand>1</SourceBand>"
    "</SimpleSource></VRTRasterBand>\n";
  char b1[512], b2[512];
  std::snprintf(b1, sizeof(b1), band.c_str(), "Float64", 1, "f.tif");
  std::snprintf(b2, sizeof(b2), band.c_str(), "Byte", 2, "b.tif");

  dir.write(name, std::string("<VRTDataset rasterXSize=\"3\" rasterYSize=\"2\">\n")+b1+b2+
            "</VRTDataset>\n");
}

double ramp(int b, int x, int y)
{
  return b*50+y*8+x;
}

/* 197 bytes of a little-endian TIFF with one 1-bit palette band of 65535 x 225
   pixels whose strip has no data, and whose next directory lies far behind the
   end of the file (GDAL reports that when it looks for overviews). */
std::string tinyPaletteTiff()
{
  std::string t("II*\0\x08\0\0\0", 8);
  auto put16=[&t](unsigned v) { t.push_back(static_cast<char>(v&0xFF)); t.push_back(static_cast<char>(v>>8)); };
  auto put32=[&](unsigned v) { put16(v&0xFFFF); put16(v>>16); };
  auto entry=[&](unsigned tag, unsigned type, unsigned count, unsigned value)
  {
    put16(tag);
    put16(type);
    put32(count);
    if (type == 3 && count == 1) { put16(value); put16(0); } else put32(value);
  };

  const unsigned colorMap=8+2+11*12+4;
  put16(11);
  entry(256, 3, 1, 65535);      // width
  entry(257, 3, 1, 225);        // height
  entry(258, 3, 1, 1);          // bits per sample
  entry(259, 3, 1, 1);          // no compression
  entry(262, 3, 1, 3);          // palette
  entry(273, 4, 1, 0);          // strip offset
  entry(277, 3, 1, 1);          // samples per pixel
  entry(278, 3, 1, 225);        // rows per strip
  entry(279, 4, 1, 0);          // strip byte count
  entry(284, 3, 1, 1);          // planar configuration
  entry(320, 3, 6, colorMap);   // colour map
  put32(0x7FFFFF00);            // next directory
  for (unsigned v : {0u, 65535u, 0u, 65535u, 0u, 65535u}) put16(v);
  t.resize(197, '\x25');
  return t;
}

}

TEST(GDALTest, PalettedByteGivesThreePlanes)
{
  TestDir dir;
  GDALImageIO io;
  std::string name=dir.path("pal.tif");

  writeTiff(name, 4, 2, {GDT_Byte}, [](int, int x, int) { return x; });

  GDALDatasetH ds=GDALOpen(name.c_str(), GA_Update);
  GDALColorTableH ct=GDALCreateColorTable(GPI_RGB);

  for (int i=0; i<3; i++)
  {
    GDALColorEntry e={static_cast<short>(10*i+1), static_cast<short>(10*i+2),
                      static_cast<short>(10*i+3), 255};
    GDALSetColorEntry(ct, i, &e);
  }

  GDALSetRasterColorTable(GDALGetRasterBand(ds, 1), ct);
  GDALDestroyColorTable(ct);
  GDALClose(ds);

  long w, h;
  int d;
  io.loadHeader(name.c_str(), w, h, d);
  EXPECT_EQ(1, d);

  ImageU8 img;
  io.load(img, name.c_str(), 1, 0, 0, -1, -1);
  ASSERT_EQ(3, img.getDepth());
  EXPECT_EQ(1, img[0][0][0]);
  EXPECT_EQ(22, img[1][1][2]);
  EXPECT_EQ(23, img[2][0][2]);

  // GTiff stores colour tables with 256 entries: index 3 is black
  EXPECT_EQ(0, img[0][0][3]);

  ImageFloat f;
  io.load(f, name.c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(13.0f, f[2][0][1]);
}

TEST(GDALTest, ValueRangeMustFitThePixelType)
{
  TestDir dir;
  GDALImageIO io;

  std::string u16=dir.path("u16.tif");
  std::string i16=dir.path("i16.tif");
  std::string f64=dir.path("f64.tif");

  writeTiff(u16, 3, 2, {GDT_UInt16}, [](int, int x, int) { return 1000*x; });
  writeTiff(i16, 3, 2, {GDT_Int16}, [](int, int x, int) { return -x; });
  writeTiff(f64, 3, 2, {GDT_Float64}, ramp);

  ImageU8 u8;
  EXPECT_EQ("IO exception: The image data type is too big: 65535>255 ("+u16+")",
            qztest::thrownMessage([&] { io.load(u8, u16.c_str(), 1, 0, 0, -1, -1); }));

  ImageU16 s16;
  io.load(s16, u16.c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(2000, s16[0][1][2]);

  EXPECT_EQ("IO exception: The image data type is too big: 3.40282e+38>65535 ("+i16+")",
            qztest::thrownMessage([&] { io.load(s16, i16.c_str(), 1, 0, 0, -1, -1); }));

  ImageFloat f;
  io.load(f, i16.c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(-2.0f, f[0][0][2]);

  long w, h;
  int d;
  io.loadHeader(f64.c_str(), w, h, d);
  EXPECT_EQ(0, d);
  EXPECT_EQ("IO exception: The image data type is too big: 0>3.40282e+38 ("+f64+")",
            qztest::thrownMessage([&] { io.load(f, f64.c_str(), 1, 0, 0, -1, -1); }));
}

TEST(GDALTest, BandsAndRegions)
{
  TestDir dir;
  GDALImageIO io;
  std::string rgba=dir.path("rgba.tif");

  writeTiff(rgba, 8, 3, {GDT_Byte, GDT_Byte, GDT_Byte, GDT_Byte}, ramp);

  ImageU8 img;
  io.load(img, rgba.c_str(), 1, 0, 0, -1, -1);
  ASSERT_EQ(4, img.getDepth());
  EXPECT_EQ(ramp(3, 7, 2), img[3][2][7]);

  io.load(img, rgba.c_str(), 1, -2, 0, 10, -1);
  ASSERT_EQ(10, img.getWidth());
  EXPECT_EQ(0, img[0][0][1]);
  EXPECT_EQ(ramp(0, 0, 0), img[0][0][2]);
  EXPECT_EQ(ramp(1, 7, 1), img[1][1][9]);

  // the reduced whole image holds the rounded means of the 2 x 2 blocks,
  // of the part of each block that lies in the file
  writeTiff(dir.path("five.tif"), 5, 3, {GDT_Byte}, ramp);
  io.load(img, dir.path("five.tif").c_str(), 2, 0, 0, -1, -1);
  ASSERT_EQ(3, img.getWidth());
  ASSERT_EQ(2, img.getHeight());

  for (int ty=0; ty<2; ty++)
    for (int tx=0; tx<3; tx++)
    {
      int sum=0, count=0;
      for (int y=2*ty; y<std::min(2*ty+2, 3); y++)
        for (int x=2*tx; x<std::min(2*tx+2, 5); x++, count++)
          sum+=static_cast<int>(ramp(0, x, y));
      EXPECT_EQ((sum+count/2)/count, img[0][ty][tx]) << tx << " " << ty;
    }

  // a reduced region with a corner inside the file, and one of float pixels
  ImageFloat reduced;
  io.load(reduced, rgba.c_str(), 3, 1, 0, 2, -1);
  ASSERT_EQ(2, reduced.getWidth());
  ASSERT_EQ(1, reduced.getHeight());
  EXPECT_FLOAT_EQ((ramp(2, 3, 0)+ramp(2, 4, 0)+ramp(2, 5, 0)+ramp(2, 3, 1)+ramp(2, 4, 1)+ramp(2, 5, 1)+
                   ramp(2, 3, 2)+ramp(2, 4, 2)+ramp(2, 5, 2))/9, reduced[2][0][0]);
  EXPECT_FLOAT_EQ((ramp(2, 6, 0)+ramp(2, 7, 0)+ramp(2, 6, 1)+ramp(2, 7, 1)+ramp(2, 6, 2)+ramp(2, 7, 2))/6,
                  reduced[2][0][1]);

  // a region outside the file stays cleared
  ImageFloat f;
  io.load(f, rgba.c_str(), 1, 20, 0, 4, 2);
  ASSERT_EQ(4, f.getWidth());
  EXPECT_TRUE(std::isinf(f[0][1][3]));
}

TEST(GDALTest, TruncatedDataFailsOnEveryPath)
{
  // The fault: GDAL reported the end of the data and its read errors, but
  // the reads returned success with the rest of the raster filled in.
  TestDir dir;
  GDALImageIO io;
  struct Case { std::string name; std::vector<std::vector<long>> loads; };  // ds, x, y, w, h
  std::vector<Case> cases;

#if QZ_IMAGE_WITH_JPEG
  cases.push_back({writeTruncatedJpeg(dir, "cut.jpg"),
                   {{1, 0, 0, -1, -1}, {2, 0, 0, -1, -1}, {1, 0, 0, 64, -1}, {3, 5, 10, 20, 30}}});
  long w, h;
  int d;
  io.loadHeader(cases.back().name.c_str(), w, h, d);
  ASSERT_EQ(64296, h);
#endif

  // GDAL looks for overviews of the reduced reads only
  dir.write("tiny.tif", tinyPaletteTiff());
  cases.push_back({dir.path("tiny.tif"), {{2, 100, 0, 64, -1}}});

  // A CMYK JPEG of 64296 x 239 pixels cut after its scan header, whose
  // header libjpeg warns about
  const std::vector<std::vector<long>> all={{1, 0, 0, -1, -1}, {1, 0, 0, 64, -1}, {2, 0, 0, -1, -1}};
  dir.write("cmyk.jpg", fromBase64("/9j/7gAOQWRvYmUAZAAAAAAA/9sAQwAGBAUGBQQGBgUOQWRvYmUAZAABAAAA/9sAQwAGBAUGBQQGBgUHBwYGCAoQCgoJCQoUDg8MEBcUGBgXFBYWGh0lGR8tMC0oMCUoKSj/wAAUCADv+ygEQxEATREAWREASxEA/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTYnODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmpxcUGBgXFBYWGh0lHxobIxwXFiDJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/9oADgRDAE0AWQBLAAA/AM5rGPSPh9o3h6OBWl12Yb3ZcqkUDI7YO4YYWl12Yb3ZcRjZ"));
  cases.push_back({dir.path("cmyk.jpg"), all});

  // A palette TIFF of 65535 x 225 pixels whose tile offsets are not in the
  // file (their count is wrong): GDAL fills the tiles in
  dir.write("tiles.tif", fromBase64("SUkqAAgAAAAOAAABAwABAAAA///4AwEBAwABAAAA4QAAAQAAAAMAAAAcAQMAAQAAAQAAAAA9AQMAAwABAAAAAwAAABwBAwABAAEDAAEAAAABAAADAAABAAAAAQAAALhNVlQ6L3ZzaQAAAEIBAwABAAAAEAAAAEMBAwABAAAAEAAAAEQBBgABAAAASwEAAEUBBAABAAAAmQAAAFMBAwADAAAAvAAAAICkAgBJAAAAwgAAAAAIAAAIAAgACAABAGFtZT0iRZg="));
  cases.push_back({dir.path("tiles.tif"), all});

  // A tiled TIFF without its tiles (written as a sparse file)
  const std::string sparse=dir.path("sparse.tif");
  char **options=CSLSetNameValue(CSLSetNameValue(nullptr, "SPARSE_OK", "TRUE"), "TILED", "YES");
  GDALDatasetH created=GDALCreate(GDALGetDriverByName("GTiff"), sparse.c_str(), 600, 500, 1, GDT_Byte, options);
  CSLDestroy(options);
  ASSERT_NE(nullptr, created);
  GDALClose(created);
  cases.push_back({sparse, all});

  for (const Case &c : cases)
  {
    for (const std::vector<long> &l : c.loads)
    {
      SCOPED_TRACE(c.name+" ds "+std::to_string(l[0])+" w "+std::to_string(l[3]));
      const int ds=static_cast<int>(l[0]);
      const char *name=c.name.c_str();
      ImageU8 a;
      ImageU16 b;
      ImageFloat f;
      EXPECT_THROW(io.load(a, name, ds, l[1], l[2], l[3], l[4]), gutil::IOException);
      EXPECT_THROW(io.load(b, name, ds, l[1], l[2], l[3], l[4]), gutil::IOException);
      EXPECT_THROW(io.load(f, name, ds, l[1], l[2], l[3], l[4]), gutil::IOException);
      EXPECT_THROW(getImageIO().load(a, name, ds, l[1], l[2], l[3], l[4]), gutil::IOException);
    }
  }
}

TEST(GDALTest, OnlyPixelsOutsideTheFileAreCleared)
{
  // A target that already has the size keeps its memory: what the load
  // writes, and what it clears, shows in it.
  TestDir dir;
  GDALImageIO io;
  std::string rgba=dir.path("rgba.tif");
  writeTiff(rgba, 8, 3, {GDT_Byte, GDT_Byte, GDT_Byte, GDT_Byte}, ramp);

  std::vector<unsigned char> memory(12*5*4, 77);
  ImageU8 img;
  img.wrap(memory.data(), 12, 5, 4);
  io.load(img, rgba.c_str(), 1, -2, -1, 12, 5);

  for (int b=0; b<4; b++)
    for (long y=0; y<5; y++)
      for (long x=0; x<12; x++)
      {
        const bool inside=x >= 2 && x < 10 && y >= 1 && y < 4;
        EXPECT_EQ(inside ? ramp(b, x-2, y-1) : 0, img[b][y][x]) << b << " " << x << " " << y;
      }

#if QZ_IMAGE_WITH_JPEG
  // A load that fails has cleared nothing that the data would have filled.
  const std::string cut=writeTruncatedJpeg(dir, "cut.jpg");
  std::vector<unsigned char> large(239*64296, 77);
  img.wrap(large.data(), 239, 64296, 1);
  EXPECT_THROW(getImageIO().load(img, cut.c_str(), 1, 0, 0, -1, -1), gutil::IOException);
  EXPECT_EQ(77, img[0][64295][238]);
#endif
}

TEST(GDALTest, MixedBandTypes)
{
  TestDir dir;
  GDALImageIO io;
  // Bands of two types come only from a document that names the files of
  // its bands, which is not read.
  writeMixed(dir, "mixed.vrt");
  std::string name=dir.path("mixed.vrt");

  long w, h;
  int d;
  EXPECT_EQ("IO exception: File is not supported by GDAL ("+name+")",
            qztest::thrownMessage([&] { io.loadHeader(name.c_str(), w, h, d); }));

  // A band type that cannot be loaded leaves no plane.
  const std::string f=dir.path("f.tif");
  io.loadHeader(f.c_str(), w, h, d);
  EXPECT_EQ(0, d);
  ImageFloat img;
  EXPECT_THROW(io.load(img, f.c_str(), 1, 0, 0, -1, -1), gutil::IOException);
}

TEST(GDALTest, SaveTiff)
{
  TestDir dir;
  GDALImageIO io;

  EXPECT_TRUE(io.handlesFile("x.tif", false));
  EXPECT_TRUE(io.handlesFile("x.TIF", false));
  EXPECT_FALSE(io.handlesFile(".tif", false));
  EXPECT_FALSE(io.handlesFile("x.tiff", false));

  ImageFloat f(4, 3, 3);

  for (int d=0; d<3; d++)
    for (long y=0; y<3; y++)
      for (long x=0; x<4; x++)
        f[d][y][x]=static_cast<float>(d+0.5*y-x);

  std::string name=dir.path("x.tif");
  io.save(f, name.c_str());

  ImageFloat back;
  io.load(back, name.c_str(), 1, 0, 0, -1, -1);
  ASSERT_EQ(3, back.getDepth());
  EXPECT_EQ(f[2][2][1], back[2][2][1]);

  GDALDatasetH ds=GDALOpen(name.c_str(), GA_ReadOnly);
  const char *photometric=GDALGetMetadataItem(ds, "INTERLEAVE", "IMAGE_STRUCTURE");
  EXPECT_NE(nullptr, photometric);
  GDALClose(ds);

  ImageU16 u(2, 2, 1);
  u[0][0][0]=1; u[0][0][1]=60000; u[0][1][0]=3; u[0][1][1]=4;
  io.save(u, dir.path("u.TIF").c_str());
  ImageU16 ub;
  io.load(ub, dir.path("u.TIF").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(60000, ub[0][0][1]);

  std::string tiff=dir.path("x.tiff");
  EXPECT_EQ("IO exception: Saving is only supported as TIF ("+tiff+")",
            qztest::thrownMessage([&] { io.save(u, tiff.c_str()); }));

  std::string missing=dir.path("missing.tif");
  EXPECT_EQ("IO exception: File is not supported by GDAL ("+missing+")",
            qztest::thrownMessage([&] { ImageU8 i; io.load(i, missing.c_str(), 1, 0, 0, -1, -1); }));
}

TEST(GDALTest, ExifProperties)
{
  TestDir dir;
  GDALImageIO io;

  struct Case { const char *orientation, *rotation, *flip; } cases[]=
  {
    {"1", "0", "0"}, {"2", "0", "1"}, {"3", "180", "0"}, {"4", "180", "1"},
    {"5", "90", "1"}, {"6", "90", "0"}, {"7", "270", "1"}, {"8", "270", "0"},
    {"0", 0, 0}, {"9", 0, 0},
  };

  for (const Case &c : cases)
  {
    std::string o=std::string("EXIF_Orientation=")+c.orientation;
    const char *md[]={o.c_str(), "EXIF_FocalLengthIn35mmFilm=28", "EXIF_PixelXDimension=4000",
                      "EXIF_PixelYDimension=3000", 0};
    std::string name=dir.path("e.tif");
    writeTiff(name, 2, 2, {GDT_Byte}, ramp, md);

    gutil::Properties prop;
    io.loadProperties(prop, name.c_str());
    EXPECT_EQ(c.orientation, prop["EXIF_Orientation"]);

    if (c.rotation != 0)
    {
      EXPECT_EQ(c.rotation, prop["rotation"]) << c.orientation;
      EXPECT_EQ(c.flip, prop["flip"]) << c.orientation;
    }
    else
    {
      EXPECT_EQ(0u, prop.count("rotation")) << c.orientation;
    }

    EXPECT_EQ("3111.11", prop["f"]);
  }

  const char *md[]={"EXIF_FocalLengthIn35mmFilm=28", "EXIF_PixelXDimension=4000",
                    "EXIF_PixelYDimension=0", 0};
  std::string name=dir.path("n.tif");
  writeTiff(name, 2, 2, {GDT_Byte}, ramp, md);
  dir.write("n.hdr", "camera=left\n");

  gutil::Properties prop;
  io.loadProperties(prop, name.c_str());
  EXPECT_EQ(0u, prop.count("f"));
  EXPECT_EQ("left", prop["camera"]);
}

TEST(GDALTest, DestroyingAHandlerKeepsGDALUsable)
{
  TestDir dir;
  std::string name=dir.path("k.tif");
  writeTiff(name, 2, 2, {GDT_Byte}, ramp);

  {
    GDALImageIO temporary;
    ImageIO registry;
    registry.addHandler(GDALImageIO());
    EXPECT_TRUE(registry.handlesFile(name.c_str(), true));
  }

  EXPECT_TRUE(getImageIO().handlesFile(name.c_str(), true));

  ImageU8 img;
  getImageIO().load(img, name.c_str());
  EXPECT_EQ(ramp(0, 1, 1), img[0][1][1]);
}

namespace
{

struct Seen
{
  int errorClass;
  std::string message;
  void *data;
};

std::vector<Seen> seenByApplication;

extern "C" void CPL_STDCALL applicationHandler(CPLErr cls, CPLErrorNum, const char *msg)
{
  seenByApplication.push_back({static_cast<int>(cls), msg, CPLGetErrorHandlerUserData()});
}

}

/* The handler installs itself over the one that the application had set and
   passes failures on to it, with its user data; warnings stay dropped. Runs
   in a process of its own (no GDALImageIO may exist before it). */
TEST(GDALTest, OwnProcess_ChainsToThePreviousErrorHandler)
{
  QZ_OWN_PROCESS_ONLY();
  int marker=0;
  CPLSetErrorHandlerEx(applicationHandler, &marker);

  GDALImageIO io;
  CPLError(CE_Warning, CPLE_AppDefined, "a warning");
  CPLError(CE_Failure, CPLE_AppDefined, "a failure");

  ImageU8 img;
  EXPECT_THROW(io.load(img, "/nonexistent/dir/x.tif", 1, 0, 0, -1, -1), gutil::IOException);

  ASSERT_GE(seenByApplication.size(), 1u);
  EXPECT_EQ(CE_Failure, seenByApplication[0].errorClass);
  EXPECT_EQ("a failure", seenByApplication[0].message);
  EXPECT_EQ(&marker, seenByApplication[0].data);
  for (const Seen &s : seenByApplication)
  {
    EXPECT_NE(CE_Warning, s.errorClass) << s.message;
  }
}

TEST(GDALTest, RegistryLoadsPngThroughThePNGLoader)
{
  TestDir dir;
  std::string name=dir.path("p.png");

  ImageU8 img(3, 2, 3);
  img.clear();
  img[1][1][2]=77;
  getImageIO().save(img, name.c_str());

  EXPECT_FALSE(GDALImageIO().handlesFile(name.c_str(), true));
  EXPECT_NE(nullptr, dynamic_cast<const PNGImageIO *>(&getImageIO().getHandler(name.c_str(),
                                                                             true)));
  EXPECT_NE(nullptr, dynamic_cast<const PNGImageIO *>(&getImageIO().getHandler(name.c_str(),
                                                                             false)));
  ImageU8 back;
  getImageIO().load(back, name.c_str());
  EXPECT_EQ(77, back[1][1][2]);

  // a tiled name is identified by its first tile
  std::string tile=ImageIO::getTileName(dir.path("t"), 0, 0, "x.tif");
  writeTiff(tile, 2, 2, {GDT_Byte}, ramp);
  EXPECT_TRUE(GDALImageIO().handlesFile((dir.path("t")+":x.tif").c_str(), true));
  EXPECT_FALSE(GDALImageIO().handlesFile((dir.path("none")+":x.tif").c_str(), true));
  EXPECT_THROW(GDALImageIO().handlesFile((dir.path("nodir/t")+":x.tif").c_str(), true),
               gutil::IOException);
}

/* GDAL opens regular local files of single-file formats only: a document
   that names another file (whatever its name), a virtual file system or a
   network source is no image. */
TEST(GDALTest, OnlyLocalSingleFileRasters)
{
  TestDir dir;
  GDALImageIO io;
  dir.write("secret.txt", "password");
  const std::string vrt="<VRTDataset rasterXSize=\"4\" rasterYSize=\"2\">"
    "<VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTRawRasterBand\">"
    "<SourceFilename relativeToVRT=\"1\">secret.txt</SourceFilename><ImageOffset>0</ImageOffset>"
    "<PixelOffset>1</PixelOffset><LineOffset>4</LineOffset></VRTRasterBand></VRTDataset>";

  // the same raster in memory, to be read back through the name /vsimem/...
  const std::string memory="/vsimem/qz_image_test_"+std::to_string(getpid())+".tif";
  writeTiff(memory, 2, 2, {GDT_Byte}, ramp);

  std::vector<std::string> names={memory, "/vsicurl/http://127.0.0.1:9/a.tif",
                                  "/vsizip/"+dir.path("a.zip")+"/a.tif", dir.path("")};
  for (const char *file : {"left.png", "left.tif", "left.vrt", "left.jpg"})
  {
    dir.write(file, vrt);
    names.push_back(dir.path(file));
  }

  for (const std::string &name : names)
  {
    SCOPED_TRACE(name);
    bool handled=false;
    try
    {
      handled=io.handlesFile(name.c_str(), true);
    }
    catch (const gutil::IOException &)
    {
      // a name with a colon is looked for as a tiled image first
    }
    EXPECT_FALSE(handled);
    ImageU8 a;
    EXPECT_THROW(io.load(a, name.c_str(), 1, 0, 0, -1, -1), gutil::IOException);
    EXPECT_THROW(getImageIO().load(a, name.c_str(), 1, 0, 0, -1, -1), gutil::IOException);
    long w=0, h=0;
    int d=0;
    EXPECT_THROW(io.loadHeader(name.c_str(), w, h, d), gutil::IOException);
  }
  VSIUnlink(memory.c_str());

  // A local TIFF is still read, under a relative name as well.
  writeTiff(dir.path("ok.tif"), 2, 2, {GDT_Byte}, ramp);
  EXPECT_TRUE(io.handlesFile(dir.path("ok.tif").c_str(), true));
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
  ASSERT_EQ(0, chdir(dir.path("").c_str()));
  ImageU8 back;
  const std::string relative=qztest::thrownMessage([&] { io.load(back, "ok.tif", 1, 0, 0, -1, -1); });
  ASSERT_EQ(0, chdir(cwd));
  EXPECT_EQ("", relative);
  EXPECT_EQ(2, back.getWidth());

  // No file beside the image is looked at: an overview document there that
  // names another file is not read by a reduced load.
  writeTiff(dir.path("o.tif"), 8, 4, {GDT_Byte}, [](int, int, int) { return 9; });
  dir.write("o.tif.ovr", vrt);
  ImageU8 reduced;
  io.load(reduced, dir.path("o.tif").c_str(), 2, 0, 0, -1, -1);
  ASSERT_EQ(4, reduced.getWidth());
  ASSERT_EQ(2, reduced.getHeight());
  EXPECT_EQ(9, reduced[0][0][0]);
  EXPECT_EQ(9, reduced[0][1][3]);
}

namespace
{

/* A PAM document beside an image: one metadata item, and an overview file. */
std::string auxXml(const std::string &overview)
{
  return "<PAMDataset><Metadata><MDI key=\"side\">read</MDI></Metadata>"
    "<Metadata domain=\"OVERVIEWS\"><MDI key=\"OVERVIEW_FILE\">"+overview+"</MDI></Metadata>"
    "</PAMDataset>\n";
}

void writeBmp(const std::string &name, int w, int h, double value)
{
  GDALAllRegister();
  GDALDatasetH ds=GDALCreate(GDALGetDriverByName("BMP"), name.c_str(), w, h, 1, GDT_Byte, 0);
  ASSERT_NE(nullptr, ds);
  std::vector<unsigned char> buf(static_cast<size_t>(w)*h, static_cast<unsigned char>(value));
  ASSERT_EQ(CE_None, GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, w, h, buf.data(), w, h,
                                  GDT_Byte, 0, 0));
  GDALClose(ds);
}

}

/* A load reads the image file alone, at every scale: no overview that the
   file names (by an absolute name or one relative to the image), no
   overview inside the file, and for a BMP, whose driver looks beside the
   image whatever it is told, no overview, auxiliary document, overview
   named there or world file. The other files hold 200, the images 9. */
TEST(GDALTest, NothingButTheImageIsRead)
{
  TestDir dir;
  GDALImageIO io;
  writeTiff(dir.path("other.tif"), 4, 2, {GDT_Byte}, [](int, int, int) { return 200; });

  std::vector<std::string> names;
  for (const std::string &overview : {dir.path("other.tif"), std::string(":::BASE:::other.tif")})
  {
    const std::string name=dir.path("named"+std::to_string(names.size())+".tif");
    writeTiff(name, 8, 4, {GDT_Byte}, [](int, int, int) { return 9; });
    GDALDatasetH ds=GDALOpen(name.c_str(), GA_Update);
    ASSERT_NE(nullptr, ds);
    GDALSetMetadataItem(ds, "OVERVIEW_FILE", overview.c_str(), "OVERVIEWS");
    GDALClose(ds);
    names.push_back(name);
  }

  const std::string internal=dir.path("internal.tif");
  writeTiff(internal, 8, 4, {GDT_Byte}, [](int, int, int) { return 9; });
  {
    GDALDatasetH ds=GDALOpen(internal.c_str(), GA_Update);
    ASSERT_NE(nullptr, ds);
    const int levels[]={2};
    ASSERT_EQ(CE_None, GDALBuildOverviews(ds, "NEAREST", 1, levels, 0, nullptr, nullptr, nullptr));
    GDALRasterBandH overview=GDALGetOverview(GDALGetRasterBand(ds, 1), 0);
    ASSERT_NE(nullptr, overview);
    std::vector<unsigned char> v(8, 200);
    ASSERT_EQ(CE_None, GDALRasterIO(overview, GF_Write, 0, 0, 4, 2, v.data(), 4, 2, GDT_Byte, 0, 0));
    GDALClose(ds);
  }
  names.push_back(internal);

  writeBmp(dir.path("ovr.bmp"), 8, 4, 9);
  writeTiff(dir.path("ovr.bmp.ovr"), 4, 2, {GDT_Byte}, [](int, int, int) { return 200; });
  names.push_back(dir.path("ovr.bmp"));
  writeBmp(dir.path("aux.bmp"), 8, 4, 9);
  dir.write("aux.bmp.aux.xml", auxXml(dir.path("other.tif")));
  // world files that are FIFOs: an open of one would wait for a writer
  for (const char *world : {"aux.bpw", "aux.bmpw", "aux.wld"})
    ASSERT_EQ(0, mkfifo(dir.path(world).c_str(), 0600)) << world;
  names.push_back(dir.path("aux.bmp"));

  for (const std::string &name : names)
  {
    SCOPED_TRACE(name);
    ImageU8 img;
    getImageIO().load(img, name.c_str(), 2, 0, 0, -1, -1);
    ASSERT_EQ(4, img.getWidth());
    ASSERT_EQ(2, img.getHeight());
    for (long y=0; y<2; y++)
      for (long x=0; x<4; x++)
        EXPECT_EQ(9, img[0][y][x]) << x << " " << y;

    gutil::Properties prop;
    io.loadProperties(prop, name.c_str());
    EXPECT_EQ(0u, prop.count("side"));
  }
}
