// Matching over several cost objects, built on match and smoothDisparity.
#include <qzstereo/match/stereomatching.h>
#include <qzstereo/disparity/disparityholes.h>
#include <qzstereo/match/matchresult.h>

#include <qzimage/segmentation/smallregions.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace qzstereo
{

namespace
{

// Combines several matches into one disparity image. matchMultiple matches the first cost object
// at full size and each further one at its own reduced size, then uses those results in order to
// fill pixels that are still invalid. matchCombined derives a pyramid from one cost object by
// repeated halving and fills from fine to coarse, accepting a coarse value only if it agrees with
// what the row already occupies in the matching image. CoarseResult carries a further match with
// the factor that brings its coordinates and disparities to full size.
struct CoarseResult
{
  gimage::Image<float> image;
  int scale = 1;
};

}

void StereoMatching::matchMultiple(gimage::Image<float>& result, MatchingCost* const* costs, int count, bool noFill,
                                   int minDisparity, int disparityCount, bool leftRightCheck, int minSegmentSize,
                                   int keepBuffersArg, int smoothIterations)
{
  if (count < 1)
  {
    result.clear();
    return;
  }
  if (count == 1)
  {
    match(result, *costs[0], minDisparity, disparityCount, leftRightCheck, minSegmentSize, keepBuffersArg,
          smoothIterations);
    return;
  }

  // Runs with 0 smoothing iterations because smoothDisparity at the end works on the filled image.
  match(result, *costs[0], minDisparity, disparityCount, leftRightCheck, minSegmentSize, keepBuffersArg, 0);
  const long w0 = costs[0]->getWidth();
  const long h0 = costs[0]->getHeight();

  std::vector<CoarseResult> coarse(static_cast<size_t>(count - 1));
  for (int i = 1; i < count; i++)
  {
    CoarseResult& c = coarse[i - 1];
    const long wi = costs[i]->getWidth();
    const long hi = costs[i]->getHeight();
    if (wi > 0)
    {
      // Width ratio rounded up, then confirmed by rounding both sizes back: w0 = 641 and wi = 321
      // give N = 961 / 321 = 2, and 642 / 2 = 321 agrees. A size that fails the test leaves
      // c.image empty for the fallback below.
      const long N = (w0 - 1 + wi) / wi;
      if (N > 0 && (w0 + N - 1) / N == wi && (h0 + N - 1) / N == hi)
      {
        const int n = static_cast<int>(N);
        c.scale = n;
        // The disparity count rounds up so the scaled range is not cut short: 128 at n = 3 gives
        // 130 / 3 = 43, which spans 129.
        match(c.image, *costs[i], minDisparity / n, (disparityCount - 1 + n) / n, leftRightCheck,
              minSegmentSize / n, keepBuffersArg | keepBuffers, n != 1 ? smoothIterations : 0);
      }
    }
    if (c.image.getWidth() == 0 || c.image.getHeight() == 0)
    {
      c.scale = 1;
      setEmptyMatch(c.image, w0, h0);
    }
  }

  if (!noFill)
  {
    const long w = result.getWidth();
    const long h = result.getHeight();
    for (const CoarseResult& c : coarse)
    {
      const long N = c.scale;
      const float factor = static_cast<float>(N);
      for (long y = 0; y < h; y++)
      {
        for (long x = 0; x < w; x++)
        {
          if (isValidDisparity(result[disparityPlane][y][x]))
          {
            continue;
          }
          const long cx = x / N;
          const long cy = y / N;
          if (cx >= c.image.getWidth() || cy >= c.image.getHeight())
          {
            continue;
          }
          // Disparity and error are measured in coarse pixels and grow with N; confidence is
          // copied unscaled.
          result[disparityPlane][y][x] = factor * c.image[disparityPlane][cy][cx];
          result[confidencePlane][y][x] = c.image[confidencePlane][cy][cx];
          result[errorPlane][y][x] = factor * c.image[errorPlane][cy][cx];
        }
      }
    }
  }

  smoothDisparity(result, smoothIterations);
}

void StereoMatching::matchCombined(gimage::Image<float>& result, MatchingCost& cost, int minDisparity,
                                   int disparityCount, bool leftRightCheck, int minSegmentSize, int smoothIterations,
                                   int levels)
{
  match(result, cost, minDisparity, disparityCount, leftRightCheck, minSegmentSize, keepBuffers, smoothIterations);
  if (levels <= 1)
  {
    return;
  }

  std::vector<gimage::Image<float>> coarse(static_cast<size_t>(levels));
  {
    std::unique_ptr<MatchingCost> level;
    int m = minDisparity, c = disparityCount, s = minSegmentSize;
    for (int l = 1; l < levels; l++)
    {
      std::unique_ptr<MatchingCost> next((l == 1 ? static_cast<const MatchingCost&>(cost) : *level).createDownscaled(2));
      // The old level is the source of the new one, so it is replaced only after createDownscaled
      // has returned.
      level = std::move(next);
      m /= 2;
      c /= 2;
      s /= 2;
      match(coarse[l], *level, m, c, leftRightCheck, s, keepBuffers, smoothIterations);
    }
  }

  const long W = result.getWidth();
  const long H = result.getHeight();
  const float top = static_cast<float>(minDisparity + disparityCount);
  std::vector<float> occupancy(static_cast<size_t>(W));
  for (long y = 0; y < H; y++)
  {
    const float* row = result[disparityPlane][y];
    std::fill(occupancy.begin(), occupancy.end(), std::numeric_limits<float>::infinity());
    for (long x = 0; x < W; x++)
    {
      const float d = row[x];
      if (!isValidDisparity(d))
      {
        continue;
      }
      const long xr = cost.getMatchingX(0, x, static_cast<int>(d + 0.5f));
      // Infinity marks a free column. Where several pixels land on one column, the smallest
      // disparity stays.
      if (xr >= 0 && xr < W && d < occupancy[xr])
      {
        occupancy[xr] = d;
      }
    }
    if (W > 2)
    {
      for (long x = 1; x + 1 < W; x++)
      {
        if (!isValidDisparity(occupancy[x]) && isValidDisparity(occupancy[x - 1]) &&
            isValidDisparity(occupancy[x + 1]))
        {
          // Closes gaps of exactly one column. A filled entry cannot start a chain, since its
          // right neighbour had to be valid already.
          occupancy[x] = (occupancy[x + 1] + occupancy[x - 1]) * 0.5f;
        }
      }
    }

    for (int l = 1; l < levels; l++)
    {
      const gimage::Image<float>& c = coarse[l];
      const float scale = static_cast<float>(1l << l);
      // Half a coarse pixel in full-size units. At l = 2 the scale is 4 and the tolerance 2, so dc
      // = 10.25 becomes d = 41: an occupied 42 lets it pass, 43.5 rejects it.
      const float tolerance = static_cast<float>(1l << (l - 1));
      const long cy = y >> l;
      if (cy >= c.getHeight())
      {
        continue;
      }
      for (long x = 0; x < W; x++)
      {
        if (isValidDisparity(result[disparityPlane][y][x]))
        {
          continue;
        }
        const long cx = x >> l;
        if (cx >= c.getWidth())
        {
          continue;
        }
        const float dc = c[disparityPlane][cy][cx];
        if (!isValidDisparity(dc))
        {
          continue;
        }
        const float d = dc * scale;
        if (d > top)
        {
          continue;
        }
        const long xr = cost.getMatchingX(0, x, static_cast<int>(d + 0.5f));
        if (xr < 0 || xr >= W)
        {
          continue;
        }
        if (isValidDisparity(occupancy[xr]) && std::fabs(d - occupancy[xr]) >= tolerance)
        {
          continue;
        }
        // Later pixels of the row and coarser levels are tested against this accepted value.
        occupancy[xr] = d;
        result[disparityPlane][y][x] = d;
        result[confidencePlane][y][x] = c[confidencePlane][cy][cx];
        result[errorPlane][y][x] = c[errorPlane][cy][cx] * scale;
      }
    }
  }

  fillDisparityHoles(result);

  // Regions are measured after the hole filling, so filled pixels count towards their size.
  if (minSegmentSize > 0)
  {
    qzimage::invalidateSmallRegions(result, 1.0f, static_cast<unsigned int>(minSegmentSize), regionParents);
  }
}

}
