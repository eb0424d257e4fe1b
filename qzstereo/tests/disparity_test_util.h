// Match results for the tests of the disparity post-processing.
#pragma once

#include <qzstereo/match/matchresult.h>

#include <gimage/image.h>
#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace disparitytest
{

const float inf = std::numeric_limits<float>::infinity();

// Result of w x h pixels whose disparity is f(x, y), with the given
// confidence and error.
inline gimage::Image<float> makeResult(long w, long h, const std::function<float(long, long)>& f,
                                       float confidence = 1.0f, float error = 0.5f)
{
  gimage::Image<float> result(w, h, 3);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      result[0][y][x] = f(x, y);
      result[1][y][x] = confidence;
      result[2][y][x] = error;
    }
  }
  return result;
}

inline gimage::Image<float> constantResult(long w, long h, float d, float confidence = 1.0f, float error = 0.5f)
{
  return makeResult(w, h, [d](long, long) { return d; }, confidence, error);
}

// Invalidates the rectangle x0 ... x1, y0 ... y1 (inclusive).
inline void invalidate(gimage::Image<float>& result, long x0, long y0, long x1, long y1)
{
  for (long y = y0; y <= y1; y++)
  {
    for (long x = x0; x <= x1; x++)
    {
      qzstereo::invalidateMatch(result, x, y);
    }
  }
}

inline bool isInvalid(const gimage::Image<float>& result, long x, long y)
{
  return result[0][y][x] == inf && result[1][y][x] == 0.0f && result[2][y][x] == 0.0f;
}

// Bitwise equality of all values.
inline void expectSameImage(const gimage::Image<float>& a, const gimage::Image<float>& b)
{
  ASSERT_EQ(a.getWidth(), b.getWidth());
  ASSERT_EQ(a.getHeight(), b.getHeight());
  ASSERT_EQ(a.getDepth(), b.getDepth());
  const long n = a.getWidth() * a.getHeight() * a.getDepth();
  EXPECT_EQ(0, n == 0 ? 0 : std::memcmp(a[0][0], b[0][0], static_cast<size_t>(n) * sizeof(float)));
}

// Piecewise constant disparities with noise, holes of various sizes and
// single invalid pixels; the intensity follows the pieces.
inline void randomScene(gimage::Image<float>& result, gimage::Image<unsigned char>& image, long w, long h,
                        unsigned int seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.7f, 0.7f);
  std::uniform_int_distribution<int> level(0, 4);
  std::uniform_int_distribution<int> grey(0, 9);

  const long block = 9;
  const long bw = (w + block - 1) / block;
  const long bh = (h + block - 1) / block;
  std::vector<int> levels(static_cast<size_t>(bw * bh));
  for (int& l : levels)
  {
    l = level(random);
  }

  result.setSize(w, h, 3);
  image.setSize(w, h, 1);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      const int l = levels[static_cast<size_t>((y / block) * bw + x / block)];
      result[0][y][x] = 8.0f * l + 5.0f + noise(random);
      result[1][y][x] = 0.5f + 0.1f * static_cast<float>(grey(random) % 5);
      result[2][y][x] = 0.25f;
      image[0][y][x] = static_cast<unsigned char>(40 * l + grey(random));
    }
  }

  std::uniform_int_distribution<long> px(0, w - 1), py(0, h - 1), side(1, 7);
  for (int k = 0; k < 12; k++)
  {
    const long x = px(random), y = py(random), s = side(random);
    invalidate(result, x, y, std::min(x + s, w - 1), std::min(y + s / 2, h - 1));
  }
  for (int k = 0; k < 40; k++)
  {
    qzstereo::invalidateMatch(result, px(random), py(random));
  }
}

// Sets the number of worker threads for the life of the object.
class WorkerThreads
{
  public:

    explicit WorkerThreads(int n) : previous(gutil::Thread::getMaxThreads())
    {
      gutil::Thread::setMaxThreads(n);
    }

    ~WorkerThreads()
    {
      gutil::Thread::setMaxThreads(previous);
    }

  private:

    int previous;
};

}
