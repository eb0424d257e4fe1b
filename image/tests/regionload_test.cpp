#include <gimage/basicimageio.h>
#include <gimage/regionload.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace gimage;

namespace
{

const long W0=8, H0=6;

/* Sample of source pixel (c, r). */
long sample(long c, long r)
{
  return 10*r+c;
}

/* Row reader of the W0 x H0 source that fails at row failAt. */
struct Source
{
  long failAt=H0;

  void operator()(long r, long c0, long nc, long *out) const
  {
    if (r >= failAt)
    {
      throw gutil::IOException("no more data");
    }

    for (long i=0; i<nc; i++)
    {
      out[i]=sample(c0+i, r);
    }
  }
};

/* The mean (rounded down) of the block of target pixel (i, k), -1 when the
   block lies outside the source. */
long expected(int ds, long x, long y, long i, long k)
{
  long sum=0, n=0;

  for (long r=ds*(y+k); r<ds*(y+k+1); r++)
    for (long c=ds*(x+i); c<ds*(x+i+1); c++)
      if (r >= 0 && r < H0 && c >= 0 && c < W0)
      {
        sum+=sample(c, r);
        n++;
      }

  return n > 0 ? sum/n : -1;
}

/* A target of w x h pixels over memory filled with 77, which it keeps. */
struct DirtyTarget
{
  std::vector<unsigned char> memory;
  ImageU8 image;

  DirtyTarget(long w, long h) : memory(static_cast<size_t>(w*h), 77)
  {
    image.wrap(memory.data(), w, h, 1);
  }
};

}

TEST(RegionLoad, PixelsOutsideTheSourceAreClearedTheOthersWritten)
{
  const struct { int ds; long x, y, w, h; } cases[]=
  {
    {1, 0, 0, W0, H0},    // the whole source
    {1, -2, -1, 12, 9},   // beyond every border
    {2, 0, 0, 4, 3},      // reduced
    {3, -1, 0, 5, 4},     // blocks cut at the right and the bottom
    {2, 1, 1, 2, 1},      // inside
    {2, 5, 0, 3, 2},      // beside the source
    {1, 0, 7, 4, 2},      // below the source
  };

  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.ds)+" "+std::to_string(c.x)+" "+std::to_string(c.y));
    DirtyTarget t(c.w, c.h);
    loadRegion<unsigned char, long>(t.image, W0, H0, 1, c.ds, c.x, c.y, c.w, c.h,
                                    BlockMean::Truncate, Source(), "test");

    for (long k=0; k<c.h; k++)
      for (long i=0; i<c.w; i++)
      {
        const long e=expected(c.ds, c.x, c.y, i, k);
        EXPECT_EQ(e < 0 ? 0 : e, t.image[0][k][i]) << i << " " << k;
      }
  }
}

TEST(RegionLoad, BlocksWithoutValidSamplesAreInvalid)
{
  std::vector<float> memory(4*3, 5.0f);
  ImageFloat image;
  image.wrap(memory.data(), 4, 3, 1);

  // Source row 1 is NaN, so is the first column of row 0.
  auto row=[](long r, long c0, long nc, float *out)
  {
    for (long i=0; i<nc; i++)
    {
      out[i]=(r == 1 || (r == 0 && c0+i == 0)) ? std::numeric_limits<float>::quiet_NaN() : 1.0f;
    }
  };

  loadRegion<float, float>(image, 4, 2, 1, 1, 0, 0, 4, 3, BlockMean::Truncate, row, "test");
  EXPECT_TRUE(std::isinf(image[0][0][0]));
  EXPECT_EQ(1.0f, image[0][0][1]);
  EXPECT_TRUE(std::isinf(image[0][1][2]));
  EXPECT_TRUE(std::isinf(image[0][2][3]));    // below the source
}

TEST(RegionLoad, AFailedLoadClearsNothingTheDataWouldHaveFilled)
{
  // The fault: the whole target was cleared before the first row was read,
  // so a small file that declares a large image committed all its memory.
  Source failing;
  failing.failAt=2;

  DirtyTarget whole(W0, H0);
  EXPECT_THROW((loadRegion<unsigned char, long>(whole.image, W0, H0, 1, 1, 0, 0, -1, -1,
                                                BlockMean::Truncate, failing, "test")),
               gutil::IOException);
  EXPECT_EQ(sample(7, 1), whole.image[0][1][7]);
  for (long k=2; k<H0; k++)
    for (long i=0; i<W0; i++)
      EXPECT_EQ(77, whole.image[0][k][i]) << i << " " << k;

  // Reduced by 2 with a margin of one column: the margin is cleared, the
  // first target row written, the rows after it untouched.
  DirtyTarget reduced(5, 3);
  EXPECT_THROW((loadRegion<unsigned char, long>(reduced.image, W0, H0, 1, 2, -1, 0, 5, 3,
                                                BlockMean::Truncate, failing, "test")),
               gutil::IOException);
  EXPECT_EQ(0, reduced.image[0][0][0]);
  EXPECT_EQ(expected(2, -1, 0, 1, 0), reduced.image[0][0][1]);
  for (long k=1; k<3; k++)
  {
    EXPECT_EQ(0, reduced.image[0][k][0]);
    for (long i=1; i<5; i++)
      EXPECT_EQ(77, reduced.image[0][k][i]) << i << " " << k;
  }
}
