// Warpings, Gaussian filters and Canny detections on different images in
// several threads at once, each on the toolkit's worker threads.
#include <qzimage/warping/bufferedimagewarping.h>
#include <qzimage/edges/cannydetector.h>
#include <qzimage/filters/gauss.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace
{

// A slightly scaled and sheared mapping with fractional source positions. Target pixel (89, 0)
// maps to y = -0.04 * 89 + 2.1 = -1.46, so some positions fall outside the source and the border
// handling takes part too.
class ScaledWarping : public qzimage::ImageWarping
{
  public:

    void getSourcePixel(float& x, float& y, long i, long k) const override
    {
      x = 0.93f * i + 0.05f * k + 1.3f;
      y = 0.97f * k - 0.04f * i + 2.1f;
    }
    long getSourceWidth() const override { return 96; }
    long getSourceHeight() const override { return 64; }
    long getTargetWidth() const override { return 90; }
    long getTargetHeight() const override { return 60; }
};

gimage::Image<unsigned char> testImage(unsigned int seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, 40);
  gimage::Image<unsigned char> image(96, 64, 1);
  for (long y = 0; y < 64; y++)
  {
    for (long x = 0; x < 96; x++)
    {
      // Noise of 0 to 40 on a checkerboard of 16-pixel tiles. Dark tiles end at 40 and bright ones
      // start at 150, which leaves clear steps for the edge detector, and the largest sum of 190
      // fits into an unsigned char.
      image[0][y][x] = static_cast<unsigned char>(value(random) + ((x / 16 + y / 16) % 2) * 150);
    }
  }
  return image;
}

struct Result
{
  gimage::Image<unsigned char> warped;
  gimage::Image<unsigned char> smoothed;
  size_t chains = 0;
  size_t points = 0;
};

Result process(const gimage::Image<unsigned char>& image)
{
  Result r;
  const ScaledWarping mapping;
  const qzimage::BufferedImageWarping table(mapping);
  table.warp(r.warped, image);
  // The Gaussian filter works in place, so it gets a copy; the detector below still needs the
  // unfiltered input.
  r.smoothed = image;
  qzimage::gaussFilter(r.smoothed, 1.3f);
  std::vector<std::vector<qzimage::EdgePoint>> chains;
  qzimage::CannyDetector(1.0, 2, -1).detect(chains, image);
  r.chains = chains.size();
  for (const auto& c : chains)
  {
    r.points += c.size();
  }
  return r;
}

bool same(const gimage::Image<unsigned char>& a, const gimage::Image<unsigned char>& b)
{
  const long n = a.getWidth() * a.getHeight();
  // The sizes are compared first, because std::equal reads n pixels from b without a bound of its
  // own.
  return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
         std::equal(&a[0][0][0], &a[0][0][0] + n, &b[0][0][0]);
}

}

TEST(FilterStress, ConcurrentCallsOnDifferentImages)
{
  constexpr int callers = 4;
  constexpr int rounds = 5;
  std::vector<gimage::Image<unsigned char>> images;
  std::vector<Result> expected;
  for (int c = 0; c < callers; c++)
  {
    images.push_back(testImage(c + 1));
    // The reference results are computed one after another before a thread starts; afterwards the
    // threads just read them.
    expected.push_back(process(images.back()));
  }

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < callers; c++)
  {
    // The index c is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&, c] {
      for (int n = 0; n < rounds; n++)
      {
        const Result r = process(images[c]);
        if (!same(r.warped, expected[c].warped) || !same(r.smoothed, expected[c].smoothed) ||
            r.chains != expected[c].chains || r.points != expected[c].points)
        {
          mismatches++;
        }
      }
    });
  }
  for (auto& t : threads)
  {
    t.join();
  }
  EXPECT_EQ(0, mismatches.load());
  // Without chains in the reference, equal counts would prove nothing about the detector.
  EXPECT_GT(expected[0].chains, 0u);
}
