// Images and cost objects for the matcher tests.
#pragma once

#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/cost/matchingcost.h>

#include <gutil/thread.h>

#include <gimage/image.h>

#include <atomic>
#include <random>
#include <stdexcept>

namespace sgmtest
{

// Restores the worker count after a test changed it.
class ThreadCount
{
  public:

    ThreadCount() : saved(gutil::Thread::getMaxThreads()) { }
    ~ThreadCount() { gutil::Thread::setMaxThreads(saved); }

  private:

    int saved;
};

inline gimage::Image<unsigned char> randomDots(long w, long h, unsigned int seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, 255);
  gimage::Image<unsigned char> image(w, h, 1);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      image[0][y][x] = static_cast<unsigned char>(value(random));
    }
  }
  return image;
}

// Right image of a scene at constant disparity d: right (x, y) = left (x + d, y);
// columns without a source get fresh random values.
inline gimage::Image<unsigned char> shiftedRight(const gimage::Image<unsigned char>& left, int d, unsigned int seed)
{
  gimage::Image<unsigned char> right = randomDots(left.getWidth(), left.getHeight(), seed);
  for (long y = 0; y < left.getHeight(); y++)
  {
    for (long x = 0; x + d < left.getWidth(); x++)
    {
      right[0][y][x] = left[0][y][x + d];
    }
  }
  return right;
}

// Census cost that records the largest count asked of getCosts and can be
// made to throw at a given row.
class ProbeCost : public qzstereo::CensusMatchingCost
{
  public:

    void getCosts(int side, unsigned short* costs, long x, long y, int count, int minDisparity) const override
    {
      int seen = largestCount.load();
      while (count > seen && !largestCount.compare_exchange_weak(seen, count))
      { }
      if (y == throwAtRow && x == 0)
      {
        throw std::runtime_error("cost failure");
      }
      qzstereo::CensusMatchingCost::getCosts(side, costs, x, y, count, minDisparity);
    }

    mutable std::atomic<int> largestCount{0};
    long throwAtRow = -1;
};

// Cost object of a given size only (for the drivers that match several).
class SizedCost : public qzstereo::MatchingCost
{
  public:

    SizedCost(long w, long h) : width(w), height(h) { }

    void setImages(const gimage::Image<unsigned char>&, const gimage::Image<unsigned char>&) override { }
    void setImages(const gimage::Image<unsigned short>&, const gimage::Image<unsigned short>&) override { }
    long getWidth() const override { return width; }
    long getHeight() const override { return height; }
    qzstereo::MatchingCost* createDownscaled(int factor) const override
    {
      return new SizedCost((width + factor - 1) / factor, (height + factor - 1) / factor);
    }
    void prepare() override { }
    int getMatchingX(int side, long x, int d) const override { return static_cast<int>(side == 0 ? x - d : x + d); }
    void getCosts(int, unsigned short* costs, long, long, int count, int) const override
    {
      for (int k = 0; k < count; k++)
      {
        costs[k] = 0;
      }
    }
    unsigned short getIntensity(int, long, long) const override { return 0; }
    void computeCostGPU(int, unsigned int*, long, long, long, long, int, int, unsigned int*, unsigned long,
                        CUstream_st**) override { }
    void copyImageGPU(int, unsigned char*, long, long, long, long, CUstream_st**) override { }

  private:

    long width, height;
};

}
