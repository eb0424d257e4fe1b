/*
 * Fills areas of invalid disparity from the valid pixels on their borders, either by planar
 * interpolation or by a smooth one. For the smooth one the constructor labels the areas and gives
 * each a tree; worker threads then go through run() in phases separated by a barrier: drop areas
 * with uneven borders, limit the total area, collect border samples, fill. The threads share
 * labels, trees and the image, so each phase relies on the one before being complete.
 */
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/disparity/disparity_interpolate.h>
#include <qzstereo/disparity/disparity_labels.h>
#include <qzstereo/disparity/disparity_planar.h>
#include <qzstereo/match/matchresult.h>

#include <algorithm>
#include <utility>

namespace qzstereo
{

// Names must match exactly, case included. Any other name, the empty one too, gives
// interpolationNone, for which interpolateDisparity() leaves the image as it is.
int getInterpolationMode(const std::string& name)
{
  if (name == "planar")
  {
    return interpolationPlanar;
  }
  if (name == "smooth")
  {
    return interpolationSmooth;
  }
  if (name == "smooth_all")
  {
    return interpolationSmoothAll;
  }
  return interpolationNone;
}

void interpolateDisparity(int mode, gimage::Image<float>& disparity, double tolerance, int maxSize)
{
  if (mode == interpolationPlanar)
  {
    interpolatePlanar(disparity, tolerance, maxSize);
  }
  else if (mode == interpolationSmooth || mode == interpolationSmoothAll)
  {
    DisparityInterpolateSmooth smooth(disparity, tolerance, mode == interpolationSmoothAll);
    gutil::Thread::runParallel(smooth, 0, disparity.getHeight() - 1, smooth.getBarrier());
  }
}

// The barrier has to expect as many threads as runParallel() starts, hence the same row range 0
// ... height - 1 in both places; with too high a count the workers would wait forever.
DisparityInterpolateSmooth::DisparityInterpolateSmooth(gimage::Image<float>& d, double t, bool a) :
  disparity(&d), tolerance(t), all(a), barrier(std::max(1, gutil::Thread::getWorkerCount(0, d.getHeight() - 1)))
{
  requireMatchResult(d, "DisparityInterpolateSmooth");

  labelInvalidAreas(labels, sizes, d);

  const unsigned int n = static_cast<unsigned int>(sizes.size());
  trees.reserve(n);
  // trees[k] belongs to the area labelled k, so one label indexes both trees and sizes.
  for (unsigned int k = 0; k < n; k++)
  {
    trees.emplace_back(-1);
    trees.back().setLabel(static_cast<int>(k));
  }

  if (!all)
  {
    const std::vector<unsigned char> borders = getBorderTouchFlags(labels, n);
    for (unsigned int k = 0; k < n; k++)
    {
      if (touchesSeveralBorders(borders[k]))
      {
        exclude(k);
      }
    }
  }
}

DisparityInterpolateSmooth::~DisparityInterpolateSmooth() = default;

unsigned int DisparityInterpolateSmooth::getActiveAreaCount() const
{
  unsigned int count = 0;
  for (unsigned int k = 0; k < trees.size(); k++)
  {
    count += isActive(k) ? 1 : 0;
  }
  return count;
}

void DisparityInterpolateSmooth::run(long first, long last, long step)
{
  excludeRoughBorders(first, last, step);
  barrier.wait();
  // One worker, the one starting at row 0, makes this choice for all. The barrier before it
  // ensures that no area is still being excluded, the one after it that nobody samples an area
  // about to be dropped.
  if (first == 0 && !all)
  {
    limitArea();
  }
  barrier.wait();
  addSamples(first, last, step);
  // fill() overwrites the planes that addSamples() reads, and a tree needs the samples of all
  // workers before it can interpolate.
  barrier.wait();
  fill(first, last, step);
  barrier.wait();
}

void DisparityInterpolateSmooth::excludeRoughBorders(long first, long last, long step)
{
  const unsigned int n = static_cast<unsigned int>(sizes.size());
  const long w = disparity->getWidth();
  const long h = disparity->getHeight();
  const float* const* D = (*disparity)[disparityPlane];
  const float t = static_cast<float>(tolerance);

  for (long y = first + 1; y <= last; y += step)
  {
    forEachBorderPair(labels, n, y, [&](unsigned int s, long x, long py)
    {
      if (!isActive(s))
      {
        return;
      }

      const float lo = D[py][x] - t;
      const float hi = D[py][x] + t;
      for (long k = std::max(py - 1, 0L); k <= std::min(py + 1, h - 1); k++)
      {
        for (long i = std::max(x - 1, 0L); i <= std::min(x + 1, w - 1); i++)
        {
          if (k == py && i == x)
          {
            continue;  // the border pixel is not its own neighbour
          }
          const float v = D[k][i];
          // Without the validity test the area's own infinite pixels would exceed hi and exclude
          // it. With tolerance 1 and border disparity 10, a valid neighbour of 11.5 excludes the
          // area, one of 11 does not.
          if (isValidDisparity(v) && (v < lo || v > hi))
          {
            exclude(s);
            // Leaves just this callback; later border pixels of the same area stop at the
            // isActive() test.
            return;
          }
        }
      }
    });
  }
}

void DisparityInterpolateSmooth::limitArea()
{
  // Smallest areas first; equal sizes in index order, so that the choice
  // never depends on the sort.
  std::vector<std::pair<unsigned int, unsigned int>> order;
  for (unsigned int k = 0; k < sizes.size(); k++)
  {
    if (isActive(k))
    {
      order.emplace_back(sizes[k], k);
    }
  }
  std::sort(order.begin(), order.end());

  // A twentieth of the image, rounded down. For 100 x 100 pixels the limit is 500: areas of 100,
  // 200 and 300 reach totals of 100, 300 and 600, so the third is excluded, and so is each larger
  // one, as the total never shrinks.
  const unsigned int limit =
    static_cast<unsigned int>(disparity->getWidth() * disparity->getHeight() / 20);
  unsigned int total = 0;
  for (const auto& area : order)
  {
    total += area.first;
    if (total > limit)
    {
      exclude(area.second);
    }
  }
}

void DisparityInterpolateSmooth::addSamples(long first, long last, long step)
{
  const unsigned int n = static_cast<unsigned int>(sizes.size());
  const float* const* D = (*disparity)[disparityPlane];
  const float* const* C = (*disparity)[confidencePlane];

  for (long y = first + 1; y <= last; y += step)
  {
    forEachBorderPair(labels, n, y, [&](unsigned int s, long x, long py)
    {
      if (isActive(s))
      {
        trees[s].add(static_cast<int>(x), static_cast<int>(py), D[py][x], C[py][x]);
      }
    });
  }
}

void DisparityInterpolateSmooth::fill(long first, long last, long step)
{
  const unsigned int n = static_cast<unsigned int>(sizes.size());
  const long w = disparity->getWidth();

  for (long y = first; y <= last; y += step)
  {
    const unsigned int* l = labels[0][y];
    for (long x = 0; x < w; x++)
    {
      const unsigned int s = l[x];
      // Labels from n upwards mark pixels outside the areas; testing s < n first keeps them from
      // indexing the trees. Each worker writes its own rows only.
      if (s < n && isActive(s))
      {
        (*disparity)[disparityPlane][y][x] = trees[s].interpolate(static_cast<int>(x), static_cast<int>(y));
        (*disparity)[confidencePlane][y][x] = 0.5f;
        (*disparity)[errorPlane][y][x] = 1.0f;
      }
    }
  }
}

}
