// AVX2 passes of the primal-dual smoothing: the pixel rules of
// primal_dual_pixel.h on eight pixels at once, every product and sum in the
// same order and single precision as there (no fused multiply-add), the
// conditions as blends. Columns that have no right (dual update) or left
// (primal update) neighbour and the columns after the last full group of
// eight take the plain pixel rules.
#include <qzimage_smoothing/primal_dual_pixel.h>
#include <qzimage_smoothing/primal_dual_rows.h>

#include <immintrin.h>

namespace qzimage_smoothing
{

namespace
{

// The extrapolated primal value p + theta (p - old).
inline __m256 extrapolated(const float* p, const float* old, __m256 theta)
{
  const __m256 v = _mm256_loadu_ps(p);
  return _mm256_add_ps(v, _mm256_mul_ps(theta, _mm256_sub_ps(v, _mm256_loadu_ps(old))));
}

// gradientComponent(v, r, threshold) of eight pixels.
inline __m256 gradientComponents(__m256 v, __m256 r, __m256 threshold)
{
  const __m256 zero = _mm256_setzero_ps();
  const __m256 base = _mm256_and_ps(_mm256_cmp_ps(v, zero, _CMP_NEQ_UQ), _mm256_set1_ps(primalDualEpsilon));
  const __m256 d = _mm256_sub_ps(r, v);
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), d);
  const __m256 both = _mm256_and_ps(_mm256_cmp_ps(_mm256_mul_ps(v, r), zero, _CMP_NEQ_UQ), _mm256_set1_ps(1.0f));
  const __m256 inside = _mm256_add_ps(base, _mm256_mul_ps(d, both));
  return _mm256_blendv_ps(base, inside, _mm256_cmp_ps(magnitude, threshold, _CMP_LT_OQ));
}

// thresholdedGradient of eight pixels that all have a right neighbour; lower()
// gives the lower neighbours and is called only when the row has them.
template <class Lower>
inline void thresholdedGradients(__m256 v, __m256 right, bool lowerRow, Lower lower, __m256 threshold, __m256& gx,
                                 __m256& gy)
{
  gx = gradientComponents(v, right, threshold);
  gy = lowerRow ? gradientComponents(v, lower(), threshold) : _mm256_set1_ps(primalDualEpsilon);
}

// preparedInput of eight disparities.
inline __m256 preparedInputs(__m256 d)
{
  const __m256 finite = _mm256_and_ps(_mm256_cmp_ps(d, _mm256_set1_ps(-3.402823466e38f), _CMP_GE_OQ),
                                      _mm256_cmp_ps(d, _mm256_set1_ps(3.402823466e38f), _CMP_LE_OQ));
  return _mm256_blendv_ps(_mm256_and_ps(finite, d), _mm256_set1_ps(1e-8f),
                          _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_EQ_OQ));
}

}

void preparePrimalDualRowsAvx2(const PrimalDualImages& im, long first, long end)
{
  const int w = im.width;
  const int h = im.height;
  const long n = im.n;
  const float a = (im.minError * im.gamma) * im.minError;
  const __m256 weight = _mm256_set1_ps(a);
  const __m256 minError = _mm256_set1_ps(im.minError);
  const __m256 noErrorSquare = _mm256_set1_ps(im.minError * im.minError);
  const __m256 threshold = _mm256_set1_ps(im.threshold);

  for (long y = first; y < end; y++)
  {
    const bool lowerRow = y + 1 < h;
    int x = 0;
    // Every pixel of a group has its right neighbour.
    for (; x + 8 < w; x += 8)
    {
      const long i = y * w + x;
      const __m256 f = preparedInputs(_mm256_loadu_ps(im.disparity + i));
      _mm256_storeu_ps(im.f + i, f);
      _mm256_storeu_ps(im.primal[0] + i, f);
      _mm256_storeu_ps(im.primal[1] + i, f);

      // max_ps(e, m) is e > m ? e : m, as dataWeight takes it.
      __m256 square = noErrorSquare;
      if (im.error != nullptr)
      {
        const __m256 m = _mm256_max_ps(_mm256_loadu_ps(im.error + i), minError);
        square = _mm256_mul_ps(m, m);
      }
      _mm256_storeu_ps(im.lambda + i, _mm256_div_ps(_mm256_mul_ps(_mm256_loadu_ps(im.confidence + i), weight), square));

      __m256 gx, gy;
      thresholdedGradients(
        f, preparedInputs(_mm256_loadu_ps(im.disparity + i + 1)), lowerRow,
        [&] { return preparedInputs(_mm256_loadu_ps(im.disparity + i + w)); }, threshold, gx, gy);
      _mm256_storeu_ps(im.dual[0] + i, gx);
      _mm256_storeu_ps(im.dual[0] + n + i, gy);
    }
    preparePrimalDualPixels(im, y, x, w);
  }
}

void dualUpdateRowsAvx2(const PrimalDualImages& im, int cur, long first, long end)
{
  const int next = cur ^ 1;
  const int w = im.width;
  const int h = im.height;
  const long n = im.n;
  const float* p = im.primal[cur];
  const float* old = im.primal[next];
  const float* dh = im.dual[cur];
  const float* dv = im.dual[cur] + n;
  float* nh = im.dual[next];
  float* nv = im.dual[next] + n;
  const __m256 theta = _mm256_set1_ps(im.theta);
  const __m256 sigma = _mm256_set1_ps(im.sigma);
  const __m256 threshold = _mm256_set1_ps(im.threshold);
  const __m256 floor = _mm256_set1_ps(1.0f + im.sigma * im.delta);

  for (long y = first; y < end; y++)
  {
    const bool lowerRow = y + 1 < h;
    int x = 0;
    // Every pixel of a group has its right neighbour.
    for (; x + 8 < w; x += 8)
    {
      const long i = (y - im.firstRow) * w + x;
      const __m256 v = extrapolated(p + i, old + i, theta);
      __m256 gx, gy;
      thresholdedGradients(
        v, extrapolated(p + i + 1, old + i + 1, theta), lowerRow,
        [&] { return extrapolated(p + i + w, old + i + w, theta); }, threshold, gx, gy);
      const __m256 ph = _mm256_add_ps(_mm256_loadu_ps(dh + i), _mm256_mul_ps(sigma, gx));
      const __m256 pv = _mm256_add_ps(_mm256_loadu_ps(dv + i), _mm256_mul_ps(sigma, gy));
      const __m256 length = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(ph, ph), _mm256_mul_ps(pv, pv)));
      // max_ps(a, b) is a > b ? a : b, as the pixel rule takes it.
      const __m256 m = _mm256_max_ps(length, floor);
      _mm256_storeu_ps(nh + i, _mm256_div_ps(ph, m));
      _mm256_storeu_ps(nv + i, _mm256_div_ps(pv, m));
    }
    for (; x < w; x++)
    {
      const int i = static_cast<int>(y - im.firstRow) * w + x;
      dualUpdate(p, old, im.dual[cur], im.dual[next], i, x, static_cast<int>(y), w, h, static_cast<int>(n),
                 im.theta, im.sigma, im.delta, im.threshold);
    }
  }
}

void primalUpdateRowsAvx2(const PrimalDualImages& im, int cur, long first, long end)
{
  const int next = cur ^ 1;
  const int w = im.width;
  const long n = im.n;
  const float* p = im.primal[cur];
  const float* dh = im.dual[next];
  const float* dv = im.dual[next] + n;
  float* out = im.primal[next];
  const __m256 zero = _mm256_setzero_ps();
  const __m256 epsilon = _mm256_set1_ps(primalDualEpsilon);
  const __m256 tau = _mm256_set1_ps(im.tau);
  const __m256 one = _mm256_set1_ps(1.0f);

  for (long y = first; y < end; y++)
  {
    const bool upperRow = y >= 1;
    const long row = (y - im.firstRow) * w;
    out[row] = primalUpdate(p, im.dual[next], im.f, im.lambda, static_cast<int>(row), 0, static_cast<int>(y), w,
                            static_cast<int>(n), im.tau);
    int x = 1;
    // Every pixel of a group has its left neighbour.
    for (; x + 8 <= w; x += 8)
    {
      const long i = row + x;
      const __m256 h = _mm256_loadu_ps(dh + i);
      const __m256 s = _mm256_add_ps(h, _mm256_loadu_ps(dv + i));
      __m256 div = s;

      const __m256 left = _mm256_loadu_ps(dh + i - 1);
      const __m256 sl = _mm256_add_ps(left, _mm256_loadu_ps(dv + i - 1));
      const __m256 useLeft =
        _mm256_and_ps(_mm256_cmp_ps(sl, zero, _CMP_NEQ_UQ), _mm256_cmp_ps(left, epsilon, _CMP_NEQ_UQ));
      div = _mm256_blendv_ps(div, _mm256_sub_ps(div, left), useLeft);

      if (upperRow)
      {
        const __m256 upper = _mm256_loadu_ps(dv + i - w);
        const __m256 su = _mm256_add_ps(_mm256_loadu_ps(dh + i - w), upper);
        const __m256 useUpper =
          _mm256_and_ps(_mm256_cmp_ps(su, zero, _CMP_NEQ_UQ), _mm256_cmp_ps(upper, epsilon, _CMP_NEQ_UQ));
        div = _mm256_blendv_ps(div, _mm256_sub_ps(div, upper), useUpper);
      }
      div = _mm256_blendv_ps(div, zero, _mm256_cmp_ps(s, zero, _CMP_EQ_OQ));

      const __m256 tl = _mm256_mul_ps(tau, _mm256_loadu_ps(im.lambda + i));
      const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(p + i), _mm256_mul_ps(tau, div)),
                                       _mm256_mul_ps(tl, _mm256_loadu_ps(im.f + i)));
      _mm256_storeu_ps(out + i, _mm256_div_ps(sum, _mm256_add_ps(tl, one)));
    }
    for (; x < w; x++)
    {
      const int i = static_cast<int>(row) + x;
      out[i] = primalUpdate(p, im.dual[next], im.f, im.lambda, i, x, static_cast<int>(y), w, static_cast<int>(n),
                            im.tau);
    }
  }
}

}
