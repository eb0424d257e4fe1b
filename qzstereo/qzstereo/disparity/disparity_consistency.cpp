/*
 * Two independent filters that walk a match result and invalidate doubtful pixels in place. The
 * left-right check builds the right image's disparities one row at a time in two buffers, then
 * compares each left pixel with the column it lands on. The outlier filter looks at direct
 * neighbours and sees its own earlier invalidations, so its scan order is part of the result.
 */
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/disparity/disparity_consistency.h>
#include <qzstereo/match/matchresult.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qzstereo
{

void checkLeftRightRemap(gimage::Image<float>& result, int maxDisparity)
{
  requireMatchResult(result, "checkLeftRightRemap()");

  const long w = result.getWidth();
  const long h = result.getHeight();
  const long m = std::max(maxDisparity, 0);
  const float fm = static_cast<float>(m);

  // Entry i stands for right column i - m, so that column -m lands on index 0. With m = 64, pixel
  // x = 10 at disparity 12 goes to index 62, which is column -2.
  std::vector<float> right(static_cast<size_t>(w + m));
  std::vector<float> quality(static_cast<size_t>(w + m));

  for (long y = 0; y < h; y++)
  {
    const float* d = result[disparityPlane][y];
    const float* c = result[confidencePlane][y];

    std::fill(right.begin(), right.end(), std::numeric_limits<float>::infinity());
    std::fill(quality.begin(), quality.end(), 0.0f);

    // The comparisons are false for +infinity and not-a-number, so that
    // only projectable pixels pass; their rounded disparity then lies in
    // 0 ... m + x.
    auto projects = [&](long x) { return d[x] >= 0 && fm + static_cast<float>(x) - d[x] >= 0; };
    auto column = [&](long x) { return m + x - static_cast<long>(std::rint(d[x])); };

    for (long x = 0; x < w; x++)
    {
      if (!projects(x))
      {
        continue;
      }

      const long g = static_cast<long>(std::rint(d[x]));
      const long i = m + x - g;
      // Quality starts at 0 in each row, so a pixel of confidence 0 can still claim an empty
      // column.
      if (c[x] >= quality[i])
      {
        right[i] = d[x];
        quality[i] = c[x];
      }

      // A left neighbour one disparity higher leaves right column i - 1
      // unmapped; it gets the mean of both.
      if (i > 0 && x > 0)
      {
        const float l = d[x - 1];
        // With m = 0, x = 10, d[x] = 3 and l = 4, pixel 10 maps to column 7 and pixel 9 to column
        // 5; column 6 between them gets 3.5. An infinite l fails the first test.
        if (l - d[x] < 1.5f && std::rint(l) - static_cast<float>(g) > 0)
        {
          const float q = (c[x] + c[x - 1]) * 0.5f;
          if (quality[i - 1] <= q)
          {
            right[i - 1] = (d[x] + l) * 0.5f;
            quality[i - 1] = q;
          }
        }
      }
    }

    for (long x = 0; x < w; x++)
    {
      // The projection test must come first, as it keeps column(x) inside the buffer.
      if (!projects(x) || std::fabs(d[x] - right[column(x)]) > 1.5f)
      {
        invalidateMatch(result, x, y);
      }
    }
  }
}

namespace
{

bool isSimilar(float n, float d, float threshold)
{
  // An infinite or not-a-number neighbour is never within a finite threshold.
  return std::fabs(n - d) <= threshold;
}

// Invalidates (x, y) unless a horizontal and a vertical neighbour inside the
// image are similar to it.
void checkOutlier(gimage::Image<float>& result, long x, long y, float threshold)
{
  float* const* D = result[disparityPlane];
  const float d = D[y][x];
  if (!isValidDisparity(d))
  {
    return;
  }

  const long w = result.getWidth();
  const long h = result.getHeight();
  const bool horizontal = (x > 0 && isSimilar(D[y][x - 1], d, threshold)) ||
                          (x + 1 < w && isSimilar(D[y][x + 1], d, threshold));
  const bool vertical = (y > 0 && isSimilar(D[y - 1][x], d, threshold)) ||
                        (y + 1 < h && isSimilar(D[y + 1][x], d, threshold));

  if (!horizontal || !vertical)
  {
    invalidateMatch(result, x, y);
  }
}

}

void removeDisparityOutliers(gimage::Image<float>& result, float threshold)
{
  requireMatchResult(result, "removeDisparityOutliers()");

  const long w = result.getWidth();
  const long h = result.getHeight();
  if (w == 0 || h == 0)
  {
    return;
  }

  // A pixel dropped here no longer supports the right and lower neighbours visited after it, so
  // sharing these rows among threads could change the result.
  for (long y = 1; y < h - 1; y++)
  {
    for (long x = 1; x < w - 1; x++)
    {
      checkOutlier(result, x, y, threshold);
    }
  }

  for (long x = 0; x < w; x++)
  {
    checkOutlier(result, x, 0, threshold);
  }

  for (long x = 0; x < w; x++)
  {
    checkOutlier(result, x, h - 1, threshold);
  }

  // The columns leave out the corners, which were checked with the first and last row.
  for (long y = 1; y < h - 1; y++)
  {
    checkOutlier(result, 0, y, threshold);
  }

  for (long y = 1; y < h - 1; y++)
  {
    checkOutlier(result, w - 1, y, threshold);
  }
}

}
