/*
 * Writes small tiles into a test directory and reads them back as one image, either through
 * ImageIO's static tile functions with a PNM reader or through the getImageIO() registry. A tiled
 * image is named as prefix, colon and suffix, here "t:s.pgm", and tiles are found by the row and
 * column in their file names. An optional t.hdr gives the border by which neighbouring tiles
 * overlap, so it has to be written before the load that should use it.
 */
#include <support/testdir.h>
#include <support/thrown_message.h>

#include <gimage/imageio.h>
#include <gimage/pnmimageio.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace gimage;

namespace
{

/* Writes tile (r, c) of prefix "t" and suffix "s.pgm" with value(x, y). */
template<class T> void writeTile(const TestDir &dir, int r, int c, long w, long h, int depth,
                                 const std::function<T(long, long)> &value,
                                 const char *suffix="s.pgm")
{
  // Every channel gets the same values, so a tile's depth can be varied without changing the
  // expected pixels.
  Image<T> img(w, h, depth);

  for (int d=0; d<depth; d++)
    for (long y=0; y<h; y++)
      for (long x=0; x<w; x++)
        img[d][y][x]=value(x, y);

  PNMImageIO().save(img, ImageIO::getTileName(dir.path("t"), r, c, suffix).c_str());
}

template<class T> std::function<T(long, long)> constant(T v)
{
  return [v](long, long) { return v; };
}

}

TEST(TiledTest, TileNames)
{
  // Row and column are padded to two characters but not cut: 3 becomes 03, 100 stays 100, and -1
  // already fills both.
  EXPECT_EQ("P_03_12_S", ImageIO::getTileName("P", 3, 12, "S"));
  EXPECT_EQ("P_100_05_S", ImageIO::getTileName("P", 100, 5, "S"));
  EXPECT_EQ("P_-1_00_S", ImageIO::getTileName("P", -1, 0, "S"));
}

TEST(TiledTest, HeaderGivesWholeSize)
{
  TestDir dir;
  PNMImageIO io;

  for (int r=0; r<2; r++)
    for (int c=0; c<3; c++)
      writeTile<unsigned char>(dir, r, c, 100, 80, 1, constant<unsigned char>(1));

  std::set<std::string> list;
  long tw, th, b, w, h;
  int d;

  // Without t.hdr the tiles abut: 3 columns of 100 and 2 rows of 80 give 300 x 160.
  ImageIO::loadTiledHeader(io, list, dir.path("t"), "s.pgm", tw, th, b, w, h, d);
  EXPECT_EQ(300, w);
  EXPECT_EQ(160, h);
  EXPECT_EQ(6u, list.size());

  // A border is taken off both sides of each tile, so the inner area is 80 x 60 and the whole
  // 3*80=240 by 2*60=120. The reported tile size remains the full 100 x 80.
  dir.write("t.hdr", "border=10\n");
  ImageIO::loadTiledHeader(io, list, dir.path("t"), "s.pgm", tw, th, b, w, h, d);
  EXPECT_EQ(100, tw);
  EXPECT_EQ(80, th);
  EXPECT_EQ(10, b);
  EXPECT_EQ(240, w);
  EXPECT_EQ(120, h);
  EXPECT_EQ(1, d);

  // through the registry
  getImageIO().loadHeader((dir.path("t")+":s.pgm").c_str(), w, h, d);
  EXPECT_EQ(240, w);

  // Characters after a leading number are ignored, whereas a value without any digits raises the
  // format error below.
  dir.write("t.hdr", "border=5x\n");
  ImageIO::loadTiledHeader(io, list, dir.path("t"), "s.pgm", tw, th, b, w, h, d);
  EXPECT_EQ(5, b);

  dir.write("t.hdr", "border=abc\n");
  EXPECT_EQ("IO exception: Format error: border=abc", qztest::thrownMessage([&] {
    ImageIO::loadTiledHeader(io, list, dir.path("t"), "s.pgm", tw, th, b, w, h, d); }));

  // a border that leaves no inner area is refused
  for (const char *border : {"border=40\n", "border=50\n", "border=-1\n"})
  {
    // Border 40 is the exact limit: it leaves 80-2*40=0 rows of the tile height.
    dir.write("t.hdr", border);
    EXPECT_THROW(ImageIO::loadTiledHeader(io, list, dir.path("t"), "s.pgm", tw, th, b, w, h, d),
                 gutil::IOException) << border;
  }
}

TEST(TiledTest, NoTilesAndNoTileNames)
{
  TestDir dir;
  PNMImageIO io;
  std::set<std::string> list;
  long tw, th, b, w, h;
  int d;
  const std::string p=dir.path("t");

  EXPECT_EQ("IO exception: There are no tiles: "+p+":s.pgm", qztest::thrownMessage([&] {
    ImageIO::loadTiledHeader(io, list, p, "s.pgm", tw, th, b, w, h, d); }));

  // Both names match prefix and suffix but are no tile names: the first lacks the underscore
  // before the suffix, the second has letters for row and column. Hence the message differs from
  // that of the empty directory.
  dir.write("t_00_01s.pgm", "");
  dir.write("t_a_b_s.pgm", "");
  EXPECT_EQ("IO exception: This is not a tiled image: "+p+":s.pgm", qztest::thrownMessage([&] {
    ImageIO::loadTiledHeader(io, list, p, "s.pgm", tw, th, b, w, h, d); }));

  // the first listed name is no tile: the size comes from the first tile
  dir.write("t_0_0_xs.pgm", "");
  writeTile<unsigned char>(dir, 0, 1, 10, 8, 1, constant<unsigned char>(1));
  ImageIO::loadTiledHeader(io, list, p, "s.pgm", tw, th, b, w, h, d);
  EXPECT_EQ(10, tw);
  // Columns count from 0, so a lone tile in column 1 still makes the image two tiles wide.
  EXPECT_EQ(20, w);
}

TEST(TiledTest, DirectCopy)
{
  TestDir dir;

  // The value encodes tile row, tile column and position; its maximum, 200+20+9=229, still fits an
  // unsigned char.
  auto value=[](int r, int c) { return [r, c](long x, long y) {
      return static_cast<unsigned char>(r*100+c*10+(x+y)%10); }; };

  for (int c=0; c<3; c++)
  {
    // Tile row 1 is left out on purpose; the height still spans three rows, 3*4=12.
    writeTile<unsigned char>(dir, 0, c, 10, 4, 1, value(0, c));
    writeTile<unsigned char>(dir, 2, c, 10, 4, 1, value(2, c));
  }

  ImageU8 img;
  std::string name=dir.path("t")+":s.pgm";
  getImageIO().load(img, name.c_str());
  ASSERT_EQ(30, img.getWidth());
  ASSERT_EQ(12, img.getHeight());
  // Column 13 is column 3 of tile column 1, so the value is 0+10+(3+2)%10=15.
  EXPECT_EQ(value(0, 1)(3, 2), img[0][2][13]);
  EXPECT_EQ(0, img[0][6][13]);      // row 1 is missing
  EXPECT_EQ(value(2, 2)(9, 3), img[0][11][29]);

  // The region starts 10 columns left of the image, so target column 10 is source column 0. Its
  // last row, 4, falls into the missing tile row.
  getImageIO().load(img, name.c_str(), 1, -10, 0, 20, 5);
  ASSERT_EQ(20, img.getWidth());
  ASSERT_EQ(5, img.getHeight());
  EXPECT_EQ(0, img[0][0][9]);
  EXPECT_EQ(value(0, 0)(0, 0), img[0][0][10]);
  EXPECT_EQ(0, img[0][4][15]);

  // regions wholly outside the image give the cleared image
  for (long x : {-30L, 40L})
  {
    getImageIO().load(img, name.c_str(), 1, x, -20, 5, 5);
    ASSERT_EQ(5, img.getWidth());
    EXPECT_EQ(0, img[0][4][4]);
  }

  ImageFloat f;
  getImageIO().load(f, name.c_str());
  // Float images mark pixels without data by infinity instead of 0.
  EXPECT_TRUE(std::isinf(f[0][6][0]));
}

TEST(TiledTest, ReducedBlocksTruncate)
{
  TestDir dir;

  // Each 2 x 2 block holds 1, 1, 2, 2 with mean 1.5, which tells truncation (1) from rounding (2).
  auto pattern=[](long, long y) { return static_cast<unsigned char>(y%2 ? 2 : 1); };

  writeTile<unsigned char>(dir, 0, 0, 4, 4, 1, pattern);
  writeTile<unsigned char>(dir, 0, 1, 4, 4, 1, pattern);

  std::string name=dir.path("t")+":s.pgm";
  PNMImageIO io;

  ImageU8 img;
  // Width and height of 0 select the whole image, as -1 does in the float load below.
  ImageIO::loadTiled(io, img, name.c_str(), 2, 0, 0, 0, 0);
  ASSERT_EQ(4, img.getWidth());
  ASSERT_EQ(2, img.getHeight());
  EXPECT_EQ(1, img[0][1][3]);

  ImageFloat f;
  ImageIO::loadTiled(io, f, name.c_str(), 2, 0, 0, -1, -1);
  EXPECT_EQ(1.5f, f[0][0][0]);

  // a factor below 1 reads at full size
  ImageIO::loadTiled(io, img, name.c_str(), 0, 0, 0, -1, -1);
  EXPECT_EQ(8, img.getWidth());
}

TEST(TiledTest, OverlapsBlend)
{
  TestDir dir;
  dir.write("t.hdr", "border=10\n");

  writeTile<unsigned char>(dir, 0, 0, 100, 80, 1, constant<unsigned char>(100));
  writeTile<unsigned char>(dir, 0, 1, 100, 80, 1, constant<unsigned char>(200));

  std::string name=dir.path("t")+":s.pgm";
  ImageU8 img;
  getImageIO().load(img, name.c_str());
  ASSERT_EQ(160, img.getWidth());
  ASSERT_EQ(60, img.getHeight());

  // With the border, image column 80 is column 90 of the left tile and column 10 of the right one.
  // The tiles share columns 70 to 89.
  EXPECT_EQ(150, img[0][30][80]);   // middle of the overlap: half from each
  EXPECT_EQ(100, img[0][30][40]);   // inner areas come from one tile
  EXPECT_EQ(200, img[0][30][120]);
  // The outer edge has no neighbour to blend with and keeps the full tile value.
  EXPECT_EQ(100, img[0][0][0]);

  // float: a NaN in the overlap leaves the other tile alone
  writeTile<float>(dir, 0, 0, 100, 80, 1, [](long x, long y) {
      return x == 90 && y == 40 ? std::numeric_limits<float>::quiet_NaN() : 100.0f; },
    "f.pfm");
  writeTile<float>(dir, 0, 1, 100, 80, 1, constant<float>(200.0f), "f.pfm");

  ImageFloat f;
  getImageIO().load(f, (dir.path("t")+":f.pfm").c_str());
  EXPECT_FLOAT_EQ(150.0f, f[0][20][80]);
  EXPECT_FLOAT_EQ(200.0f, f[0][30][80]);
}

TEST(TiledTest, TilesOfOtherDepthAreRefused)
{
  TestDir dir;

  // The depths 3 and 1 disagree between two tiles of one image, which has to raise an exception
  // rather than fill channels partly.
  writeTile<unsigned char>(dir, 0, 0, 4, 4, 3, constant<unsigned char>(1));
  writeTile<unsigned char>(dir, 0, 1, 4, 4, 1, constant<unsigned char>(1));

  ImageU8 img;
  EXPECT_THROW(ImageIO::loadTiled(PNMImageIO(), img, (dir.path("t")+":s.pgm").c_str(), 1, 0, 0,
                                  -1, -1), gutil::IOException);
}
