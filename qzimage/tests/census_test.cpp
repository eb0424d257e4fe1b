/*
 * Checks the census transform, which gives each pixel a 32-bit code with one bit per neighbour
 * that is darker. referenceCensus() computes the codes directly from the offsets table, and the
 * other implementations (scalar, AVX2, padded, threaded, paired, 8-bit and GPU) are compared with
 * it or with one another. Random images come from fixed seeds, often with few distinct values,
 * because ties show whether the comparison is strict. Tests that need AVX2 or a GPU skip
 * themselves without it. Those that change the global thread limit set it back to 0 at the end.
 */
#include <qzimage/census/census.h>
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#ifdef QZ_WITH_CUDA
#include <cuda_runtime_api.h>
#endif

namespace
{

// Neighbour offsets in the order of the bits 31 down to 0, written out.
const int offsets[32][2] = {
  {0, -3},
  {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2},
  {-3, -1}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {3, -1},
  {-3, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {3, 0},
  {-3, 1}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
  {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2},
  {0, 3}};

// The reverse of the table: offset (0, -3) is entry 0 and gives bit 31, (1, 0) is entry 16 and
// gives bit 15. Returns 0 for the pixel itself and for offsets outside the neighbourhood, so
// callers may pass any distance.
unsigned int bitFor(int dx, int dy)
{
  for (int k = 0; k < 32; k++)
  {
    if (offsets[k][0] == dx && offsets[k][1] == dy)
    {
      return 1u << (31 - k);
    }
  }
  return 0;
}

// Values run from 0 to range - 1. A range of 3 or 4 makes many neighbours equal, the full range
// hardly any.
gimage::Image<unsigned short> randomImage(long w, long h, unsigned int seed, int range = 65536)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, range - 1);
  gimage::Image<unsigned short> image(w, h, 1);
  for (long i = 0; i < w * h; i++)
  {
    (&image[0][0][0])[i] = static_cast<unsigned short>(value(random));
  }
  return image;
}

// Keeps the low 8 bits, so the values survive only if they are below 256; callers create their
// images with such a range.
gimage::Image<unsigned char> narrow(const gimage::Image<unsigned short>& image)
{
  gimage::Image<unsigned char> n(image.getWidth(), image.getHeight(), 1);
  for (long i = 0; i < image.getWidth() * image.getHeight(); i++)
  {
    (&n[0][0][0])[i] = static_cast<unsigned char>((&image[0][0][0])[i]);
  }
  return n;
}

// Plain definition: one bit per neighbour inside the image that is darker.
gimage::Image<unsigned int> referenceCensus(const gimage::Image<unsigned short>& image)
{
  gimage::Image<unsigned int> census(image.getWidth(), image.getHeight(), 1);
  for (long y = 0; y < image.getHeight(); y++)
  {
    for (long x = 0; x < image.getWidth(); x++)
    {
      unsigned int code = 0;
      for (int k = 0; k < 32; k++)
      {
        const long u = x + offsets[k][0];
        const long v = y + offsets[k][1];
        // The bounds come first, as they protect the pixel access. Equal neighbours and those
        // outside the image both leave their bit 0.
        if (u >= 0 && v >= 0 && u < image.getWidth() && v < image.getHeight() && image[0][v][u] < image[0][y][x])
        {
          code |= 1u << (31 - k);
        }
      }
      census[0][y][x] = code;
    }
  }
  return census;
}

// An ASSERT leaves only this function and not the calling test, so a thread limit is still reset
// after a mismatch. The sizes are checked first because the loops index both images by the size of
// a.
void expectEqualImages(const gimage::Image<unsigned int>& a, const gimage::Image<unsigned int>& b, const char* what)
{
  ASSERT_EQ(a.getWidth(), b.getWidth()) << what;
  ASSERT_EQ(a.getHeight(), b.getHeight()) << what;
  for (long y = 0; y < a.getHeight(); y++)
  {
    for (long x = 0; x < a.getWidth(); x++)
    {
      ASSERT_EQ(a[0][y][x], b[0][y][x]) << what << " at " << x << ", " << y;
    }
  }
}

TEST(Census, ConstantImageGivesZero)
{
  gimage::Image<unsigned short> image(20, 9, 1);
  // 180 is 20 x 9. With equal values everywhere, a comparison that is not strict would set bits.
  std::fill(&image[0][0][0], &image[0][0][0] + 180, 1234);
  gimage::Image<unsigned int> census;
  qzimage::censusTransform(census, image);
  for (long i = 0; i < 180; i++)
  {
    ASSERT_EQ(0u, (&census[0][0][0])[i]);
  }
}

TEST(Census, SingleDarkerAndBrighterPixel)
{
  // The changed pixel is at least 3 away from every border, so all 32 of its neighbours exist.
  const long w = 24, h = 13, cx = 11, cy = 6;
  gimage::Image<unsigned short> image(w, h, 1);
  gimage::Image<unsigned int> census;
  for (int brighter = 0; brighter <= 1; brighter++)
  {
    std::fill(&image[0][0][0], &image[0][0][0] + w * h, 500);
    image[0][cy][cx] = brighter ? 900 : 100;
    qzimage::censusTransform(census, image);
    for (long y = 0; y < h; y++)
    {
      for (long x = 0; x < w; x++)
      {
        unsigned int expected = 0;
        if (x == cx && y == cy)
        {
          // A brighter centre sees 32 darker neighbours, which sets every bit; a darker one sees
          // none.
          expected = brighter ? 0xffffffffu : 0u;
        }
        else if (!brighter)
        {
          // Seen from (x, y), the dark pixel lies at (cx - x, cy - y). For (10, 6) that is (1, 0),
          // hence bit 15. Pixels too far away get 0 from bitFor().
          expected = bitFor(static_cast<int>(cx - x), static_cast<int>(cy - y));
        }
        ASSERT_EQ(expected, census[0][y][x]) << x << ", " << y;
      }
    }
  }
}

TEST(Census, CornersHaveOnlyInwardBits)
{
  gimage::Image<unsigned short> image(9, 8, 1);
  std::fill(&image[0][0][0], &image[0][0][0] + 72, 10);
  // Two opposite corners are brighter than all the rest, so each gets a bit for every neighbour
  // that exists.
  image[0][0][0] = 20;
  image[0][7][8] = 20;
  gimage::Image<unsigned int> census;
  qzimage::censusTransform(census, image);
  // To the right and below, 11 neighbours are inside: three in the same row (bits 15 to 13), four
  // in the next (9 to 6), three in the one after (3 to 1) and one in the last (0).
  EXPECT_EQ((1u << 15) | (1u << 14) | (1u << 13) | (1u << 9) | (1u << 8) | (1u << 7) | (1u << 6) | (1u << 3) |
              (1u << 2) | (1u << 1) | 1u,
            census[0][0][0]);
  // The mirrored case, with the 11 neighbours above and to the left.
  EXPECT_EQ((1u << 31) | (1u << 30) | (1u << 29) | (1u << 28) | (1u << 25) | (1u << 24) | (1u << 23) | (1u << 22) |
              (1u << 18) | (1u << 17) | (1u << 16),
            census[0][7][8]);
}

// Small and odd sizes exercise the border path alone and the remainder
// columns of the vector rows.
TEST(Census, MatchesPlainDefinitionForManySizes)
{
  gimage::Image<unsigned int> census;
  unsigned int seed = 1;
  // A pixel with all its neighbours needs 3 columns on each side, so w - 6 columns are inside. Up
  // to width 6 there are none, 22 gives exactly 16, and 21 and 23 give one less and one more.
  for (long w : {1L, 2L, 3L, 5L, 6L, 7L, 8L, 21L, 22L, 23L, 38L, 40L})
  {
    for (long h : {1L, 2L, 4L, 6L, 7L, 11L})
    {
      // The seed grows with each size, so few and many distinct values alternate.
      const gimage::Image<unsigned short> image = randomImage(w, h, seed, seed % 2 ? 4 : 65536);
      seed++;
      // The same output image is used for all sizes, so the transform has to resize it.
      qzimage::censusTransform(census, image);
      expectEqualImages(referenceCensus(image), census, "size");
    }
  }
}

// 16-bit rows 16 pixels per step, 8-bit rows 32.
TEST(Census, VectorRowsEqualScalarRows)
{
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  // Generic, so that the same checks call the 8-bit and the 16-bit overloads.
  const auto compareRows = [](const auto& image, const char* what) {
    const long w = image.getWidth();
    const long h = image.getHeight();
    // Both buffers start with 7 everywhere. As they are compared whole, a column written by only
    // one of the two functions shows up too.
    std::vector<unsigned int> a(w * h, 7), b(w * h, 7);
    // Only rows with 3 rows above and below them are allowed here; for a height of 9 these are 3,
    // 4 and 5.
    for (long y = 3; y <= h - 4; y++)
    {
      qzimage::censusInsideRowScalar(a.data(), &image[0][0][0], w, y);
      qzimage::censusInsideRowAvx2(b.data(), &image[0][0][0], w, y);
    }
    ASSERT_EQ(a, b) << what << ", width " << w;
  };
  for (int range : {3, 65536})
  {
    // Less the 6 border columns, 22 and 54 are whole multiples of 16, while 7 and 18 do not fill a
    // single step.
    for (long w : {7L, 18L, 19L, 22L, 23L, 35L, 54L, 100L})
    {
      compareRows(randomImage(w, 9, static_cast<unsigned int>(w * range), range),
                  range == 3 ? "16 bits, range 3" : "16 bits");
    }
  }
  for (int range : {3, 256})
  {
    // With 32 pixels per step the critical widths are 38 and 70, which leave 32 and 64 inside
    // columns, and those next to them.
    for (long w : {7L, 37L, 38L, 39L, 54L, 69L, 70L, 100L})
    {
      compareRows(narrow(randomImage(w, 9, static_cast<unsigned int>(w * range + 1), range)),
                  range == 3 ? "8 bits, range 3" : "8 bits");
    }
  }
}

// Sixteen codes from a copy of their neighbourhood, at the image's edges
// and partly or wholly outside it: only the columns inside are written.
TEST(Census, PaddedCodesFollowTheDefinitionAtTheEdges)
{
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  for (long w : {16L, 17L, 40L})
  {
    const long h = 9;
    const gimage::Image<unsigned short> image = randomImage(w, h, static_cast<unsigned int>(w), w == 17 ? 3 : 65536);
    const gimage::Image<unsigned int> reference = referenceCensus(image);
    for (long y = 0; y < h; y++)
    {
      // -20 and w + 2 put all 16 columns outside the image, so nothing may be written. -5 covers
      // columns -5 to 10, of which 0 to 10 are written, and w - 9 is cut off at the right.
      for (long x0 : {-20L, -5L, 0L, 3L, w - 16, w - 9, w + 2})
      {
        std::vector<unsigned int> codes(w * h, 7);
        qzimage::censusPaddedCodesAvx2(codes.data(), &image[0][0][0], w, h, y, x0);
        for (long x = 0; x < w; x++)
        {
          // Columns outside the 16 must keep the 7 they were filled with.
          const bool written = x >= x0 && x < x0 + 16;
          ASSERT_EQ(written ? reference[0][y][x] : 7u, codes[y * w + x])
            << "width " << w << " row " << y << " from " << x0 << " column " << x;
        }
      }
    }
  }
}


// 8-bit images are transformed without a 16-bit copy, 32 pixels per vector
// step: the codes are those of the same values in 16 bits.
TEST(Census, EightBitImagesGiveTheCodesOfTheirValues)
{
  unsigned int seed = 40;
  for (int threads : {1, 4})
  {
    gutil::Thread::setMaxThreads(threads);
    for (long w : {1L, 7L, 16L, 37L, 38L, 39L, 70L, 131L})
    {
      for (long h : {1L, 6L, 7L, 12L})
      {
        // The 16-bit image stays available for the reference, which has no 8-bit version.
        const gimage::Image<unsigned short> wide = randomImage(w, h, seed, seed % 2 ? 3 : 256);
        const gimage::Image<unsigned short> wide2 = randomImage(w, h, seed + 1000, 256);
        seed++;
        gimage::Image<unsigned int> one, a, b;
        qzimage::censusTransform(one, narrow(wide));
        expectEqualImages(referenceCensus(wide), one, "one image");
        // The form for two images must give each its own codes; different seeds make a mix-up
        // visible.
        qzimage::censusTransform(a, narrow(wide), b, narrow(wide2));
        expectEqualImages(referenceCensus(wide), a, "first of two");
        expectEqualImages(referenceCensus(wide2), b, "second of two");
      }
    }
  }
  gutil::Thread::setMaxThreads(0);
}

// Small images take one worker; the large one (over half a million pixels)
// takes several.
TEST(Census, ResultDoesNotDependOnThreadCount)
{
  // 12707 and 560000 pixels.
  for (const auto& size : {std::make_pair(131L, 97L), std::make_pair(800L, 700L)})
  {
    const gimage::Image<unsigned short> image = randomImage(size.first, size.second, 11);
    const gimage::Image<unsigned short> image8 = randomImage(size.first, size.second, 12, 256);
    gimage::Image<unsigned int> one, many, one8, many8;
    gutil::Thread::setMaxThreads(1);
    qzimage::censusTransform(one, image);
    qzimage::censusTransform(one8, narrow(image8));
    gutil::Thread::setMaxThreads(0);
    qzimage::censusTransform(many, image);
    qzimage::censusTransform(many8, narrow(image8));
    expectEqualImages(one, many, "threads");
    // The reference is checked as well, since an error shared by both thread counts would pass the
    // comparison above.
    expectEqualImages(referenceCensus(image), many, "reference");
    expectEqualImages(one8, many8, "threads, 8 bits");
    expectEqualImages(referenceCensus(image8), many8, "reference, 8 bits");
  }
}

TEST(Census, PairEqualsEachImageOnItsOwn)
{
  // Sizes with and without inside rows, and an empty image.
  const gimage::Image<unsigned short> images[] = {randomImage(131, 97, 12), randomImage(5, 9, 13),
                                                 randomImage(40, 6, 14), gimage::Image<unsigned short>()};
  for (int threads : {1, 4})
  {
    gutil::Thread::setMaxThreads(threads);
    for (const auto& a : images)
    {
      for (const auto& b : images)
      {
        gimage::Image<unsigned int> ca, cb;
        qzimage::censusTransform(ca, a, cb, b);
        expectEqualImages(referenceCensus(a), ca, "first");
        expectEqualImages(referenceCensus(b), cb, "second");
      }
    }
  }
  gutil::Thread::setMaxThreads(0);
}

TEST(Census, WrapperOfAnotherSizeIsRefused)
{
  std::vector<unsigned int> memory(4);
  gimage::Image<unsigned int> census;
  // The image uses memory it does not own, room for 2 x 2 codes, and so cannot grow to the 3 x 3
  // that are needed. The transform has to throw instead of writing past the vector.
  census.wrap(memory.data(), 2, 2, 1);
  EXPECT_THROW(qzimage::censusTransform(census, randomImage(3, 3, 1)), std::runtime_error);
}

#ifdef QZ_WITH_CUDA
TEST(Census, GpuEqualsCpu)
{
  if (!qzimage::checkGPU())
  {
    GTEST_SKIP() << "no GPU";
  }
  for (long w : {5L, 64L, 131L})
  {
    const long h = 37;
    const gimage::Image<unsigned short> image = randomImage(w, h, 5);
    // Buffer sizes are in bytes: 2 per input pixel and 4 per code.
    qzimage::DeviceBuffer in(w * h * 2, "in"), out(w * h * 4, "out");
    cudaMemcpy(in.get(), &image[0][0][0], w * h * 2, cudaMemcpyHostToDevice);
    qzimage::censusTransformGPU(out.as<unsigned int>(), in.as<unsigned short>(), w, h, nullptr);
    gimage::Image<unsigned int> gpu(w, h, 1);
    cudaMemcpy(&gpu[0][0][0], out.get(), w * h * 4, cudaMemcpyDeviceToHost);
    // Errors are checked before the comparison, so that a failed copy is not reported as wrong
    // codes.
    qzimage::checkGPUError(__FILE__, __LINE__);
    expectEqualImages(referenceCensus(image), gpu, "gpu");
  }
}
#endif

}
