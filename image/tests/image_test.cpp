/*
 * These tests pin down how an image stores its pixels, who owns its memory, and how grey
 * conversion and downscaling compute their results. Pixels are addressed as plane, row, column,
 * and most inputs are ramps from one helper, so an expected value can be worked out from its
 * position. Downscaling is checked first on small hand-computed blocks, then against a slow direct
 * mean over many sizes and factors. Each test builds its own images, so the tests can run in any
 * order.
 */
#include <gimage/image.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using gimage::Image;

namespace
{

// Writes a ramp that runs along x first, then y, then d, so a pixel holds
// start+(d*height+y)*width+x, converted to T. A wrong stride or swapped index therefore shows up
// as a wrong value.
template<class T> void fill(Image<T> &img, int start=0)
{
  int v=start;

  for (int d=0; d<img.getDepth(); d++)
    for (long y=0; y<img.getHeight(); y++)
      for (long x=0; x<img.getWidth(); x++)
        img[d][y][x]=static_cast<T>(v++);
}

}

TEST(ImageTest, DefaultAndEmptySizes)
{
  Image<unsigned char> a;
  EXPECT_EQ(1, a.getDepth());
  EXPECT_EQ(0, a.getWidth());
  EXPECT_EQ(0, a.getHeight());

  // The width of 5 must survive although there are no pixels, and clearing such an image must be
  // harmless.
  a.setSize(5, 0, 1);
  EXPECT_EQ(5, a.getWidth());
  EXPECT_EQ(0, a.getHeight());
  EXPECT_EQ(1, a.getDepth());
  a.clear();

  Image<float> b(3, 2, 2);
  // A depth of zero is kept as given, unlike the default image, which reports one plane.
  b.setSize(0, 0, 0);
  EXPECT_EQ(0, b.getDepth());
}

TEST(ImageTest, PlanarLayoutIsOneBlock)
{
  Image<unsigned short> img(4, 3, 3);
  fill(img);

  const unsigned short *first=img[0][0];

  for (int d=0; d<3; d++)
    for (long y=0; y<3; y++)
      for (long x=0; x<4; x++)
        EXPECT_EQ(&img[d][y][x], first+(d*3+y)*4+x);

  // Plane 2 skips 24 values, row 1 skips 4 and column 3 adds 3, giving 31.
  EXPECT_EQ(2*12+1*4+3, img[2][1][3]);
}

TEST(ImageTest, SameSizeKeepsMemoryAndValues)
{
  Image<unsigned char> img(3, 2, 1);
  fill(img, 7);
  const unsigned char *p=img[0][0];

  // An unchanged size must neither reallocate nor reset pixels: the ramp 7 to 12 stays in place.
  img.setSize(3, 2, 1);
  EXPECT_EQ(p, img[0][0]);
  EXPECT_EQ(7, img[0][0][0]);
  EXPECT_EQ(12, img[0][1][2]);
}

TEST(ImageTest, ClearWritesInvalidValue)
{
  Image<float> f(3, 2, 2);
  f.clear();

  for (int d=0; d<2; d++)
    for (long y=0; y<2; y++)
      for (long x=0; x<3; x++)
        EXPECT_TRUE(std::isinf(f[d][y][x]) && f[d][y][x] > 0);

  Image<unsigned int> u(2, 2, 1);
  // Nonzero contents first, so that the zero read below can only come from clearing.
  fill(u, 5);
  u.clear();
  EXPECT_EQ(0u, u[0][1][1]);

  EXPECT_FALSE(gimage::PixelTraits<float>::isValid(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(gimage::PixelTraits<float>::isValid(-std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(gimage::PixelTraits<float>::isValid(std::numeric_limits<float>::max()));
}

TEST(ImageTest, WrapperKeepsSizeAndCopiesOwnMemory)
{
  std::vector<unsigned char> mem(6);

  for (size_t i=0; i<mem.size(); i++) mem[i]=static_cast<unsigned char>(i+1);

  Image<unsigned char> w;
  w.wrap(mem.data(), 3, 2, 1);
  EXPECT_EQ(mem.data(), w[0][0]);
  EXPECT_EQ(5, w[0][1][1]);

  // Asking a wrapper for the size it already has is allowed; only a real change throws.
  w.setSize(3, 2, 1);

  try
  {
    w.setSize(4, 2, 1);
    FAIL() << "resizing a wrapper must throw";
  }
  catch (const std::runtime_error &ex)
  {
    EXPECT_STREQ("Cannot change size, because image is used as a wrapper", ex.what());
  }

  EXPECT_EQ(3, w.getWidth());
  EXPECT_EQ(mem.data(), w[0][0]);
  EXPECT_EQ(6, w[0][1][2]);

  Image<unsigned char> copy(w);
  EXPECT_NE(mem.data(), copy[0][0]);
  EXPECT_EQ(6, copy[0][1][2]);
  // This would throw if the copy were still a wrapper, so it proves that the copy owns its memory.
  copy.setSize(10, 10, 1);

  // assignment of the same size writes the wrapped memory
  Image<unsigned char> src(3, 2, 1);
  fill(src, 20);
  w=src;
  // The ramp starts at 20, so its sixth value, 25, must arrive in the vector itself.
  EXPECT_EQ(25, mem[5]);

  Image<unsigned char> other(2, 2, 1);
  EXPECT_THROW(w=other, std::runtime_error);

  w.clear();
  EXPECT_EQ(0, mem[0]);
}

TEST(ImageTest, FailedAllocationKeepsImage)
{
  Image<unsigned char> img(2, 2, 1);
  fill(img, 1);

  // Three times this value exceeds the range of long, so the size computation has to detect
  // overflow rather than allocate a wrapped, too small block.
  const long big=std::numeric_limits<long>::max()/2;
  EXPECT_THROW(img.setSize(big, 3, 1), std::bad_alloc);
  EXPECT_THROW(img.setSize(-1, 3, 1), std::bad_alloc);

  EXPECT_EQ(2, img.getWidth());
  EXPECT_EQ(2, img.getHeight());
  EXPECT_EQ(4, img[0][1][1]);
}

TEST(ImageTest, ConvertToGrey)
{
  // The expected greys agree with weights of 0.299, 0.587 and 0.114, rounded to nearest: 100, 150,
  // 200 gives 140.75, hence 141.
  struct Case { int r, g, b, grey8; } cases[]=
  {
    {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 29}, {100, 150, 200, 141},
    {255, 255, 255, 255}, {0, 0, 0, 0}
  };

  const int n=sizeof(cases)/sizeof(cases[0]);

  Image<unsigned char> c8(n, 1, 3);
  Image<unsigned short> c16(n, 1, 3);

  for (int i=0; i<n; i++)
  {
    c8[0][0][i]=static_cast<unsigned char>(cases[i].r);
    c8[1][0][i]=static_cast<unsigned char>(cases[i].g);
    c8[2][0][i]=static_cast<unsigned char>(cases[i].b);
    // Multiplying by 257 maps 0..255 exactly onto 0..65535, so white stays full scale.
    c16[0][0][i]=static_cast<unsigned short>(cases[i].r*257);
    c16[1][0][i]=static_cast<unsigned short>(cases[i].g*257);
    c16[2][0][i]=static_cast<unsigned short>(cases[i].b*257);
  }

  Image<unsigned char> g8;
  Image<unsigned short> g16;
  gimage::convertToGrey(g8, c8);
  gimage::convertToGrey(g16, c16);

  ASSERT_EQ(1, g8.getDepth());
  ASSERT_EQ(n, g8.getWidth());

  for (int i=0; i<n; i++)
  {
    EXPECT_EQ(cases[i].grey8, g8[0][0][i]) << i;
  }

  EXPECT_EQ(65535, g16[0][0][4]);
  EXPECT_EQ(0, g16[0][0][5]);

  // in place
  gimage::convertToGrey(c8, c8);
  // Source and target are the same object here, so all three planes must be read before the image
  // shrinks to one.
  EXPECT_EQ(1, c8.getDepth());
  EXPECT_EQ(141, c8[0][0][3]);
}

TEST(ImageTest, ConvertToGreyRejectsFewerThanThreePlanes)
{
  for (int depth : {1, 2})
  {
    SCOPED_TRACE(depth);
    Image<unsigned char> c8(4, 3, depth);
    Image<unsigned short> c16(4, 3, depth);
    c8.clear();
    c16.clear();

    // The target differs in size from the source, so a resize before the depth check would be
    // noticed.
    Image<unsigned char> g8(2, 2, 1);
    Image<unsigned short> g16(2, 2, 1);
    EXPECT_THROW(gimage::convertToGrey(g8, c8), gutil::InvalidArgumentException);
    EXPECT_THROW(gimage::convertToGrey(g16, c16), gutil::InvalidArgumentException);
    EXPECT_EQ(2, g8.getWidth());  // target untouched
    EXPECT_EQ(2, g16.getWidth());
  }
}

TEST(ImageTest, DownscaleRoundsBlockMeans)
{
  Image<unsigned char> src(5, 3, 1);
  fill(src);

  Image<unsigned char> r=gimage::downscaleImage(src, 2);
  ASSERT_EQ(3, r.getWidth());
  ASSERT_EQ(2, r.getHeight());

  // blocks of 2x2, 1x2 at the right, 2x1 at the bottom, 1x1 in the corner
  EXPECT_EQ((0+1+5+6+2)/4, r[0][0][0]);
  // Only 4 and 9 lie in this block; their mean 6.5 rounds up to 7.
  EXPECT_EQ((4+9+1)/2, r[0][0][2]);
  EXPECT_EQ((10+11+1)/2, r[0][1][0]);
  EXPECT_EQ(14, r[0][1][2]);

  Image<unsigned short> b(2, 2, 1);
  b[0][0][0]=1; b[0][0][1]=1; b[0][1][0]=2; b[0][1][1]=2;
  // The sum 6 over four pixels is 1.5 and rounds up to 2; with one 2 replaced by 1, the mean 1.25
  // gives 1.
  EXPECT_EQ(2, gimage::downscaleImage(b, 2)[0][0][0]);
  b[0][1][0]=1;
  EXPECT_EQ(1, gimage::downscaleImage(b, 2)[0][0][0]);
}

// Every block mean of the reduction of src by f against a direct sum.
template<class T> void expectDirectMeans(const Image<T> &src, int f)
{
  const long w=src.getWidth(), h=src.getHeight();
  Image<T> r;
  gimage::downscaleImage(r, src, f);
  // Sizes round up so that partial blocks at the border count. A failure here leaves only this
  // helper, and the caller continues with its next case.
  ASSERT_EQ((w+f-1)/f, r.getWidth());
  ASSERT_EQ((h+f-1)/f, r.getHeight());
  ASSERT_EQ(src.getDepth(), r.getDepth());

  for (int d=0; d<src.getDepth(); d++)
    for (long Y=0; Y<r.getHeight(); Y++)
      for (long X=0; X<r.getWidth(); X++)
      {
        long s=0, m=0;

        for (long y=Y*f; y<std::min<long>((Y+1)*f, h); y++)
          for (long x=X*f; x<std::min<long>((X+1)*f, w); x++, m++)
            s+=src[d][y][x];

        // m counts the pixels really inside the image, so border blocks divide by their own size;
        // adding m/2 rounds halves up.
        ASSERT_EQ((s+m/2)/m, r[d][Y][X]) << w << "x" << h << " by " << f << " at " << X << " " << Y;
      }
}

TEST(ImageTest, DownscaleFactorsAgreeWithDirectMean)
{
  Image<unsigned short> src(23, 17, 2);

  for (int d=0; d<2; d++)
    for (long y=0; y<17; y++)
      for (long x=0; x<23; x++)
        src[d][y][x]=static_cast<unsigned short>((x*7919+y*104729+d*13)%65536);

  // None of these factors divides 23 or 17, so each run has partial blocks at the right and
  // bottom.
  for (int f=2; f<=9; f++)
  {
    expectDirectMeans(src, f);
  }

  // Reductions by 2 of 8-bit images of even and odd sizes, with the
  // largest values, whose sums do not fit the pixel type.
  for (long w : {1l, 2l, 7l, 40l, 41l})
    for (long h : {1l, 2l, 5l, 6l})
    {
      Image<unsigned char> grey(w, h, 3);
      // Seeding from the size makes the pixels repeatable, and unsigned arithmetic makes the
      // wraparound well defined.
      unsigned int state=static_cast<unsigned int>(w*131+h);

      for (int d=0; d<3; d++)
        for (long y=0; y<h; y++)
          for (long x=0; x<w; x++)
          {
            state=state*1103515245u+12345u;
            // In the constant plane a full block sums to 1020, and (1020+2)/4 must return exactly
            // 255.
            grey[d][y][x]=static_cast<unsigned char>(d == 2 ? 255 : (state>>16)&255);
          }

      expectDirectMeans(grey, 2);
    }
}

TEST(ImageTest, DownscaleCopiesForSmallFactorsAndEmptyImages)
{
  Image<unsigned char> src(3, 2, 3);
  fill(src);

  // Factors below 2 yield a full copy in separate memory.
  for (int f : {1, 0, -3})
  {
    Image<unsigned char> r=gimage::downscaleImage(src, f);
    ASSERT_EQ(3, r.getWidth());
    ASSERT_EQ(3, r.getDepth());
    EXPECT_NE(src[0][0], r[0][0]);
    EXPECT_EQ(src[2][1][2], r[2][1][2]);
  }

  Image<unsigned char> empty(5, 0, 3);
  Image<unsigned char> r=gimage::downscaleImage(empty, 2);
  // The width still shrinks from 5 to 3 while the height stays 0.
  EXPECT_EQ(3, r.getWidth());
  EXPECT_EQ(0, r.getHeight());
  EXPECT_EQ(3, r.getDepth());
}
