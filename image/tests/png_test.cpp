/*
 * Tests PNG loading and saving by comparing decoded pixels and exception texts with known values.
 * Most fixtures are written straight through libpng, by writePNG or inline, so the loader also
 * meets colour types, bit depths and interlacing chosen by the test and not by save. A load takes
 * the reduction factor and then x, y, width and height of the region, where -1 for a size means
 * that of the whole reduced image. File rows hold interleaved samples, while images are indexed as
 * plane, row, column.
 */
#include <support/testdir.h>
#include <support/thrown_message.h>

#include <gimage/imageio.h>
#include <gimage/pngimageio.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <png.h>

#include <dirent.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace gimage;

namespace
{

/* Writes a PNG fixture from packed rows with libpng. */
void writePNG(const std::string &name, int w, int h, int colorType, int bitDepth,
              const std::vector<std::vector<unsigned char> > &rows,
              const std::vector<png_color> &palette=std::vector<png_color>(),
              const std::vector<unsigned char> &trns=std::vector<unsigned char>())
{
  FILE *fp=std::fopen(name.c_str(), "wb");
  // A fatal assertion returns from the current function only, so it needs a void function here,
  // and the calling test carries on without the file.
  ASSERT_NE(nullptr, fp);

  // Without error callbacks and setjmp, an error inside libpng ends the process, so the arguments
  // must describe a valid PNG.
  png_structp png=png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
  png_infop info=png_create_info_struct(png);

  png_init_io(png, fp);
  png_set_IHDR(png, info, w, h, bitDepth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

  // Palette and transparency have to be set before png_write_info, which writes the chunks that
  // precede the pixel data. A palette image cannot do without the first.
  if (!palette.empty())
  {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }

  if (!trns.empty())
  {
    png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), 0);
  }

  png_write_info(png, info);

  // libpng takes a bare pointer per row and cannot check its length. Each row must hold all packed
  // bytes, for example 8 for four 16 bit grey pixels, and there must be h rows.
  for (const std::vector<unsigned char> &r : rows)
  {
    png_write_row(png, r.data());
  }

  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(fp);
}

// Counts the directory entries of /proc/self/fd, which include "." and ".." and the descriptor
// that opendir itself holds. This surplus is the same in each call, so only the difference between
// two calls is meaningful.
int countOpenFiles()
{
  int n=0;
  DIR *d=opendir("/proc/self/fd");

  while (readdir(d) != 0) n++;

  closedir(d);
  return n;
}

}

// The extension is accepted in all lower or all upper case, but not mixed, and a name made of the
// extension alone is refused.
TEST(PNGTest, HandlesNames)
{
  PNGImageIO io;

  for (const char *n : {"x.png", "x.PNG"}) EXPECT_TRUE(io.handlesFile(n, true)) << n;
  for (const char *n : {"x.Png", ".png", "x.jpg"}) EXPECT_FALSE(io.handlesFile(n, false)) << n;
}

// Each case is a single row of two pixels. Alpha is dropped: the RGBA bytes 1 to 8 give the planes
// {1, 5}, {2, 6} and {3, 7}. Palette indices become three colour planes, and a 1 bit grey sample
// is stretched to 0 or 255.
TEST(PNGTest, ColourTypes)
{
  TestDir dir;
  PNGImageIO io;

  struct Case
  {
    const char *name;
    int type, bits;
    // Samples below 8 bits are packed from the high bits down: 0x10 holds the 4 bit indices 1 and
    // 0, and 0x80 starts with the 1 bit samples 1 and 0.
    std::vector<std::vector<unsigned char> > rows;
    std::vector<png_color> palette;
    // One alpha value per palette entry. It must not change the result, so paltrns.png expects the
    // same planes as pal.png.
    std::vector<unsigned char> trns;
    int depth;
    std::vector<int> expect;   // plane after plane, 2 pixels each
  } cases[]=
  {
    {"rgba.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 4, 5, 6, 7, 8}}, {}, {}, 3,
     {1, 5, 2, 6, 3, 7}},
    {"ga.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{9, 0, 10, 255}}, {}, {}, 1, {9, 10}},
    {"pal.png", PNG_COLOR_TYPE_PALETTE, 8, {{1, 0}}, {{10, 20, 30}, {40, 50, 60}}, {}, 3,
     {40, 10, 50, 20, 60, 30}},
    {"paltrns.png", PNG_COLOR_TYPE_PALETTE, 8, {{1, 0}}, {{10, 20, 30}, {40, 50, 60}}, {0, 128},
     3, {40, 10, 50, 20, 60, 30}},
    {"pal4.png", PNG_COLOR_TYPE_PALETTE, 4, {{0x10}}, {{10, 20, 30}, {40, 50, 60}}, {}, 3,
     {40, 10, 50, 20, 60, 30}},
    {"bw.png", PNG_COLOR_TYPE_GRAY, 1, {{0x80}}, {}, {}, 1, {255, 0}},
    {"rgb.png", PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}}, {}, {}, 3, {1, 4, 2, 5, 3, 6}},
  };

  for (const Case &c : cases)
  {
    std::string name=dir.path(c.name);
    writePNG(name, 2, 1, c.type, c.bits, c.rows, c.palette, c.trns);

    long w, h;
    int d;
    io.loadHeader(name.c_str(), w, h, d);
    EXPECT_EQ(2, w);
    EXPECT_EQ(1, h);
    EXPECT_EQ(c.depth, d) << c.name;

    ImageU8 img;
    io.load(img, name.c_str(), 1, 0, 0, -1, -1);
    // Has to be fatal, since the loop below indexes c.depth planes.
    ASSERT_EQ(c.depth, img.getDepth()) << c.name;

    for (int k=0; k<c.depth; k++)
      for (int x=0; x<2; x++)
        EXPECT_EQ(c.expect[2*k+x], img[k][0][x]) << c.name << " " << k << " " << x;

    // 8 bit samples keep their value in a 16 bit image: 5 stays 5 and is not stretched to the
    // larger range.
    ImageU16 i16;
    io.load(i16, name.c_str(), 1, 0, 0, -1, -1);
    EXPECT_EQ(c.expect[1], i16[0][0][1]) << c.name;
  }
}

/* Interlaced files are decoded whole, the others row by row as the region
   needs them: both give the same pixels, whole and in reduced regions. */
TEST(PNGTest, InterlacedAndRowByRowGiveTheSamePixels)
{
  TestDir dir;
  PNGImageIO io;
  // Neither size is a multiple of 8, the Adam7 block size, so the interlace passes end in partial
  // blocks.
  const int w=19, h=13;

  for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7})
  {
    const std::string name=dir.path(interlace == PNG_INTERLACE_NONE ? "plain.png" : "adam7.png");
    std::vector<unsigned char> data(static_cast<size_t>(w)*h*3);
    std::vector<png_bytep> rows(h);
    for (int y=0; y<h; y++)
    {
      for (int i=0; i<3*w; i++)
      {
        data[static_cast<size_t>(y)*3*w+i]=static_cast<unsigned char>((y*31+i*7)%256);
      }
      rows[y]=&data[static_cast<size_t>(y)*3*w];
    }

    FILE *fp=std::fopen(name.c_str(), "wb");
    ASSERT_NE(nullptr, fp);
    png_structp png=png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
    png_infop info=png_create_info_struct(png);
    png_init_io(png, fp);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // An interlaced image is written in several passes over all rows, so libpng needs every row
    // pointer at once. writePNG hands over each row a single time, which suits plain files only.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);

    SCOPED_TRACE(name);
    ImageU8 whole;
    io.load(whole, name.c_str(), 1, 0, 0, -1, -1);
    ASSERT_EQ(w, whole.getWidth());
    ASSERT_EQ(h, whole.getHeight());
    for (int d=0; d<3; d++)
      for (int y=0; y<h; y++)
        for (int x=0; x<w; x++)
          ASSERT_EQ(data[static_cast<size_t>(y)*3*w+3*x+d], whole[d][y][x]) << d << " " << x << "," << y;

    // Rows 4 and 5 from column 2 on, reduced by 2: the rounded block means.
    ImageU16 part;
    // The region is given in reduced pixels: x=1, y=2 and 3x2 pixels at factor 2 cover the columns
    // 2 to 7 and rows 4 to 7 of the file.
    io.load(part, name.c_str(), 2, 1, 2, 3, 2);
    ASSERT_EQ(3, part.getWidth());
    for (int d=0; d<3; d++)
      for (int j=0; j<2; j++)
        for (int i=0; i<3; i++)
        {
          int s=0;
          for (int v=0; v<2; v++)
            for (int u=0; u<2; u++)
              s+=whole[d][4+2*j+v][2+2*i+u];
          // Adding half the divisor rounds to nearest, with halves going up: a sum of 6 gives
          // (6+2)/4=2, where plain division gives 1.
          EXPECT_EQ((s+2)/4, part[d][j][i]) << d << " " << i << "," << j;
        }
  }
}

TEST(PNGTest, SixteenBitSamples)
{
  TestDir dir;
  PNGImageIO io;
  std::string name=dir.path("g16.png");

  // PNG stores 16 bit samples with the high byte first, so the row reads 0x1234, 0xfffe, 1, 2.
  writePNG(name, 4, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xff, 0xfe, 0, 1, 0, 2}});

  ImageU8 img;
  EXPECT_EQ("IO exception: PNG with <= 8 bits expected ("+name+")",
            qztest::thrownMessage([&] { io.load(img, name.c_str(), 1, 0, 0, -1, -1); }));

  ImageU16 i16;
  io.load(i16, name.c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(0x1234, i16[0][0][0]);
  EXPECT_EQ(0xfffe, i16[0][0][1]);

  // A width of -1 stays at the full 4 even though the region starts at column 2. Columns 2 and 3
  // of the result lie beyond the file and are 0.
  io.load(i16, name.c_str(), 1, 2, 0, -1, -1);
  ASSERT_EQ(4, i16.getWidth());
  EXPECT_EQ(1, i16[0][0][0]);
  EXPECT_EQ(2, i16[0][0][1]);
  EXPECT_EQ(0, i16[0][0][2]);

  ImageFloat f;
  io.load(f, name.c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(65534.0f, f[0][0][1]);
}

// Both means, 3/2 and 7/4, would be 1 if truncated and are 2 when rounded. In a.png the block
// reaches below the single row, and only the two existing pixels count.
TEST(PNGTest, ReducedLoadsRound)
{
  TestDir dir;
  PNGImageIO io;

  writePNG(dir.path("a.png"), 2, 1, PNG_COLOR_TYPE_GRAY, 8, {{1, 2}});
  writePNG(dir.path("b.png"), 2, 2, PNG_COLOR_TYPE_GRAY, 8, {{1, 2}, {2, 2}});

  ImageU8 img;
  io.load(img, dir.path("a.png").c_str(), 2, 0, 0, -1, -1);
  ASSERT_EQ(1, img.getWidth());
  EXPECT_EQ(2, img[0][0][0]);

  io.load(img, dir.path("b.png").c_str(), 2, 0, 0, -1, -1);
  EXPECT_EQ(2, img[0][0][0]);

  // The region starts one pixel above and left of the file, so result pixel (1,1) is file pixel
  // (0,0) and the border is 0.
  io.load(img, dir.path("b.png").c_str(), 1, -1, -1, 3, 3);
  EXPECT_EQ(0, img[0][0][0]);
  EXPECT_EQ(1, img[0][1][1]);
}

TEST(PNGTest, SaveRoundTripWithText)
{
  TestDir dir;
  PNGImageIO io;

  ImageU16 img(3, 2, 3);

  for (int d=0; d<3; d++)
    for (long y=0; y<2; y++)
      for (long x=0; x<3; x++)
        img[d][y][x]=static_cast<unsigned short>(d*20000+y*300+x*7);

  std::string name=dir.path("s.png");
  io.save(img, name.c_str());

  ImageU16 back;
  io.load(back, name.c_str(), 1, 0, 0, -1, -1);
  ASSERT_EQ(3, back.getDepth());
  // 2*20000+1*300+1*7=40307, which is 0x9d73. The two bytes differ, so a swapped byte order would
  // show.
  EXPECT_EQ(40307, back[2][1][1]);

  ImageU8 g(2, 2, 1);
  g.clear();
  g[0][1][1]=200;
  io.save(g, name.c_str());

  FILE *fp=std::fopen(name.c_str(), "rb");
  png_structp png=png_create_read_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
  png_infop info=png_create_info_struct(png);
  png_init_io(png, fp);
  png_read_info(png, info);

  // The text entries belong to the info structure and must be read before it is destroyed.
  png_textp text=0;
  int n=png_get_text(png, info, &text, 0);
  ASSERT_EQ(2, n);
  EXPECT_STREQ("Software", text[0].key);
  EXPECT_STREQ("tolvia version 2.6.3", text[0].text);
  EXPECT_STREQ("Creation Time", text[1].key);
  // The time itself varies, so only its form is checked: 24 characters and a final newline, as
  // ctime produces.
  EXPECT_EQ(25u, std::string(text[1].text).size());
  EXPECT_EQ('\n', text[1].text[24]);
  EXPECT_EQ(PNG_COLOR_TYPE_GRAY, png_get_color_type(png, info));
  EXPECT_EQ(8, png_get_bit_depth(png, info));

  png_destroy_read_struct(&png, &info, 0);
  std::fclose(fp);

  ImageU8 two(2, 2, 2);
  EXPECT_EQ("IO exception: Can only save PNG images with depth 1 or 3 ("+name+")",
            qztest::thrownMessage([&] { io.save(two, name.c_str()); }));
}

TEST(PNGTest, DamagedFilesThrowAndCloseTheFile)
{
  TestDir dir;
  PNGImageIO io;

  ImageU8 img(64, 64, 3);

  for (int d=0; d<3; d++)
    for (long y=0; y<64; y++)
      for (long x=0; x<64; x++)
        img[d][y][x]=static_cast<unsigned char>((x*y+d*31)%251);

  io.save(img, dir.path("full.png").c_str());

  std::string data=dir.read("full.png");
  // The first half still starts like a PNG, so loading fails when the data runs out, whereas
  // junk.png fails at the signature.
  dir.write("cut.png", data.substr(0, data.size()/2));
  dir.write("junk.png", "not a png file at all");

  // Taken after the fixtures are written and closed. Any descriptor that a failing load leaves
  // open raises the second count.
  const int before=countOpenFiles();

  for (const char *n : {"cut.png", "junk.png"})
  {
    std::string name=dir.path(n);
    ImageU8 r;
    EXPECT_EQ("IO exception: Cannot read PNG file ("+name+")",
              qztest::thrownMessage([&] { io.load(r, name.c_str(), 1, 0, 0, -1, -1); })) << n;
  }

  EXPECT_EQ(before, countOpenFiles());

  std::string missing=dir.path("missing.png");
  ImageU8 r;
  EXPECT_EQ("IO exception: Cannot open file ("+missing+")",
            qztest::thrownMessage([&] { io.load(r, missing.c_str(), 1, 0, 0, -1, -1); }));
}
