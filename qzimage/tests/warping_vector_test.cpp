// The vector rows of the table warping against the scalar code: smooth and
// random tables (cells at the last column and row, weights of 128) on
// sources of several widths, and sources between unreadable memory.
#include "functionwarping.h"

#include <qzimage/census/census.h>
#include <qzimage/warping/bufferedimagewarping.h>
#include <qzimage/warping/warptablerows.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{

// Source positions of every target pixel, to be set one by one and then
// looked up by a warping.
class Positions
{
  public:

    Positions(long sw, long sh, long tw, long th) :
      sourceWidth(sw), sourceHeight(sh), targetWidth(tw), targetHeight(th),
      xy(std::make_shared<std::vector<float>>(2 * tw * th))
    { }

    void set(long i, long k, float x, float y)
    {
      (*xy)[2 * (k * targetWidth + i)] = x;
      (*xy)[2 * (k * targetWidth + i) + 1] = y;
    }

    qztest::FunctionWarping warping() const
    {
      const long tw = targetWidth;
      const std::shared_ptr<const std::vector<float>> p = xy;
      return qztest::FunctionWarping(sourceWidth, sourceHeight, targetWidth, targetHeight,
                                     [tw, p](float& x, float& y, long i, long k) {
                                       x = (*p)[2 * (k * tw + i)];
                                       y = (*p)[2 * (k * tw + i) + 1];
                                     });
    }

  private:

    long sourceWidth;
    long sourceHeight;
    long targetWidth;
    long targetHeight;
    std::shared_ptr<std::vector<float>> xy;
};

// A slightly scaled and sheared cover of the whole source (neighbouring
// target pixels close together in one source row, as in a rectification),
// with one pixel in eight at a random position: anywhere, at a pixel centre
// (one weight of 128), in the last column, the last row or both.
Positions mixedPositions(long sw, long sh, long tw, long th, unsigned int seed)
{
  Positions positions(sw, sh, tw, th);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> kind(0, 39);
  std::uniform_real_distribution<float> u(-1.0f, sw + 1.0f);
  std::uniform_real_distribution<float> v(-1.0f, sh + 1.0f);
  std::uniform_int_distribution<long> column(0, sw - 1);
  std::uniform_int_distribution<long> line(0, sh - 1);
  for (long k = 0; k < th; k++)
  {
    for (long i = 0; i < tw; i++)
    {
      float x = (i + 0.3f) * (sw + 0.5f) / tw + 0.02f * k;
      float y = (k + 0.4f) * (sh + 0.5f) / th + 0.03f * i;
      switch (kind(random))
      {
        case 0:
          x = u(random);
          y = v(random);
          break;
        case 1:
          x = column(random) + 0.5f;
          y = line(random) + 0.5f;
          break;
        case 2:
          x = 1e9f;
          break;
        case 3:
          y = 1e9f;
          break;
        case 4:
          x = sw - 0.25f;
          y = 1e9f;
          break;
        default:
          break;
      }
      positions.set(i, k, x, y);
    }
  }
  return positions;
}

qztest::FunctionWarping mixedWarping(long sw, long sh, long tw, long th, unsigned int seed)
{
  return mixedPositions(sw, sh, tw, th, seed).warping();
}

// Positions everywhere in the source, half of them at random ones.
qztest::FunctionWarping randomWarping(long sw, long sh, long tw, long th, unsigned int seed)
{
  Positions positions = mixedPositions(sw, sh, tw, th, seed);
  std::mt19937 random(seed + 1);
  std::uniform_real_distribution<float> u(-1.0f, sw + 1.0f);
  std::uniform_real_distribution<float> v(-1.0f, sh + 1.0f);
  for (long k = 0; k < th; k++)
  {
    for (long i = 0; i < tw; i++)
    {
      if (random() % 2 == 0)
      {
        positions.set(i, k, u(random), v(random));
      }
    }
  }
  return positions.warping();
}

// The source shifted by shift + 0.25 columns and half a row: the upper-left
// pixels of the target pixels i, k are i + shift, k (clamped to the last
// column and row).
qztest::FunctionWarping shiftedWarping(long sw, long sh, long shift)
{
  return qztest::FunctionWarping(sw, sh, sw, sh, [shift](float& x, float& y, long i, long k) {
    x = i + shift + 0.75f;
    y = k + 1.0f;
  });
}

// Tables are built for the CPU, where the vector rows run.
std::unique_ptr<qzimage::BufferedImageWarping> cpuTable(const qzimage::ImageWarping& warping)
{
  setenv("QZ_WARPING_FORCE_CPU", "1", 1);
  std::unique_ptr<qzimage::BufferedImageWarping> table(new qzimage::BufferedImageWarping(warping));
  unsetenv("QZ_WARPING_FORCE_CPU");
  return table;
}

template <class T>
void fillRandom(T* p, long n, unsigned int seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, std::numeric_limits<T>::max());
  for (long i = 0; i < n; i++)
  {
    p[i] = static_cast<T>(value(random));
  }
}

// Warps source with the vector rows and with the scalar code; the results
// must be equal pixel for pixel.
template <class T>
void expectVectorEqualsScalar(const qzimage::BufferedImageWarping& table, const gimage::Image<T>& source)
{
  gimage::Image<T> vector;
  gimage::Image<T> scalar;
  qzimage::setWarpingVectorCodeAllowed(true);
  ASSERT_TRUE(qzimage::useWarpingVectorCode());
  table.warp(vector, source);
  qzimage::setWarpingVectorCodeAllowed(false);
  table.warp(scalar, source);
  qzimage::setWarpingVectorCodeAllowed(true);

  ASSERT_EQ(scalar.getDepth(), vector.getDepth());
  for (int d = 0; d < scalar.getDepth(); d++)
  {
    for (long k = 0; k < scalar.getHeight(); k++)
    {
      for (long i = 0; i < scalar.getWidth(); i++)
      {
        ASSERT_EQ(scalar[d][k][i], vector[d][k][i]) << "plane " << d << " pixel " << i << ", " << k;
      }
    }
  }
}

// Pixel memory right between two unreadable pages, for sources that start
// at the first readable byte or end at the last one.
class GuardedMemory
{
  public:

    explicit GuardedMemory(std::size_t bytes)
    {
      page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
      inner = (bytes + page - 1) / page * page;
      size = inner + 2 * page;
      base = static_cast<unsigned char*>(mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
      if (base == MAP_FAILED || mprotect(base + page, inner, PROT_READ | PROT_WRITE) != 0)
      {
        base = nullptr;
      }
    }

    ~GuardedMemory()
    {
      if (base != nullptr)
      {
        munmap(base, size);
      }
    }

    GuardedMemory(const GuardedMemory&) = delete;
    GuardedMemory& operator=(const GuardedMemory&) = delete;

    bool valid() const { return base != nullptr; }
    unsigned char* first() const { return base + page; }
    unsigned char* endingAt(std::size_t bytes) const { return base + page + inner - bytes; }

  private:

    std::size_t page = 0;
    std::size_t inner = 0;
    std::size_t size = 0;
    unsigned char* base = nullptr;
};

class WarpingVectorCode : public ::testing::Test
{
  protected:

    void SetUp() override
    {
      if (!qzimage::hasAvx2())
      {
        GTEST_SKIP() << "no AVX2";
      }
    }

    void TearDown() override { qzimage::setWarpingVectorCodeAllowed(true); }
};

template <class T>
void expectGuardedSourcesWarp(const qzimage::ImageWarping& warping, int depth)
{
  const long sw = warping.getSourceWidth();
  const long sh = warping.getSourceHeight();
  const auto table = cpuTable(warping);
  const std::size_t bytes = static_cast<std::size_t>(sw * sh * depth) * sizeof(T);
  GuardedMemory memory(bytes);
  ASSERT_TRUE(memory.valid());
  for (unsigned char* start : {memory.first(), memory.endingAt(bytes)})
  {
    T* pixels = reinterpret_cast<T*>(start);
    fillRandom(pixels, sw * sh * depth, static_cast<unsigned int>(sw));
    gimage::Image<T> source;
    source.wrap(pixels, sw, sh, depth);
    expectVectorEqualsScalar(*table, source);
  }
}

}

TEST_F(WarpingVectorCode, TablesEqualScalar)
{
  struct Case
  {
    long sw, sh, tw, th;
  };
  // Target widths below, at and past the 8 and 32 pixels of a step; source
  // widths down to 2; scales that put four neighbours 6 to 8 columns apart.
  const Case cases[] = {{2, 2, 9, 3},      {2, 5, 33, 4},       {3, 7, 8, 5},       {7, 3, 31, 2},
                        {9, 4, 17, 6},     {33, 9, 40, 7},      {64, 16, 67, 5},    {100, 30, 101, 9},
                        {1280, 12, 1280, 3}, {640, 20, 1283, 4}, {100, 9, 40, 5},    {70, 6, 32, 3}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.sw << " x " << c.sh << " -> " << c.tw << " x " << c.th);
    const unsigned int seed = static_cast<unsigned int>(c.tw * 7 + c.sw);
    for (const qztest::FunctionWarping& warping : {mixedWarping(c.sw, c.sh, c.tw, c.th, seed),
                                       randomWarping(c.sw, c.sh, c.tw, c.th, seed)})
    {
      const auto table = cpuTable(warping);
      for (int depth : {1, 3, 5})
      {
        gimage::Image<unsigned char> bytes(c.sw, c.sh, depth);
        fillRandom(&bytes[0][0][0], c.sw * c.sh * depth, static_cast<unsigned int>(depth));
        expectVectorEqualsScalar(*table, bytes);
        gimage::Image<unsigned short> words(c.sw, c.sh, depth);
        fillRandom(&words[0][0][0], c.sw * c.sh * depth, static_cast<unsigned int>(depth + 10));
        expectVectorEqualsScalar(*table, words);
      }
    }
  }
}

TEST_F(WarpingVectorCode, ExtremePixelsEqualScalar)
{
  // All 0 and all maximum pixels, where the offsets of the signed
  // multiply-adds would show an error of one level.
  const qztest::FunctionWarping warping = mixedWarping(19, 6, 45, 4, 3);
  const auto table = cpuTable(warping);
  for (int value : {0, 255})
  {
    gimage::Image<unsigned char> bytes(19, 6, 1);
    std::fill(&bytes[0][0][0], &bytes[0][0][0] + 19 * 6, static_cast<unsigned char>(value));
    expectVectorEqualsScalar(*table, bytes);
  }
  for (int value : {0, 65535})
  {
    gimage::Image<unsigned short> words(19, 6, 1);
    std::fill(&words[0][0][0], &words[0][0][0] + 19 * 6, static_cast<unsigned short>(value));
    expectVectorEqualsScalar(*table, words);
  }
}

TEST_F(WarpingVectorCode, ReadsNothingOutsideTheSource)
{
  // The source planes start right after or end right before an unreadable
  // page: a read outside them ends the test. Shifted sources put the first
  // pixel of every group of four at every column near the right edge.
  for (long sw : {2l, 5l, 16l, 37l, 64l})
  {
    for (long shift = 0; shift < 8; shift++)
    {
      SCOPED_TRACE(::testing::Message() << sw << " columns shifted by " << shift);
      for (int depth : {1, 3})
      {
        expectGuardedSourcesWarp<unsigned char>(shiftedWarping(sw, 4, shift), depth);
        expectGuardedSourcesWarp<unsigned short>(shiftedWarping(sw, 4, shift), depth);
      }
    }
    expectGuardedSourcesWarp<unsigned char>(randomWarping(sw, 7, 41, 6, 5), 1);
    expectGuardedSourcesWarp<unsigned short>(randomWarping(sw, 7, 41, 6, 5), 1);
  }
}
