// Cost-vector operations, disparity selection and the left-right check of
// the CPU semi-global matcher.
#include "sgmtesthelpers.h"

#include <qzstereo/cost/alignedcostrow.h>
#include <qzstereo/match/matchresult.h>
#include <qzstereo/sgm/sgmselect.h>
#include <qzstereo/sgm/sgmvector.h>
#include <qzstereo/sgm/sgmvectorops.h>
// The GPU rule beside the CPU one: the names must not collide.
#include <qzstereo/sgmgpu/sgmgpupixel.h>

#include <qzimage/census/census.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace qzstereo;

namespace
{

std::vector<unsigned short> filled(int D, unsigned short v)
{
  return std::vector<unsigned short>(static_cast<size_t>(D), v);
}

TEST(SgmPrimitives, FindMinimumTieRule)
{
  struct Case
  {
    int D;
    std::vector<int> minima;
    int winner;
  };
  const Case cases[] = {
    {16, {0, 1}, 1},   {16, {7, 8}, 7},  {32, {0, 16}, 16}, {16, {}, 15}, {32, {}, 31},
    {16, {0}, 0},      {16, {3, 11}, 11}, {48, {2, 18, 34}, 34}, {16, {14, 6}, 14}, {64, {63}, 63},
  };
  for (const Case& c : cases)
  {
    // An empty list stands for all entries equal.
    std::vector<unsigned short> v = filled(c.D, c.minima.empty() ? 5 : 9);
    for (int d : c.minima)
    {
      v[d] = 5;
    }
    unsigned short m = 0;
    EXPECT_EQ(findMinimum(v.data(), c.D, m), c.winner) << "D " << c.D;
    EXPECT_EQ(m, 5);
  }
}

TEST(SgmPrimitives, LaneOrderOfTies)
{
  const int order[16] = {15, 7, 11, 3, 13, 5, 9, 1, 14, 6, 10, 2, 12, 4, 8, 0};
  // Lanes holding the minimum are removed from the front of the order one by one.
  for (int k = 0; k < 16; k++)
  {
    std::vector<unsigned short> v = filled(16, 9);
    for (int j = k; j < 16; j++)
    {
      v[order[j]] = 1;
    }
    unsigned short m;
    EXPECT_EQ(findMinimum(v.data(), 16, m), order[k]);
  }
}

TEST(SgmPrimitives, StepAndSaturation)
{
  unsigned short in[4] = {0, 5, 40, 2};
  unsigned short out[4];
  step(out, in, 4, 3, 10);
  EXPECT_EQ(std::vector<unsigned short>(out, out + 4), (std::vector<unsigned short>{0, 3, 5, 2}));

  // In place.
  step(in, in, 4, 3, 10);
  EXPECT_EQ(std::vector<unsigned short>(in, in + 4), (std::vector<unsigned short>{0, 3, 5, 2}));

  // The P1 term of a neighbour of 65530 saturates instead of wrapping to 4.
  unsigned short high[2] = {65535, 65530};
  step(out, high, 2, 10, 65535);
  EXPECT_EQ(out[0], 65535);

  // A P2' below P1 caps every entry.
  unsigned short flat[3] = {50, 60, 70};
  step(out, flat, 3, 20, 7);
  EXPECT_EQ(std::vector<unsigned short>(out, out + 3), (std::vector<unsigned short>{7, 7, 7}));
}

TEST(SgmPrimitives, AdaptP2)
{
  EXPECT_EQ(adaptP2(100, 97, 1000), 333);
  EXPECT_EQ(adaptP2(97, 100, 1000), 333);
  EXPECT_EQ(adaptP2(100, 100, 1000), 1000);
  EXPECT_EQ(adaptP2(100, 99, 1000), 1000);
  EXPECT_EQ(adaptP2(0, 65535, 1000), 0);
  // Unsigned arguments take the CPU rule (intensities first) as well.
  EXPECT_EQ(adaptP2(100u, 97u, 1000u), 333);
  // The GPU rule has its own name (P2 first, at most 255).
  EXPECT_EQ(adaptP2GPU(1000u, 100u, 97u), 255u);
}

TEST(SgmPrimitives, AddMatchingCostAndNormalize)
{
  std::vector<unsigned short> path = {4, 2, 65530, 9};
  const std::vector<unsigned short> costs = {1, 3, 10, 0};
  EXPECT_EQ(addMatchingCostAndNormalize(path.data(), costs.data(), 4), 1);
  EXPECT_EQ(path, (std::vector<unsigned short>{0, 0, 65530, 4}));
}

TEST(SgmPrimitives, VectorFormsEqualPlainForms)
{
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  std::mt19937 random(7);
  for (int trial = 0; trial < 400; trial++)
  {
    const int D = 16 * (1 + trial % 6);
    // Small value ranges make ties common; some trials are near saturation.
    const int range = trial % 3 == 0 ? 4 : (trial % 3 == 1 ? 200 : 65536);
    std::uniform_int_distribution<int> value(0, range - 1);
    AlignedCostRow buffers;
    buffers.resize(8, D);
    unsigned short* in = buffers.column(0);
    unsigned short* costs = buffers.column(1);
    unsigned short* a = buffers.column(2);
    unsigned short* b = buffers.column(3);
    for (int d = 0; d < D; d++)
    {
      in[d] = static_cast<unsigned short>(trial % 3 == 2 ? 65535 - value(random) % 50 : value(random));
      costs[d] = static_cast<unsigned short>(value(random) % 33);
    }
    const unsigned short P1 = static_cast<unsigned short>(value(random) % 40);
    const unsigned short P2 = static_cast<unsigned short>(value(random));

    unsigned short ma, mb;
    const int wa = stepAddScalar(a, in, costs, D, P1, P2, ma);
    const int wb = stepAddAvx2(b, in, costs, D, P1, P2, mb);
    ASSERT_EQ(wa, wb);
    ASSERT_EQ(ma, mb);
    ASSERT_EQ(std::vector<unsigned short>(a, a + D), std::vector<unsigned short>(b, b + D));

    unsigned short m1, m2;
    ASSERT_EQ(findMinimum(in, D, m1), findMinimumAvx2(in, D, m2));
    ASSERT_EQ(m1, m2);

    // In place, as the horizontal and vertical paths use it.
    stepAddAvx2(in, in, costs, D, P1, P2, mb);
    ASSERT_EQ(std::vector<unsigned short>(a, a + D), std::vector<unsigned short>(in, in + D));

    // Four paths and a sum, once for each form.
    AlignedCostRow plain, vector;
    plain.resize(5, D);
    vector.resize(5, D);
    unsigned short mins[4];
    for (int p = 0; p < 4; p++)
    {
      mins[p] = static_cast<unsigned short>(value(random) % 100);
    }
    for (int c = 0; c < 5; c++)
    {
      for (int d = 0; d < D; d++)
      {
        const unsigned short v = static_cast<unsigned short>(c < 4 ? mins[c] + value(random) % (65536 - mins[c])
                                                                    : value(random));
        plain.column(c)[d] = vector.column(c)[d] = v;
      }
    }
    const bool accumulate = trial % 2 == 0;
    normalizeSum4Scalar(plain.column(4), plain.column(0), mins[0], plain.column(1), mins[1], plain.column(2),
                        mins[2], plain.column(3), mins[3], D, accumulate);
    normalizeSum4Avx2(vector.column(4), vector.column(0), mins[0], vector.column(1), mins[1], vector.column(2),
                      mins[2], vector.column(3), mins[3], D, accumulate);
    for (int c = 0; c < 5; c++)
    {
      ASSERT_EQ(std::vector<unsigned short>(plain.column(c), plain.column(c) + D),
                std::vector<unsigned short>(vector.column(c), vector.column(c) + D));
    }
  }
}

// The whole pixel step of the aggregation in its two forms, at every count
// that the vector form unrolls and at two it does not, with and without the
// winners, in place and not, accumulating and not.
TEST(SgmPrimitives, VectorPixelStepEqualsPlainStepAtEveryUnrolledCount)
{
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  std::mt19937 random(11);
  for (int D : {16, 32, 64, 128, 208, 256, 416, 48, 80})
  {
    for (int trial = 0; trial < 48; trial++)
    {
      SCOPED_TRACE(::testing::Message() << "D " << D << " trial " << trial);
      const int range = trial % 3 == 0 ? 4 : (trial % 3 == 1 ? 300 : 65536);
      std::uniform_int_distribution<int> value(0, range - 1);

      // Columns 0-3 in, 4-7 out, 8 costs, 9 sum, 10 untouched, 11 a separate
      // sum output; the plain form works on the first set, the vector form
      // on a copy.
      AlignedCostRow plainRow, vectorRow;
      plainRow.resize(12, D);
      vectorRow.resize(12, D);
      for (int c = 0; c < 12; c++)
      {
        for (int d = 0; d < D; d++)
        {
          const int v = c == 8 ? value(random) % 33 : (trial % 5 == 4 ? 65535 - value(random) % 40 : value(random));
          plainRow.column(c)[d] = vectorRow.column(c)[d] = static_cast<unsigned short>(v);
        }
      }
      const bool inPlace = trial % 4 < 2;
      const bool pathWinners = trial % 2 == 0;
      const bool sumWinner = trial % 3 != 0;
      PixelPaths plain{}, vector{};
      plain.D = vector.D = D;
      plain.P1 = vector.P1 = static_cast<unsigned short>(value(random) % 40);
      plain.accumulate = vector.accumulate = trial % 2 == 1;
      for (int k = 0; k < 4; k++)
      {
        plain.P2[k] = vector.P2[k] = static_cast<unsigned short>(value(random));
        plain.in[k] = plainRow.column(k);
        vector.in[k] = vectorRow.column(k);
        plain.out[k] = inPlace && k % 2 == 1 ? plainRow.column(k) : plainRow.column(4 + k);
        vector.out[k] = inPlace && k % 2 == 1 ? vectorRow.column(k) : vectorRow.column(4 + k);
      }
      plain.costs = plainRow.column(8);
      vector.costs = vectorRow.column(8);
      plain.sum = plainRow.column(9);
      vector.sum = vectorRow.column(9);
      const int sumOut = trial % 7 < 3 ? 11 : 9;
      plain.sumOut = plainRow.column(sumOut);
      vector.sumOut = vectorRow.column(sumOut);

      PixelWinners a{}, b{};
      aggregatePixelScalar(plain, pathWinners, sumWinner, a);
      aggregatePixelAvx2(vector, pathWinners, sumWinner, b);
      for (int c = 0; c < 12; c++)
      {
        ASSERT_EQ(std::vector<unsigned short>(plainRow.column(c), plainRow.column(c) + D),
                  std::vector<unsigned short>(vectorRow.column(c), vectorRow.column(c) + D))
          << "column " << c;
      }
      for (int k = 0; pathWinners && k < 4; k++)
      {
        ASSERT_EQ(a.path[k], b.path[k]) << "path " << k;
      }
      if (sumWinner)
      {
        ASSERT_EQ(a.sum, b.sum);
        ASSERT_EQ(a.sumMinimum, b.sumMinimum);
      }
    }
  }
}

// The pixel step on unnormalised paths against the exact step: with inputs
// as large as a match that passes unsaturatedPathsFit can make them, the
// paths less their minima equal the exact paths, the winners are the same
// and the sum is the exact one raised by a constant; the plain and the
// vector form agree in every value.
TEST(SgmPrimitives, UnnormalisedPixelStepEqualsExactStep)
{
  std::mt19937 random(23);
  const unsigned int maxCost = 32;
  // The largest scaled P2 that fits, and a few below it.
  unsigned int largest = 0;
  while (unsaturatedPathsFit(largest + 1, maxCost))
  {
    largest++;
  }
  ASSERT_FALSE(unsaturatedPathsFit(largest + 1, maxCost));
  const unsigned int scaledP2s[] = {0, 30, 700, largest};
  for (int D : {16, 32, 64, 128, 208, 256, 416, 48, 80})
  {
    for (int trial = 0; trial < 40; trial++)
    {
      SCOPED_TRACE(::testing::Message() << "D " << D << " trial " << trial);
      const unsigned int scaledP2 = scaledP2s[trial % 4];
      // Every fourth trial takes the extremes, which also makes ties common.
      const bool extreme = trial % 8 >= 6;
      std::uniform_int_distribution<unsigned int> any(0, 65535);
      auto upTo = [&](unsigned int top) { return extreme ? top : any(random) % (top + 1); };

      // Columns 0-3 the exact inputs (normalised), 4-7 the exact outputs,
      // 8 costs, 9 sum, 10 untouched, 11 sum output.
      AlignedCostRow exact, plain, vector;
      exact.resize(12, D);
      plain.resize(12, D);
      vector.resize(12, D);
      PixelPaths e{}, u{};
      e.D = u.D = D;
      e.P1 = u.P1 = static_cast<unsigned short>(any(random) % 40);
      e.accumulate = u.accumulate = trial % 2 == 1;
      const bool inPlace = trial % 4 < 2;
      for (int k = 0; k < 4; k++)
      {
        e.P2[k] = u.P2[k] = static_cast<unsigned short>(trial % 3 == 0 ? scaledP2 : any(random) % (scaledP2 + 1));
        u.inMinimum[k] = static_cast<unsigned short>(upTo(maxCost));
        const int zeroAt = static_cast<int>(any(random) % static_cast<unsigned int>(D));
        for (int d = 0; d < D; d++)
        {
          const unsigned short v = d == zeroAt ? 0 : static_cast<unsigned short>(upTo(scaledP2 + maxCost));
          exact.column(k)[d] = v;
          plain.column(k)[d] = vector.column(k)[d] = static_cast<unsigned short>(v + u.inMinimum[k]);
          exact.column(4 + k)[d] = plain.column(4 + k)[d] = vector.column(4 + k)[d] =
            static_cast<unsigned short>(any(random));
        }
      }
      // A stored sum of four paths: the unnormalised one at most
      // 4 (scaledP2 + maxCost), the exact one lower by a constant.
      unsigned int lowest = 65535;
      for (int d = 0; d < D; d++)
      {
        const unsigned short v = static_cast<unsigned short>(upTo(4 * (scaledP2 + maxCost)));
        plain.column(9)[d] = vector.column(9)[d] = v;
        lowest = std::min<unsigned int>(lowest, v);
      }
      const unsigned int raised = any(random) % (lowest + 1);
      for (int d = 0; d < D; d++)
      {
        exact.column(8)[d] = plain.column(8)[d] = vector.column(8)[d] = static_cast<unsigned short>(upTo(maxCost));
        exact.column(9)[d] = static_cast<unsigned short>(plain.column(9)[d] - raised);
        for (int c = 10; c < 12; c++)
        {
          exact.column(c)[d] = plain.column(c)[d] = vector.column(c)[d] = static_cast<unsigned short>(any(random));
        }
      }
      auto wire = [&](PixelPaths& p, AlignedCostRow& row, bool normalisedInPlace) {
        for (int k = 0; k < 4; k++)
        {
          p.in[k] = row.column(k);
          p.out[k] = normalisedInPlace && k % 2 == 1 ? row.column(k) : row.column(4 + k);
        }
        p.costs = row.column(8);
        p.sum = row.column(9);
        p.sumOut = row.column(trial % 3 == 0 ? 9 : 11);
      };
      wire(e, exact, inPlace);
      PixelPaths v = u;
      wire(u, plain, inPlace);
      wire(v, vector, inPlace);
      const bool pathWinners = trial % 2 == 0;
      const bool sumWinner = trial % 3 != 1;

      PixelWinners we{}, wp{}, wv{};
      aggregatePixelScalar(e, pathWinners, sumWinner, we);
      aggregatePixelUnsaturatedScalar(u, pathWinners, sumWinner, wp);
      for (int k = 0; k < 4; k++)
      {
        for (int d = 0; d < D; d++)
        {
          ASSERT_EQ(u.out[k][d] - wp.pathMinimum[k], e.out[k][d]) << "path " << k << " entry " << d;
        }
        if (pathWinners)
        {
          ASSERT_EQ(wp.path[k], we.path[k]) << "path " << k;
        }
      }
      const int offset = u.sumOut[0] - e.sumOut[0];
      for (int d = 0; d < D; d++)
      {
        ASSERT_EQ(u.sumOut[d] - e.sumOut[d], offset) << "sum entry " << d;
        ASSERT_LT(e.sumOut[d], 65535) << "the exact sum saturated";
      }
      if (sumWinner)
      {
        ASSERT_EQ(wp.sum, we.sum);
        ASSERT_EQ(wp.sumMinimum - we.sumMinimum, offset);
      }

      if (!qzimage::hasAvx2())
      {
        continue;
      }
      aggregatePixelUnsaturatedAvx2(v, pathWinners, sumWinner, wv);
      for (int c = 0; c < 12; c++)
      {
        ASSERT_EQ(std::vector<unsigned short>(plain.column(c), plain.column(c) + D),
                  std::vector<unsigned short>(vector.column(c), vector.column(c) + D))
          << "column " << c;
      }
      for (int k = 0; k < 4; k++)
      {
        ASSERT_EQ(wv.pathMinimum[k], wp.pathMinimum[k]);
        if (pathWinners)
        {
          ASSERT_EQ(wv.path[k], wp.path[k]);
        }
      }
      if (sumWinner)
      {
        ASSERT_EQ(wv.sum, wp.sum);
        ASSERT_EQ(wv.sumMinimum, wp.sumMinimum);
      }
    }
  }
}

TEST(SgmPrimitives, SubPixelDisparity)
{
  std::vector<unsigned short> S = filled(16, 20);
  S[0] = 9;
  S[1] = 5;
  S[2] = 5;
  S[3] = 9;
  unsigned short m;
  const int i = findMinimum(S.data(), 16, m);
  EXPECT_EQ(i, 2 - 1);
  EXPECT_FLOAT_EQ(getSubPixelDisparity(S.data(), i, m, 16), 1.5f);

  struct Case
  {
    int i;
    unsigned short left, right;
    float s;
  };
  const Case cases[] = {
    {5, 7, 7, 5.0f},  {5, 5, 5, 5.0f},   {5, 5, 9, 4.5f},       {5, 9, 5, 5.5f},
    {5, 6, 9, 4.5f + 0.5f / 16.0f}, {5, 9, 6, 5.5f - 0.5f / 16.0f},
  };
  for (const Case& c : cases)
  {
    std::vector<unsigned short> v = filled(16, 50);
    v[c.i] = 5;
    v[c.i - 1] = c.left;
    v[c.i + 1] = c.right;
    EXPECT_FLOAT_EQ(getSubPixelDisparity(v.data(), c.i, 5, 16), c.s) << c.left << " " << c.right;
  }

  // The outermost winners are not interpolated.
  std::vector<unsigned short> v = filled(16, 50);
  v[0] = 1;
  v[1] = 2;
  EXPECT_EQ(getSubPixelDisparity(v.data(), 0, 1, 16), 0.0f);
  v[15] = 0;
  v[14] = 1;
  EXPECT_EQ(getSubPixelDisparity(v.data(), 15, 0, 16), 15.0f);
}

TEST(SgmPrimitives, Confidence)
{
  const unsigned short agree[8] = {4, 5, 6, 5, 5, 4, 6, 5};
  const unsigned short none[8] = {0, 1, 2, 8, 9, 10, 11, 12};
  const unsigned short half[8] = {5, 5, 5, 5, 9, 9, 9, 9};
  EXPECT_FLOAT_EQ(getConfidence(5, agree), 1.0f);
  EXPECT_FLOAT_EQ(getConfidence(5, none), 0.5f);
  EXPECT_FLOAT_EQ(getConfidence(5, half), 0.75f);

  // The winners of the two passes apart (forward ones as bytes or 16-bit
  // values) give the same as all eight together, around r = 0, inside, and
  // at the top of the 16-bit range.
  std::mt19937 random(5);
  for (int trial = 0; trial < 600; trial++)
  {
    const bool wide = trial % 2 == 1;
    const int top = wide ? 65535 : 255;
    const int r = trial % 3 == 0 ? static_cast<int>(random() % 3) : (trial % 3 == 1 ? static_cast<int>(random() % (top + 1)) : top + 1 - static_cast<int>(random() % 3));
    unsigned short all[8];
    unsigned char narrow[4];
    unsigned short words[4];
    int backward[4];
    for (int k = 0; k < 8; k++)
    {
      // Mostly near r, so that every count of agreeing winners occurs.
      const int near = r - 2 + static_cast<int>(random() % 5);
      const int w = random() % 3 != 0 ? near : static_cast<int>(random() % (top + 1));
      all[k] = static_cast<unsigned short>(std::min(top, std::max(0, w)));
    }
    for (int k = 0; k < 4; k++)
    {
      narrow[k] = static_cast<unsigned char>(all[k]);
      words[k] = all[k];
      backward[k] = all[4 + k];
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " r " << r);
    const float expected = getConfidence(r, all);
    EXPECT_EQ(getConfidence(r, words, backward), expected);
    if (!wide)
    {
      EXPECT_EQ(getConfidence(r, narrow, backward), expected);
    }
  }
}

TEST(SgmPrimitives, SelectDisparityWritesAllPlanes)
{
  gimage::Image<float> result(2, 1, 3);
  std::vector<unsigned short> S = filled(16, 20);
  S[1] = 5;
  S[2] = 5;
  S[0] = 9;
  S[3] = 9;
  const unsigned short winners[8] = {1, 1, 2, 2, 1, 0, 7, 8};
  selectDisparity(result, 1, 0, S.data(), 16, winners, 10);
  EXPECT_FLOAT_EQ(result[0][0][1], 11.5f);
  // r = 2: the winners 1, 1, 2, 2, 1 lie within 1.
  EXPECT_FLOAT_EQ(result[1][0][1], 0.5f + 5 * 0.0625f);
  EXPECT_FLOAT_EQ(result[2][0][1], 0.5f);
}

TEST(SgmPrimitives, LeftRightCheck)
{
  const float next = std::nextafter(1.5f, 2.0f);
  struct Case
  {
    float d;      // left disparity at x = 40
    float dr;     // right row value at the matching column
    bool valid;
  };
  const Case cases[] = {
    {4.0f, 4.0f, true},   {4.0f, 5.5f, true},   {4.0f, 2.5f, true}, {0.0f, 1.5f, true},
    {0.0f, next, false},  {0.0f, -next, false}, {4.0f, 6.0f, false}, {29.0f, 29.0f, true},
    {29.5f, 29.5f, true}, {30.0f, 30.0f, false}, {std::numeric_limits<float>::infinity(), 0.0f, false},
  };
  sgmtest::SizedCost cost(64, 1);
  for (const Case& c : cases)
  {
    gimage::Image<float> result(64, 1, 3);
    for (long x = 0; x < 64; x++)
    {
      result[0][0][x] = 0.0f;
      result[1][0][x] = 0.75f;
      result[2][0][x] = 0.5f;
    }
    result[0][0][40] = c.d;
    gimage::Image<float> right(64, 1, 1);
    for (long x = 0; x < 64; x++)
    {
      right[0][0][x] = 0.0f;
    }
    if (isValidDisparity(c.d))
    {
      right[0][0][40 - static_cast<int>(c.d + 0.5f)] = c.dr;
    }
    // limit 31: disparities of 30 and more are the largest evaluated index.
    checkLeftRightRow(cost, result, 0, right, 31);
    EXPECT_EQ(isValidDisparity(result[0][0][40]), c.valid) << c.d << " " << c.dr;
    if (!c.valid)
    {
      EXPECT_EQ(result[1][0][40], 0.0f);
      EXPECT_EQ(result[2][0][40], 0.0f);
    }
  }

  // A matching column outside the right image is invalid.
  gimage::Image<float> result(4, 1, 3);
  gimage::Image<float> right(4, 1, 1);
  for (long x = 0; x < 4; x++)
  {
    result[0][0][x] = 2.0f;
    result[1][0][x] = 1.0f;
    result[2][0][x] = 0.5f;
    right[0][0][x] = 2.0f;
  }
  checkLeftRightRow(cost, result, 0, right, 31);
  EXPECT_FALSE(isValidDisparity(result[0][0][0]));
  EXPECT_FALSE(isValidDisparity(result[0][0][1]));
  EXPECT_TRUE(isValidDisparity(result[0][0][2]));

  // So is one past its last column (a negative disparity at the right
  // border), whatever lies behind the row.
  gimage::Image<float> border(4, 1, 3);
  gimage::Image<float> rows(4, 2, 1);
  for (long x = 0; x < 4; x++)
  {
    border[0][0][x] = -2.0f;
    border[1][0][x] = 1.0f;
    border[2][0][x] = 0.5f;
    rows[0][0][x] = -2.0f;
    rows[0][1][x] = -2.0f;
  }
  checkLeftRightRow(cost, border, 0, rows, 31);
  EXPECT_TRUE(isValidDisparity(border[0][0][2]));
  EXPECT_FALSE(isValidDisparity(border[0][0][3]));
}

// The right image's disparities as winner indices (every fourth byte or
// 16-bit value, the others left to the forward winners) check a row like
// the float row of minDisparity + index.
TEST(SgmPrimitives, LeftRightCheckOfWinnerIndices)
{
  constexpr long width = 64;
  sgmtest::SizedCost cost(width, 1);
  std::mt19937 random(5);
  for (int minDisparity : {-2, 0, 3})
  {
    for (int trial = 0; trial < 12; trial++)
    {
      SCOPED_TRACE(::testing::Message() << "minimum disparity " << minDisparity << " trial " << trial);
      gimage::Image<float> plain(width, 1, 3), narrow(width, 1, 3), wide(width, 1, 3);
      gimage::Image<float> right(width, 1, 1);
      std::vector<unsigned char> bytes(4 * width);
      std::vector<unsigned short> shorts(4 * width);
      for (long x = 0; x < width; x++)
      {
        for (int k = 0; k < 4; k++)
        {
          bytes[4 * x + k] = static_cast<unsigned char>(random() % 32);
          shorts[4 * x + k] = static_cast<unsigned short>(random() % 32);
        }
        shorts[4 * x] = bytes[4 * x];
        right[0][0][x] = static_cast<float>(minDisparity + bytes[4 * x]);
        // Disparities near the right row's, in quarter steps, some invalid.
        const float d = random() % 9 == 0 ? std::numeric_limits<float>::infinity()
                                          : static_cast<float>(minDisparity) + static_cast<float>(random() % 128) / 4.0f;
        for (gimage::Image<float>* r : {&plain, &narrow, &wide})
        {
          (*r)[0][0][x] = d;
          (*r)[1][0][x] = 0.75f;
          (*r)[2][0][x] = 0.5f;
        }
      }
      const int limit = minDisparity + 32;
      checkLeftRightRow(cost, plain, 0, right, limit);
      checkLeftRightRow(cost, narrow, 0, bytes.data(), 4, minDisparity, limit);
      checkLeftRightRow(cost, wide, 0, shorts.data(), 4, minDisparity, limit);
      int valid = 0;
      for (long x = 0; x < width; x++)
      {
        valid += isValidDisparity(plain[0][0][x]) ? 1 : 0;
        for (int c = 0; c < 3; c++)
        {
          ASSERT_EQ(plain[c][0][x], narrow[c][0][x]) << "column " << x << " plane " << c;
          ASSERT_EQ(plain[c][0][x], wide[c][0][x]) << "column " << x << " plane " << c;
        }
      }
      EXPECT_LT(valid, width);
    }
  }
}

TEST(SgmPrimitives, AlignedRowsOnlyGrow)
{
  AlignedCostRow row;
  row.resize(10, 32);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(row.column(0)) % 32, 0u);
  const unsigned long capacity = row.getCapacity();
  EXPECT_EQ(capacity, 2ul * 10 * 32 + 31);
  row.resize(5, 16);
  EXPECT_EQ(row.getCapacity(), capacity);
  EXPECT_EQ(row.getWidth(), 5);
  row.resize(0, 16);
  EXPECT_EQ(row.getCapacity(), 0u);
  EXPECT_EQ(row.getWords(), 0);
}

}
