#include <qzimage/edges/edgechain.h>

#include <gutil/exception.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace qzimage
{

namespace
{

constexpr float pi = 3.1415927f;

// Whether two orientations differ by less than maxDiff modulo pi.
bool isSimilar(float a, float b, float maxDiff)
{
  const float d = a - b;
  return (d > -maxDiff && d < maxDiff) || a > b - maxDiff + pi || a < b + maxDiff - pi;
}

class PieceCollector
{
  public:

    PieceCollector(std::vector<std::vector<EdgePoint>>& p, int m) : pieces(p), minLength(m)
    {
      current.reserve(16);
    }

    std::vector<EdgePoint>& piece() { return current; }

    // Appends the current piece when it has at least (or, for the last one,
    // more than) minLength points; empties it.
    void close(bool last = false)
    {
      const long n = static_cast<long>(current.size());
      if (n > 0 && (last ? n > minLength : n >= minLength))
      {
        pieces.push_back(current);
      }
      current.clear();
    }

  private:

    std::vector<std::vector<EdgePoint>>& pieces;
    int minLength;
    std::vector<EdgePoint> current;
};

}

void reverseChain(std::vector<EdgePoint>& chain)
{
  const long n = static_cast<long>(chain.size());
  for (long i = 0; i < n - 1 - i; i++)
  {
    std::swap(chain[i], chain[n - 1 - i]);
  }
}

float getLineFitError(const std::vector<EdgePoint>& chain, int start, int end)
{
  if (end - start < 2)
  {
    return 0.0f;
  }

  double sx = 0;
  double sy = 0;
  double sxx = 0;
  double syy = 0;
  double sxy = 0;
  for (int i = start; i <= end; i++)
  {
    const float x = chain[i].x;
    const float y = chain[i].y;
    sx += x;
    sy += y;
    sxx += static_cast<float>(x * x);
    syy += static_cast<float>(y * y);
    sxy += static_cast<float>(x * y);
  }

  const double n = end - start + 1;
  const double Sxx = sxx - sx * sx / n;
  const double Syy = syy - sy * sy / n;
  const double Sxy = sxy - sx * sy / n;

  double d = Sxx - Syy;
  const double f = std::sqrt(4 * Sxy * Sxy + d * d);

  // Equal eigenvalues (coincident points, or a scatter without direction):
  // any split of the two gives the same value.
  d = f > 0 ? d / (2 * f) : 0.0;
  const double h = std::sqrt(std::max(0.0, 0.25 - d * d));
  return static_cast<float>(((0.5 - d) * Sxx - 2 * std::fabs(Sxy) * h + (d + 0.5) * Syy) / (n - 1));
}

void fitChainLine(const std::vector<EdgePoint>& chain, double& angle, double& distance, int start, int end,
                  float cx, float cy)
{
  if (end - start < 1)
  {
    angle = 0;
    distance = 0;
    return;
  }

  double sx = 0;
  double sy = 0;
  double sxx = 0;
  double syy = 0;
  double sxy = 0;
  for (int i = start; i <= end; i++)
  {
    const double dx = chain[i].x - cx;
    const double dy = chain[i].y - cy;
    sx += dx;
    sy += dy;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }

  const double n = end - start + 1;
  const double c = sxy - sx * sy / n;
  const double d = (sxx - sx * sx / n) - (syy - sy * sy / n);
  const double r = std::sqrt(4 * c * c + d * d);

  double a = 0.5 - d / (2 * r);
  if (a < 0)
  {
    a = 0;  // rounding; NaN stays
  }
  double s = std::sqrt(a);
  if (c < 0)
  {
    s = -s;
  }
  angle = std::asin(s) + 1.5707963267948966;
  distance = (sx / n) * std::cos(angle) + (sy / n) * std::sin(angle);
}

void getChainCorner(double& x, double& y, const std::vector<EdgePoint>& chainA, int startA, int endA,
                    const std::vector<EdgePoint>& chainB, int startB, int endB)
{
  const float cx = (chainA[endA].x + chainA[startA].x + chainB[startB].x + chainB[endB].x) * 0.25f;
  const float cy = (chainA[endA].y + chainA[startA].y + chainB[startB].y + chainB[endB].y) * 0.25f;

  double angleA = 0;
  double dA = 0;
  double angleB = 0;
  double dB = 0;
  fitChainLine(chainA, angleA, dA, startA, endA, cx, cy);
  fitChainLine(chainB, angleB, dB, startB, endB, cx, cy);

  const double cA = std::cos(angleA);
  const double sA = std::sin(angleA);
  const double cB = std::cos(angleB);
  const double sB = std::sin(angleB);
  const double D = cA * sB - cB * sA;
  x = cx + (dA * sB - dB * sA) / D;
  y = cy + (cA * dB - cB * dA) / D;
}

void splitChainsAtCorners(const std::vector<EdgePoint>& chain, std::vector<std::vector<EdgePoint>>& pieces,
                          float maxAngleDiff, int minLength)
{
  if (!(maxAngleDiff > 0))
  {
    throw gutil::InvalidArgumentException("splitChainsAtCorners(): The largest angle difference must be positive (" +
                                          std::to_string(maxAngleDiff) + ")");
  }

  const long size = static_cast<long>(chain.size());
  if (size == 0)
  {
    return;
  }

  auto o = [&chain](long i) { return chain[i].orientation; };
  PieceCollector collector(pieces, minLength);
  std::vector<EdgePoint>& piece = collector.piece();

  // Head run: every point against the one two places before it (the first
  // two against point 0).
  long h = 0;
  while (h < size && isSimilar(o(h < 2 ? 0 : h - 2), o(h), maxAngleDiff))
  {
    h++;
  }
  piece.assign(chain.begin(), chain.begin() + h);

  // Tail run backwards from the last point, which follows point 0 on the
  // closed contour.
  long t = size;
  if (h < size)
  {
    while (t - 1 >= h)
    {
      const long j = t - 1;
      const long ref = j >= size - 2 ? 0 : j + 2;
      if (!isSimilar(o(ref), o(j), maxAngleDiff))
      {
        break;
      }
      t = j;
    }
    piece.insert(piece.begin(), chain.begin() + t, chain.end());
  }
  collector.close();

  // Middle: a new piece starts directly before every point that deviates.
  for (long k = h; k < t; k++)
  {
    const long ref = k - 2 > h ? k - 2 : h;
    if (!isSimilar(o(ref), o(k), maxAngleDiff))
    {
      // Whether or not the point matches its predecessor, the piece it
      // would join is empty now; so the point always starts the new piece
      // (also when its orientation is not a number).
      collector.close();
    }
    piece.push_back(chain[k]);
  }
  collector.close(true);
}

}
