/*
 * Tests loading and saving of PGM, PPM and PFM files, from header parsing to region loads and the
 * parameter files that turn 16 bit values into disparities. Many files are composed by hand from
 * header text and bytes(n, first), whose values count up from first or from 0, so each expected
 * pixel follows from its offset. Load arguments are the reduction factor and then x, y, width and
 * height in reduced pixels, with -1 for the full size. Failures are compared by their text through
 * loadMessage, or by exception type where the text does not matter.
 */
#include <support/testdir.h>

#include <gimage/imageio.h>
#include <gimage/pnmimageio.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace gimage;

namespace
{

// Loads the whole file as an 8 bit image and returns the exception text, or an empty string if the
// load succeeds. The 8 bit target is part of the check, since 16 bit and float files are refused
// because of it.
std::string loadMessage(const std::string &name)
{
  try
  {
    ImageU8 img;
    PNMImageIO().load(img, name.c_str(), 1, 0, 0, -1, -1);
  }
  catch (const std::exception &ex)
  {
    return ex.what();
  }

  return "";
}

// Each sample is its index in plane, row, column order times mul, cast to T. ramp(5, 3, 3) thus
// holds 0 to 44, and the sample at plane 1, row 0, column 2 is (1*3+0)*5+2=17.
template<class T> Image<T> ramp(long w, long h, int d, int mul=1)
{
  Image<T> img(w, h, d);

  for (int k=0; k<d; k++)
    for (long y=0; y<h; y++)
      for (long x=0; x<w; x++)
        img[k][y][x]=static_cast<T>(((k*h+y)*w+x)*mul);

  return img;
}

// Stands for an invalid sample in float images.
const float inf=std::numeric_limits<float>::infinity();

}

// The result does not depend on the second argument. As with PNG names, the extension may not mix
// cases or be the whole name.
TEST(PNMTest, HandlesNames)
{
  PNMImageIO io;
  struct Case { const char *name; bool ok; } cases[]=
  {
    {"a.pgm", true}, {"b.PPM", true}, {"dir/c.pfm", true}, {"a.PGM", true},
    {".pgm", false}, {"a.Pgm", false}, {"a.pgm.gz", false}, {"a.png", false}
  };

  for (const Case &c : cases)
  {
    EXPECT_EQ(c.ok, io.handlesFile(c.name, true)) << c.name;
    EXPECT_EQ(c.ok, io.handlesFile(c.name, false)) << c.name;
  }
}

TEST(PNMTest, HeaderForms)
{
  TestDir dir;
  PNMImageIO io;

  // A single white space character separates the maximum value from the data. shift counts the
  // header bytes that therefore end up as pixels.
  struct Case { const char *header; int shift; } cases[]=
  {
    {"P5\n# a comment\n4 2\n255\n", 0},
    {"P5 4 2 255 ", 0},
    {"P5\n4#c\n2 255\n", 0},
    {"P5 4 2 255\r\n", 1},       // only the CR is consumed
  };

  for (const Case &c : cases)
  {
    // Eight bytes are needed and the ninth is spare. After "\r\n" the line feed becomes the first
    // pixel and all others move by one, so the last pixel is 20+7-1=26.
    dir.write("h.pgm", std::string(c.header)+bytes(9, 20));

    long w, h;
    int d;
    io.loadHeader(dir.path("h.pgm").c_str(), w, h, d);
    EXPECT_EQ(4, w);
    EXPECT_EQ(2, h);
    EXPECT_EQ(1, d);

    ImageU8 img;
    io.load(img, dir.path("h.pgm").c_str(), 1, 0, 0, -1, -1);
    ASSERT_EQ(4, img.getWidth());
    EXPECT_EQ(c.shift ? '\n' : 20, img[0][0][0]) << c.header;
    EXPECT_EQ(20+7-c.shift, img[0][1][3]) << c.header;
  }

  // a comment sign behind the maximum value: the data starts at it
  dir.write("c.pgm", std::string("P5 2 1 255#")+"x");
  ImageU8 img;
  io.load(img, dir.path("c.pgm").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ('#', img[0][0][0]);
  EXPECT_EQ('x', img[0][0][1]);
}

TEST(PNMTest, HeaderErrors)
{
  TestDir dir;

  // The numbers in the messages start with width, height and maximum value as parsed. Negative
  // sizes appear with their sign, so they are rejected as values and not as unreadable text. For
  // the Pf case the 0 is the scale, which is not allowed to be zero.
  struct Case { const char *content, *message; } cases[]=
  {
    {"P2\n4 2\n255\n", "Unknown PNM image type 'P2' of image "},
    {"P5\n4 0\n255\n", "Invalid PNM image (4 0 255 0) of image "},
    {"Pf\n4 2\n0\n", "Invalid PNM image (4 2 0 0) of image "},
    {"P5\n-4 2\n255\n", "Invalid PNM image (-4 2 255 0) of image "},
    {"P5\n4 -2\n255\n", "Invalid PNM image (4 -2 255 0) of image "},
    {"P5\n4 2\n0\n", "Invalid PNM image (4 2 0 0) of image "},
  };

  for (const Case &c : cases)
  {
    dir.write("e.pgm", c.content);
    std::string name=dir.path("e.pgm");
    EXPECT_EQ(std::string("IO exception: ")+c.message+name, loadMessage(name));
  }

  // ends inside the header: a stream failure
  dir.write("t.pgm", "P5\n4 2");
  // Only the start of the text is compared, because the rest of a stream failure text depends on
  // the standard library.
  EXPECT_EQ(0u, loadMessage(dir.path("t.pgm")).find("IO exception: "));

  // The name is checked before the file is opened: no x.png was written, yet the message is about
  // the type.
  EXPECT_EQ("IO exception: Can only load PNM image (x.png)", loadMessage("x.png"));
}

TEST(PNMTest, HeaderWordsAreBounded)
{
  // The fault: a header word was read whole whatever its length, so a file
  // without white space (a link to /dev/zero) grew it without end.
  TestDir dir;
  const std::string zeros(1<<20, '\0');
  // 300 digits exceed the limit of 256 clearly, while the 257 digits of the maximum value below
  // exceed it by one.
  const std::string digits(300, '1');

  const std::string cases[]=
  {
    zeros,                                        // the magic
    "P5\n"+digits+" 2\n255\n"+bytes(8),             // the width
    "P5 4 2 "+std::string(257, '2')+"\n"+bytes(8),     // the maximum value
  };

  for (const std::string &content : cases)
  {
    dir.write("w.pgm", content);
    const std::string name=dir.path("w.pgm");
    EXPECT_EQ("IO exception: PNM header word longer than 256 characters in image "+name, loadMessage(name));
  }

  // 256 characters are read, comments of any length are skipped
  dir.write("ok.pgm", "P5 #"+zeros+"\n"+std::string(255, '0')+"4 2 255\n"+bytes(8));
  // The width is 255 zeros and a 4, exactly 256 characters, and still parses as 4. The comment in
  // front of it is far longer than the limit, so the limit must apply to words and not to
  // comments.
  ImageU8 img;
  PNMImageIO().load(img, dir.path("ok.pgm").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(4, img.getWidth());
}

TEST(PNMTest, RefusesTruncatedAndOversizedData)
{
  TestDir dir;

  // two bytes short
  dir.write("s.pgm", "P5\n4 2\n255\n"+bytes(6));
  std::string name=dir.path("s.pgm");
  EXPECT_EQ("IO exception: Image data is shorter than its header announces ("+name+")",
            loadMessage(name));

  // sizes that would need a huge allocation, from a tiny file
  dir.write("b.pgm", "P5\n1000000000 1000000000\n255\n"+bytes(4));
  name=dir.path("b.pgm");
  // 10^18 bytes fit into a 64 bit count, so this has to fail in the comparison with the file
  // length, and before any image is allocated.
  EXPECT_EQ("IO exception: Image data is shorter than its header announces ("+name+")",
            loadMessage(name));

  dir.write("o.pgm", "P6\n9223372036854775807 9223372036854775807\n255\n"+bytes(4));
  name=dir.path("o.pgm");
  // Here the product of the sizes overflows 64 bits. It must be detected before multiplying, as a
  // wrapped product could look small enough for the file.
  EXPECT_EQ("IO exception: Image size cannot be represented ("+name+")", loadMessage(name));

  // a region load of a truncated file is refused as well
  ImageU8 img;
  dir.write("r.pgm", "P5\n4 4\n255\n"+bytes(3));
  // The one reduced pixel covers the file offsets 0, 1, 4 and 5, but only offsets 0 to 2 exist.
  EXPECT_THROW(PNMImageIO().load(img, dir.path("r.pgm").c_str(), 2, 0, 0, 1, 1),
               gutil::IOException);
}

TEST(PNMTest, RoundTrips)
{
  TestDir dir;
  PNMImageIO io;

  ImageU8 a=ramp<unsigned char>(5, 3, 3);
  io.save(a, dir.path("a.pgm").c_str());
  // The header type follows the number of planes and not the extension, so three planes saved as
  // .pgm give P6.
  EXPECT_EQ(0u, dir.read("a.pgm").find("P6\n5 3\n255\n"));
  ImageU8 a2;
  io.load(a2, dir.path("a.pgm").c_str(), 1, 0, 0, -1, -1);
  ASSERT_EQ(3, a2.getDepth());
  // Compares 5*3*3 bytes at once, which relies on the planes lying one after the other in memory.
  EXPECT_EQ(0, std::memcmp(a[0][0], a2[0][0], 45));

  ImageU16 b=ramp<unsigned short>(4, 3, 1, 4001);
  io.save(b, dir.path("b.pgm").c_str());
  EXPECT_EQ(0u, dir.read("b.pgm").find("P5\n4 3\n65535\n"));
  ImageU16 b2;
  io.load(b2, dir.path("b.pgm").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(0, std::memcmp(b[0][0], b2[0][0], 12*2));
  // The header takes 3+4+6=13 bytes and the first sample, 0, two more. The second sample is
  // 4001=0x0fa1, so its high byte is 0x0f.
  EXPECT_EQ(0x0f, dir.read("b.pgm")[13+2]);    // 4001 high byte first

  ImageFloat f(3, 2, 1);
  const float values[]={1.5f, -2.0f, 4.0f, inf, std::numeric_limits<float>::quiet_NaN(), 1e-30f};
  std::memcpy(f[0][0], values, sizeof(values));
  io.save(f, dir.path("f.pfm").c_str());
  // The scale is the inverse of the largest finite value, here 1/4, and its positive sign
  // announces the high byte first.
  EXPECT_EQ(0u, dir.read("f.pfm").find("Pf\n3 2\n0.25\n"));
  ImageFloat f2;
  io.load(f2, dir.path("f.pfm").c_str(), 1, 0, 0, -1, -1);
  // Compared as bytes because NaN is not equal to itself. It also shows that the scale is not
  // multiplied into the values on loading.
  EXPECT_EQ(0, std::memcmp(f[0][0], f2[0][0], sizeof(values)));

  // no positive finite value: scale 1
  ImageFloat g(2, 1, 1);
  g[0][0][0]=-1;
  g[0][0][1]=inf;
  io.save(g, dir.path("g.pfm").c_str());
  EXPECT_EQ(0u, dir.read("g.pfm").find("Pf\n2 1\n1\n"));

  ImageU8 two(2, 2, 2);
  EXPECT_THROW(io.save(two, dir.path("two.pgm").c_str()), gutil::IOException);
  // The depth must be checked before the file is created, otherwise a refused save would leave a
  // file behind or overwrite one.
  EXPECT_FALSE(dir.exists("two.pgm"));

  // an empty image is written but cannot be loaded
  ImageU8 empty;
  io.save(empty, dir.path("e.pgm").c_str());
  EXPECT_EQ("P5\n0 0\n255\n", dir.read("e.pgm"));
  EXPECT_THROW(io.load(a2, dir.path("e.pgm").c_str(), 1, 0, 0, -1, -1), gutil::IOException);
}

// The sign of the scale selects the byte order, positive for high byte first. Its magnitude is
// ignored: 3.25 comes back as 3.25 with the scale 0.5.
TEST(PNMTest, FloatByteOrderAndScale)
{
  TestDir dir;
  std::string msb, lsb;
  const float v[2]={3.25f, -7.0f};

  for (float x : v)
  {
    unsigned char b[4];
    std::memcpy(b, &x, 4);    // host order: least significant byte first

    for (int i=3; i>=0; i--) msb.push_back(static_cast<char>(b[i]));
    for (int i=0; i<4; i++) lsb.push_back(static_cast<char>(b[i]));
  }

  dir.write("m.pfm", "Pf\n2 1\n0.5\n"+msb);
  dir.write("l.pfm", "Pf\n2 1\n-1\n"+lsb);

  for (const char *n : {"m.pfm", "l.pfm"})
  {
    ImageFloat f;
    PNMImageIO().load(f, dir.path(n).c_str(), 1, 0, 0, -1, -1);
    EXPECT_EQ(3.25f, f[0][0][0]) << n;
    EXPECT_EQ(-7.0f, f[0][0][1]) << n;
  }

  ImageU8 u8;
  ImageU16 u16;
  EXPECT_EQ("IO exception: A float image cannot be loaded as 8 bit image ("+dir.path("m.pfm")+")",
            loadMessage(dir.path("m.pfm")));
  EXPECT_THROW(PNMImageIO().load(u16, dir.path("m.pfm").c_str(), 1, 0, 0, -1, -1),
               gutil::IOException);
}

TEST(PNMTest, SampleWidthsAndConversions)
{
  TestDir dir;
  PNMImageIO io;

  // A maximum above 255 means two bytes per sample, high byte first, so the pixels are 0x0fff and
  // 1. The explicit length is needed because the data contains a zero byte, which would end a
  // plain literal.
  dir.write("w.pgm", "P5\n2 1\n4095\n"+std::string("\x0f\xff\x00\x01", 4));
  EXPECT_EQ("IO exception: A 16 bit image cannot be loaded as 8 bit image ("+dir.path("w.pgm")+
            ")", loadMessage(dir.path("w.pgm")));

  ImageU16 u16;
  io.load(u16, dir.path("w.pgm").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(4095, u16[0][0][0]);
  EXPECT_EQ(1, u16[0][0][1]);

  dir.write("n.pgm", "P5\n2 1\n1\n"+std::string("\x01\x00", 2));
  ImageFloat f;
  io.load(f, dir.path("n.pgm").c_str(), 1, 0, 0, -1, -1);
  // Values are not stretched by the maximum value: 1 out of 1 stays 1.
  EXPECT_EQ(1.0f, f[0][0][0]);
  io.load(u16, dir.path("n.pgm").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(0, u16[0][0][1]);

  // an integer file loaded into float with x = -1: the column left of it is 0
  io.load(f, dir.path("n.pgm").c_str(), 1, -1, 0, -1, -1);
  EXPECT_EQ(0.0f, f[0][0][0]);
  EXPECT_EQ(1.0f, f[0][0][1]);
}

TEST(PNMTest, ReducedAndRegionLoads)
{
  TestDir dir;
  PNMImageIO io;

  ImageU8 src=ramp<unsigned char>(5, 3, 1);
  io.save(src, dir.path("r.pgm").c_str());

  ImageU8 img;
  io.load(img, dir.path("r.pgm").c_str(), 2, 0, 0, -1, -1);
  // Sizes are rounded up, from 5x3 to 3x2. Blocks at the right and lower edge average just the
  // pixels that exist, and the corner block is pixel 14 alone.
  ASSERT_EQ(3, img.getWidth());
  ASSERT_EQ(2, img.getHeight());
  EXPECT_EQ((0+1+5+6)/4, img[0][0][0]);
  EXPECT_EQ((4+9)/2, img[0][0][2]);       // truncated
  EXPECT_EQ((10+11)/2, img[0][1][0]);
  EXPECT_EQ(14, img[0][1][2]);

  // ew and eh are the expected size. A factor of 0 acts like 1, a width of 0 gives an empty image
  // and not the full width, and regions may lie partly or wholly outside the file.
  struct Case { int ds; long x, y, w, h; long ew, eh; } cases[]=
  {
    {1, -1, 0, -1, -1, 5, 3},
    {1, 2, 1, 2, 2, 2, 2},
    {1, 4, 2, 3, 3, 3, 3},
    {0, 0, 0, 5, 3, 5, 3},
    {3, -1, -1, 4, 3, 4, 3},
    {1, 10, 0, 2, 2, 2, 2},
    {1, -5, 0, 3, 2, 3, 2},
    {2, 0, 0, 0, 2, 0, 2},
  };

  for (const Case &c : cases)
  {
    io.load(img, dir.path("r.pgm").c_str(), c.ds, c.x, c.y, c.w, c.h);
    ASSERT_EQ(c.ew, img.getWidth());
    ASSERT_EQ(c.eh, img.getHeight());

    const long D=std::max(c.ds, 1);

    for (long j=0; j<c.eh; j++)
      for (long i=0; i<c.ew; i++)
      {
        // Recomputes the pixel from its DxD block, counting only positions inside the 5x3 source.
        // For factor 3 and x=y=-1, result pixel (1,1) covers columns and rows 0 to 2: 54/9=6.
        // Blocks without any source pixel give 0.
        long s=0, n=0;

        for (long y=D*(c.y+j); y<D*(c.y+j)+D; y++)
          for (long x=D*(c.x+i); x<D*(c.x+i)+D; x++)
            if (x >= 0 && x < 5 && y >= 0 && y < 3) { s+=src[0][y][x]; n++; }

        EXPECT_EQ(n ? s/n : 0, img[0][j][i]) << c.ds << " " << c.x << " " << i << " " << j;
      }
  }

  // float blocks leave out invalid samples
  ImageFloat f(2, 2, 1);
  f[0][0][0]=inf; f[0][0][1]=1; f[0][1][0]=2; f[0][1][1]=6;
  io.save(f, dir.path("f.pfm").c_str());
  ImageFloat r;
  io.load(r, dir.path("f.pfm").c_str(), 2, 0, 0, -1, -1);
  // Three valid samples remain: (1+2+6)/3=3.
  EXPECT_EQ(3.0f, r[0][0][0]);

  f[0][0][1]=inf; f[0][1][0]=inf; f[0][1][1]=std::numeric_limits<float>::quiet_NaN();
  io.save(f, dir.path("f.pfm").c_str());
  io.load(r, dir.path("f.pfm").c_str(), 2, 0, 0, -1, -1);
  // f[0][0][0] is still infinite from above, so the block has no valid sample. NaN counts as
  // invalid too, and the result is infinity and not NaN.
  EXPECT_TRUE(std::isinf(r[0][0][0]));

  // 16-bit sums do not overflow for large factors
  ImageU16 big(200, 200, 1);

  for (long y=0; y<200; y++)
    for (long x=0; x<200; x++)
      big[0][y][x]=65535;

  io.save(big, dir.path("big.pgm").c_str());
  ImageU16 rb;
  // One block sums 40000 samples of 65535, that is 2621400000, which is more than a signed 32 bit
  // integer holds.
  io.load(rb, dir.path("big.pgm").c_str(), 200, 0, 0, -1, -1);
  EXPECT_EQ(65535, rb[0][0][0]);
}

TEST(PNMTest, DisparityConventions)
{
  TestDir dir;
  PNMImageIO io;

  ImageU16 d(3, 1, 1);
  d[0][0][0]=160;
  d[0][0][1]=65535;
  d[0][0][2]=0;

  // Both files apply to the run_left_0001 images. The subbit of 4 given here is the one in effect,
  // and the second file contributes origin.d.
  dir.write("run_param.txt", "subbit=4\n");
  dir.write("run_left_0001_param.txt", "origin.d=10\nsubbit=2\n");

  for (const char *n : {"run_left_0001_disp.pgm", "left.pgm", "run_left_0001_height.pgm"})
  {
    io.save(d, dir.path(n).c_str());
  }

  ImageFloat f;
  io.load(f, dir.path("run_left_0001_disp.pgm").c_str(), 1, 0, 0, -1, -1);
  // 160/2^4+10=20, and 0 becomes 0/16+10=10. With a subbit present, 65535 marks an invalid pixel
  // and turns into infinity.
  EXPECT_EQ(20.0f, f[0][0][0]);
  EXPECT_TRUE(std::isinf(f[0][0][1]));
  EXPECT_EQ(10.0f, f[0][0][2]);

  io.load(f, dir.path("left.pgm").c_str(), 1, 0, 0, -1, -1);
  // No parameters apply to this name, so even 65535 is an ordinary value.
  EXPECT_EQ(160.0f, f[0][0][0]);
  EXPECT_EQ(65535.0f, f[0][0][1]);

  // without subbit, 65535 stays valid and gets the offset
  dir.write("run_param.txt", "");
  dir.write("run_left_0001_param.txt", "origin.d=10\n");
  // The _height name leads to the same parameter file as the _disp name. run_param.txt had to be
  // emptied first, or its subbit would still count.
  io.load(f, dir.path("run_left_0001_height.pgm").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(170.0f, f[0][0][0]);
  EXPECT_EQ(65545.0f, f[0][0][1]);

  // subbit 0 only marks invalid values
  dir.write("run_left_0001_param.txt", "subbit=0\n");
  io.load(f, dir.path("run_left_0001_disp.pgm").c_str(), 1, 0, 0, -1, -1);
  // Dividing by 2^0 changes nothing and origin.d is gone, so 160 stays.
  EXPECT_EQ(160.0f, f[0][0][0]);
  EXPECT_TRUE(std::isinf(f[0][0][1]));

  dir.write("run_left_0001_param.txt", "subbit=x\n");
  EXPECT_THROW(io.load(f, dir.path("run_left_0001_disp.pgm").c_str(), 1, 0, 0, -1, -1),
               gutil::IOException);

  // 8-bit files keep their values whatever the name
  ImageU8 e(1, 1, 1);
  e[0][0][0]=200;
  dir.write("x_param.txt", "subbit=4\n");
  io.save(e, dir.path("x_disp.pgm").c_str());
  io.load(f, dir.path("x_disp.pgm").c_str(), 1, 0, 0, -1, -1);
  // With the subbit applied this would be 200/16=12.5.
  EXPECT_EQ(200.0f, f[0][0][0]);
}
