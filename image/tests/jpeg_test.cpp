/*
 * Checks the JPEG handler by writing files into a temporary directory and reading them back,
 * whole, reduced and by region, and by feeding it damaged files. The source pictures come from
 * smooth(), whose gentle ramps keep compression errors small enough for narrow tolerances.
 * Failures are compared by their full message where the file name in it matters, otherwise by
 * exception type. The damaged files are cut or rebuilt by helpers from the included headers, so no
 * image has to be stored beside the tests.
 */
#include <support/testdir.h>
#include <support/thrown_message.h>
#include "progressive_jpeg.h"
#include "truncated_jpeg.h"

#include <gimage/imageio.h>
#include <gimage/jpegimageio.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace gimage;

namespace
{

/* A smooth colour image that survives JPEG compression nearly unchanged. */
ImageU8 smooth(long w, long h)
{
  ImageU8 img(w, h, 3);

  for (long y=0; y<h; y++)
    for (long x=0; x<w; x++)
    {
      // The ramps stop short of 255: with w=64 the last column is 63*255/64=251, and column 40 is
      // 159.
      img[0][y][x]=static_cast<unsigned char>(x*255/w);
      img[1][y][x]=static_cast<unsigned char>(y*255/h);
      img[2][y][x]=128;
    }

  return img;
}

}

TEST(JPEGTest, HandlesNames)
{
  JPEGImageIO io;

  for (const char *n : {"a.jpg", "a.JPG"}) EXPECT_TRUE(io.handlesFile(n, true)) << n;
  // The suffix has to be entirely lower or entirely upper case, and a name that consists of the
  // suffix alone is refused.
  for (const char *n : {"a.jpeg", ".jpg", "a.Jpg"}) EXPECT_FALSE(io.handlesFile(n, false)) << n;
}

TEST(JPEGTest, SaveAndLoad)
{
  TestDir dir;
  JPEGImageIO io;
  std::string name=dir.path("c.jpg");

  ImageU8 src=smooth(64, 48);
  io.save(src, name.c_str());

  long w, h;
  int d;
  io.loadHeader(name.c_str(), w, h, d);
  EXPECT_EQ(64, w);
  EXPECT_EQ(48, h);
  EXPECT_EQ(3, d);

  ImageU8 img;
  io.load(img, name.c_str(), 1, 0, 0, -1, -1);
  ASSERT_EQ(3, img.getDepth());
  // JPEG is lossy, so pixels are compared with a tolerance; sizes and depth must match exactly.
  EXPECT_NEAR(src[0][10][40], img[0][10][40], 6);
  EXPECT_NEAR(src[1][30][5], img[1][30][5], 6);

  ImageU8 grey(16, 8, 1);

  for (long y=0; y<8; y++)
    for (long x=0; x<16; x++)
      grey[0][y][x]=100;

  io.save(grey, dir.path("g.jpg").c_str());
  // img still holds the three channels of the colour load, so a depth of 1 shows that the load
  // reshapes its target.
  io.load(img, dir.path("g.jpg").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(1, img.getDepth());
  EXPECT_NEAR(100, img[0][4][4], 2);

  // base conversions
  ImageFloat f;
  io.load(f, dir.path("g.jpg").c_str(), 1, 0, 0, -1, -1);
  EXPECT_NEAR(100.0f, f[0][4][4], 2.0f);

  ImageU8 two(4, 4, 2);
  EXPECT_EQ("IO exception: Can only save JPG images with depth 1 or 3 ("+name+")",
            qztest::thrownMessage([&] { io.save(two, name.c_str()); }));
  ImageU16 i16(4, 4, 1);
  EXPECT_EQ("IO exception: Saving this image type is not implemented! ("+name+")",
            qztest::thrownMessage([&] { io.save(i16, name.c_str()); }));
}

TEST(JPEGTest, ReductionUsesDCTScaling)
{
  TestDir dir;
  JPEGImageIO io;
  std::string name=dir.path("big.jpg");

  io.save(smooth(640, 480), name.c_str());

  // Sizes round up, so a partly filled last block still gives a pixel: 640/12 becomes 54 and 640/3
  // becomes 214. Factors below 1 load at full size.
  struct Case { int ds; long w, h; } cases[]=
  {
    {8, 80, 60}, {16, 40, 30}, {12, 54, 40}, {6, 107, 80}, {3, 214, 160}, {0, 640, 480},
    {-2, 640, 480},
  };

  for (const Case &c : cases)
  {
    ImageU8 img;
    io.load(img, name.c_str(), c.ds, 0, 0, -1, -1);
    EXPECT_EQ(c.w, img.getWidth()) << c.ds;
    EXPECT_EQ(c.h, img.getHeight()) << c.ds;
    EXPECT_EQ(3, img.getDepth());
  }

  // ds 12: libjpeg delivers 160 x 120, reduced further by 3 x 3 means
  ImageU8 quarter, twelve;
  io.load(quarter, name.c_str(), 4, 0, 0, -1, -1);
  io.load(twelve, name.c_str(), 12, 0, 0, -1, -1);

  for (long j : {0L, 17L, 39L})
    for (long i : {0L, 25L, 53L})
    {
      long s=0, n=0;

      // The clamps matter at the right edge: for i=53 the block starts at column 159 of 160, so it
      // is one column wide and its mean is taken over 3 pixels, not 9. The division truncates, as
      // the loader's result must.
      for (long y=3*j; y<std::min(3*j+3, 120L); y++)
        for (long x=3*i; x<std::min(3*i+3, 160L); x++, n++)
          s+=quarter[0][y][x];

      EXPECT_EQ(s/n, twelve[0][j][i]) << i << " " << j;
    }

  // regions: columns left of and rows above the file stay 0
  ImageU8 r;
  // The region starts at (-2,-1), so file column 0 lands in column 2 and file row 0 in row 1.
  // Channel 2 is 128 throughout the source, which makes a 0 there a sure sign of a pixel outside
  // the file.
  io.load(r, name.c_str(), 8, -2, -1, -1, -1);
  EXPECT_EQ(80, r.getWidth());
  EXPECT_EQ(0, r[2][0][10]);
  EXPECT_EQ(0, r[2][10][1]);
  EXPECT_NEAR(128, r[2][10][2], 4);

  ImageU8 part;
  io.load(part, name.c_str(), 8, 10, 20, 5, 5);
  // Both loads decode at the same scale, so the values are equal without tolerance: file pixel
  // (10,20) sits at (12,21) in r because of its offset.
  EXPECT_EQ(r[1][21][12], part[1][0][0]);
}

TEST(JPEGTest, CorruptFilesThrow)
{
  TestDir dir;
  JPEGImageIO io;

  dir.write("junk.jpg", "this is no jpeg file");
  io.save(smooth(64, 48), dir.path("ok.jpg").c_str());
  dir.write("bad.jpg", dir.read("ok.jpg").substr(0, 40));    // ends inside the header

  for (const char *n : {"junk.jpg", "bad.jpg"})
  {
    std::string name=dir.path(n);
    ImageU8 img;
    long w, h;
    int d;
    EXPECT_EQ("IO exception: Cannot read JPG file ("+name+")",
              qztest::thrownMessage([&] { io.load(img, name.c_str(), 1, 0, 0, -1, -1); })) << n;
    EXPECT_THROW(io.loadHeader(name.c_str(), w, h, d), gutil::IOException);
  }

  ImageU8 img;
  std::string missing=dir.path("missing.jpg");
  EXPECT_EQ("IO exception: Cannot open file for reading ("+missing+")",
            qztest::thrownMessage([&] { io.load(img, missing.c_str(), 1, 0, 0, -1, -1); }));
  // No x.png exists, yet the message is about the type: the name is checked before the file is
  // opened.
  EXPECT_EQ("IO exception: Can only load JPG image (x.png)",
            qztest::thrownMessage([&] { io.load(img, "x.png", 1, 0, 0, -1, -1); }));
}

TEST(JPEGTest, TruncatedDataFailsWithoutClearingTheTarget)
{
  // A small file that declares a large image fails before the target is
  // cleared: its memory is committed only as far as data is decoded.
  TestDir dir;
  JPEGImageIO io;
  const std::string name=writeTruncatedJpeg(dir, "cut.jpg");

  // Columns are reduction factor, x, y, width and height; -1 asks for the full extent.
  const long loads[][5]={{1, 0, 0, -1, -1}, {2, 0, 0, -1, -1}, {1, 0, 0, 64, -1}, {3, 5, 10, 20, 30}};

  for (const auto &l : loads)
  {
    ImageU8 img;
    EXPECT_EQ("IO exception: Cannot read JPG file ("+name+")",
              qztest::thrownMessage([&] { io.load(img, name.c_str(), static_cast<int>(l[0]), l[1], l[2], l[3], l[4]); }))
      << l[0] << " " << l[3];
  }

  // The wrapped buffer is the load's target, so its contents can be inspected after the failure.
  // The last pixel still being 77 shows that it was not cleared up front.
  std::vector<unsigned char> memory(239*64296, 77);
  ImageU8 img;
  img.wrap(memory.data(), 239, 64296, 1);
  EXPECT_THROW(io.load(img, name.c_str(), 1, 0, 0, -1, -1), gutil::IOException);
  EXPECT_EQ(77, img[0][64295][238]);
}

/* A progression whose DC scans are missing decodes, with a warning of
   libjpeg, to an image without its mean values: bad data, a failed load on
   every path. */
TEST(JPEGTest, AProgressionWithoutItsDCScansIsAnError)
{
  TestDir dir;
  JPEGImageIO io;
  const std::string whole=progressiveJpeg(64, 48);
  dir.write("whole.jpg", whole);
  dir.write("nodc.jpg", withoutDCScans(whole));
  // Guards the test itself: if no scan had been removed, the file would be intact and the failures
  // expected below would mean nothing.
  ASSERT_LT(dir.read("nodc.jpg").size(), whole.size());

  ImageU8 img;
  // The complete progression has to load, so that the later errors can only come from the missing
  // scans.
  io.load(img, dir.path("whole.jpg").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(64, img.getWidth());

  const std::string name=dir.path("nodc.jpg");
  EXPECT_EQ("IO exception: Cannot read JPG file ("+name+")",
            qztest::thrownMessage([&] { io.load(img, name.c_str(), 1, 0, 0, -1, -1); }));
  EXPECT_THROW(io.load(img, name.c_str(), 2, 0, 0, -1, -1), gutil::IOException);
  EXPECT_THROW(getImageIO().load(img, name.c_str()), gutil::IOException);
}
