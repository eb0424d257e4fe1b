/*
 * Turns the valid disparities around each hole into a plane d = a * x + b * y + c and writes it
 * into the hole. Both entry points label the invalid pixels, collect border pixels through
 * forEachBorderPair and end in fillFromPlanes; planes and errors are indexed by area label, and an
 * area without a finite plane stays invalid. interpolatePlanar fits one plane per area and drops
 * it at the first border pixel that misses it, while interpolatePlanarRansac lets fitRansac
 * tolerate outliers. Only invalid pixels are written, so the border values remain the input ones.
 */
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/disparity/disparity_labels.h>
#include <qzstereo/disparity/disparity_planar.h>
#include <qzstereo/match/matchresult.h>

#include <gmath/fitting/planefit.h>
#include <gmath/linalg/svector.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qzstereo
{

namespace
{

// Label of the pixels of an area that the size filter left out.
constexpr unsigned int skippedLabel = 0xFFFFFFFEu;

bool hasPlane(const PlaneFit& plane)
{
  return std::isfinite(plane.a);
}

double evaluate(const PlaneFit& plane, double x, double y)
{
  return plane.a * x + plane.b * y + plane.c;
}

// Writes the plane of every area that has one into its invalid pixels.
void fillFromPlanes(gimage::Image<float>& disparity, const gimage::Image<unsigned int>& labels,
                    const std::vector<PlaneFit>& planes, const std::vector<double>& errors)
{
  const unsigned int count = static_cast<unsigned int>(planes.size());
  for (long y = 0; y < disparity.getHeight(); y++)
  {
    for (long x = 0; x < disparity.getWidth(); x++)
    {
      const unsigned int s = labels[0][y][x];
      // excludedLabel and skippedLabel both lie above the area count, so the range test must come
      // first: it keeps them from indexing planes.
      if (s < count && hasPlane(planes[s]))
      {
        disparity[disparityPlane][y][x] = static_cast<float>(evaluate(planes[s], x, y));
        disparity[confidencePlane][y][x] = 0.5f;
        disparity[errorPlane][y][x] = static_cast<float>(errors[s]);
      }
    }
  }
}

// Truncation toward zero of a real number; a value that is not finite or
// lies outside the int range gives the most negative int.
int truncateToInt(double v)
{
  // Converting an out-of-range double to int is undefined, hence the test before the cast. It is
  // negated so that NaN, which fails both comparisons, also ends in INT_MIN. The open bounds one
  // beyond the range let 2147483647.9 still truncate to INT_MAX.
  if (!(v > static_cast<double>(INT_MIN) - 1.0 && v < static_cast<double>(INT_MAX) + 1.0))
  {
    return INT_MIN;
  }
  return static_cast<int>(v);
}

struct Sample
{
  float x, y, d, e;
};

// Number of hypotheses for the share of inliers q so that one of them
// consists of inliers only with a probability of 0.9998.
int getIterationCount(double q)
{
  // For q = 0.5 a triple is all inliers with probability 0.125, and log(0.0002) / log(0.875) =
  // 63.8 gives 63. With q = 1 the quotient is 0; with q = 0 it is infinite and becomes INT_MIN.
  const double L = std::log(1.0 - 0.9998);
  return truncateToInt(L / std::log(1.0 - q * q * q));
}

gmath::SVector<double, 3> point(const Sample& s)
{
  return gmath::SVector<double, 3>(s.x, s.y, s.d);
}

// Best plane of the samples of one area by random sample consensus,
// refitted to its inliers; no plane when no hypothesis qualifies.
void fitRansac(const std::vector<Sample>& samples, double factor, double w, double cosTilt, PlaneFit& plane,
               double& error)
{
  const int n = static_cast<int>(samples.size());
  // A hypothesis needs strictly more inliers than this: 10 samples at w = 0.5 give 5, so 6 are
  // required.
  const int minInliers = truncateToInt(n * w);
  int bestInliers = minInliers;
  int N = getIterationCount(w);
  double best = 1e9;
  PlaneFit bestPlane;
  bool found = false;

  // N is read anew in each round because a better supported plane lowers it. As the bound is
  // inclusive, N = 0 still draws one hypothesis, while INT_MIN draws none.
  for (int i = 0; i <= N && i < maxRansacIterations; i++)
  {
    const int o = std::rand() % n;
    int m = std::rand() % n;
    // Ends only if n is at least 2, which the caller ensures by asking for three samples.
    while (m == o)
    {
      m = std::rand() % n;
    }

    const Sample& so = samples[o];
    const Sample& sm = samples[m];
    int k = -1;
    for (int attempt = 0; attempt < n; attempt++)
    {
      const int j = std::rand() % n;
      const Sample& sk = samples[j];
      // Twice the signed area of the triangle in the image. It is 0 for collinear points, and also
      // when o and m are the same pixel, since a border pixel is sampled once for each side it
      // shares with the area; no third sample helps then and the round is given up.
      const float cross = (sm.x - so.x) * (sk.y - so.y) - (sk.x - so.x) * (sm.y - so.y);
      if (j != o && j != m && std::fabs(static_cast<double>(cross)) > 1e-6)
      {
        k = j;
        break;
      }
    }

    if (k < 0)
    {
      continue;
    }

    PlaneFit hypothesis(point(so), point(sm), point(samples[k]));
    gmath::SVector<double, 3> normal;
    hypothesis.getPlane(normal);
    if (!(normal[2] >= cosTilt))
    {
      continue;
    }

    double sum = 0;
    int inliers = 0;
    for (const Sample& s : samples)
    {
      const double r = evaluate(hypothesis, s.x, s.y) - s.d;
      const float e2 = s.e * s.e;
      // Squared form of |r| < 3 * factor * e. The comparison is strict, so a sample with error 0
      // is not counted even if it lies on the plane.
      if (9.0 * factor * factor * e2 > r * r)
      {
        sum += r * r + e2;
        inliers++;
      }
    }

    // The lowest mean cost wins, not the largest support: a later plane with fewer inliers can
    // replace the best one, but N follows only a new highest inlier count.
    if (inliers > minInliers && best > sum / inliers)
    {
      best = sum / inliers;
      bestPlane = hypothesis;
      found = true;
      if (inliers > bestInliers)
      {
        bestInliers = inliers;
        N = getIterationCount(static_cast<double>(inliers) / n);
      }
    }
  }

  plane.clear();
  if (!found)
  {
    return;
  }

  PlaneFit refit;
  for (const Sample& s : samples)
  {
    const double r = evaluate(bestPlane, s.x, s.y) - s.d;
    if (3.0 * factor * s.e > std::fabs(r))
    {
      refit.add(s.x, s.y, s.d);
    }
  }

  refit.compute();
  // If the refit yields no plane, the cleared one remains and the area is not filled. The error
  // comes from the winning hypothesis, not from the refit.
  if (hasPlane(refit))
  {
    plane = refit;
    error = std::sqrt(best);
  }
}

}

void interpolatePlanar(gimage::Image<float>& disparity, double factor, int maxSize)
{
  requireMatchResult(disparity, "interpolatePlanar()");

  gimage::Image<unsigned int> labels;
  std::vector<unsigned int> sizes;
  labelInvalidAreas(labels, sizes, disparity);

  const unsigned int n = static_cast<unsigned int>(sizes.size());
  const long h = disparity.getHeight();
  float* const* D = disparity[disparityPlane];
  float* const* E = disparity[errorPlane];

  std::vector<PlaneFit> planes(n);
  std::vector<double> squares(n, 0.0);
  std::vector<int> counts(n, 0);

  for (long y = 1; y < h; y++)
  {
    forEachBorderPair(labels, n, y, [&](unsigned int s, long x, long py)
    {
      planes[s].add(x, py, D[py][x]);
    });
  }

  const unsigned int limit = static_cast<unsigned int>(maxSize);
  for (unsigned int s = 0; s < n; s++)
  {
    if (sizes[s] > limit)
    {
      planes[s].clear();
      continue;
    }

    gmath::SVector<double, 3> normal;
    planes[s].getPlane(normal);
    // 0.7 corresponds to a tilt of about 45.6 degrees, or a slope of about 1.02 disparities per
    // pixel.
    if (std::fabs(normal[2]) < 0.7)
    {
      planes[s].clear();
    }
  }

  const double allowed = (3.0 * factor) * (3.0 * factor);
  for (long y = 1; y < h; y++)
  {
    forEachBorderPair(labels, n, y, [&](unsigned int s, long x, long py)
    {
      if (!hasPlane(planes[s]))
      {
        return;
      }

      const double r = evaluate(planes[s], x, py) - D[py][x];
      const double e = E[py][x];
      squares[s] += r * r + e * e;
      counts[s]++;
      // With factor 1 and error 0.5 a residual of up to 1.5 is accepted. One miss clears the
      // plane, and the test above then skips the area's remaining pairs; its partial sums go
      // unused.
      if (r * r > e * e * allowed)
      {
        planes[s].clear();
      }
    });
  }

  const std::vector<unsigned char> borders = getBorderTouchFlags(labels, n);
  std::vector<double> errors(n, 0.0);
  for (unsigned int s = 0; s < n; s++)
  {
    if (touchesSeveralBorders(borders[s]))
    {
      planes[s].clear();
    }

    if (hasPlane(planes[s]) && counts[s] > 0)
    {
      errors[s] = std::sqrt(squares[s] / counts[s]);
    }
  }

  fillFromPlanes(disparity, labels, planes, errors);
}

void interpolatePlanarRansac(gimage::Image<float>& disparity, unsigned int minSize, unsigned int maxSize,
                             double factor, double inlierRatio, double maxTilt)
{
  requireMatchResult(disparity, "interpolatePlanarRansac()");

  gimage::Image<unsigned int> labels;
  std::vector<unsigned int> sizes;
  labelInvalidAreas(labels, sizes, disparity);

  const unsigned int n = static_cast<unsigned int>(sizes.size());
  const long w = disparity.getWidth();
  const long h = disparity.getHeight();

  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      unsigned int& l = labels[0][y][x];
      // The label is tested first because excludedLabel would index far beyond sizes. Relabelled
      // areas yield no border pairs, so they get no samples and no plane.
      if (l < n && (sizes[l] < minSize || sizes[l] > maxSize))
      {
        l = skippedLabel;
      }
    }
  }

  std::vector<std::vector<Sample>> samples(n);
  for (long y = 1; y < h; y++)
  {
    forEachBorderPair(labels, n, y, [&](unsigned int s, long x, long py)
    {
      samples[s].push_back({static_cast<float>(x), static_cast<float>(py), disparity[disparityPlane][py][x],
                            disparity[errorPlane][py][x]});
    });
  }

  std::vector<PlaneFit> planes(n);
  std::vector<double> errors(n, 0.0);
  const double cosTilt = std::cos(maxTilt);
  for (unsigned int s = 0; s < n; s++)
  {
    if (samples[s].size() >= 3 && samples[s].size() <= static_cast<size_t>(INT_MAX))
    {
      // The areas draw from one std::rand sequence in label order, so a change in the draws for
      // one area also alters the planes of later ones.
      fitRansac(samples[s], factor, inlierRatio, cosTilt, planes[s], errors[s]);
    }
  }

  fillFromPlanes(disparity, labels, planes, errors);
}

}
