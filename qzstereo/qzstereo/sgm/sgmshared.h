// What the workers of one CPU semi-global match share: the inputs, the
// matcher's buffers and the ordering between bands of rows and between
// passes.
#pragma once

#include <qzstereo/cost/alignedcostrow.h>
#include <qzstereo/cost/matchingcost.h>

#include <gimage/image.h>

#include <gutil/completioncount.h>
#include <gutil/wakesignal.h>

#include <atomic>
#include <vector>

namespace qzstereo
{

// Progress of the last row of a band in a pass: the number of its columns
// done, in pass order, offset by the pass so that the count of an earlier
// pass never satisfies a later one. The first row of the next band reads it
// without a lock and sleeps on signal only after a spin; wanted is the count
// it waits for, so that only the count that meets it wakes it.
struct alignas(64) RowProgress
{
  std::atomic<long> posts{0};
  alignas(64) std::atomic<long> wanted{0};
  gutil::WakeSignal signal;
};

struct MatchShared
{
  const MatchingCost* cost = nullptr;
  gimage::Image<float>* result = nullptr;
  int minDisparity = 0;
  int words = 0;  // D, a multiple of 16
  unsigned short P1 = 0, P2 = 0;
  // Mean image gradient of every row y >= 1 of the left image, filled by
  // the workers before the first pass (rows dealt through nextGradientRow).
  double* rowGradients = nullptr;
  std::atomic<long> nextGradientRow{1};
  gutil::CompletionCount gradientRows;  // rows 1 ... height - 1
  int sides = 1;  // 2 with the left-right check: the right image is the second reference

  // The number of bands of a pass and the rows of the largest (see
  // setAggregationBands); per reference image one progress record per
  // band, all counts 0 before the first pass of a match (null when the
  // bands run in one thread).
  long rows = 0;
  long bands = 0;
  long bandRows = 1;
  RowProgress* bandProgress[2] = {nullptr, nullptr};
  // First row (in pass order) of every band, and rows behind the last.
  std::vector<long> bandStarts;
  long bandBegin(long b) const
  {
    return bandStarts[static_cast<size_t>(b)];
  }

  // Passes run in up to three phases (see aggregateMatch): the next piece
  // (a band of one of the phase's wavefronts) to deal and the pieces
  // finished, per phase.
  std::atomic<long> nextBand[3] = {{0}, {0}, {0}};
  gutil::CompletionCount bandsDone[3];

  // Diagonal, vertical and anti-diagonal path rows of each reference
  // image, width + 1 columns, the diagonal one twice (see PathRow in
  // sgmaggregate.cpp).
  AlignedCostRow* pathRows[2][3] = {{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
  CostSumRows* costSumRows = nullptr;
  // The four forward path winners of every pixel side by side (row y,
  // column x at 4 * (y * width + x)): bytes when D <= 256, else 16 bits.
  // With the left-right check the right image's winner of the pixel
  // replaces the first once the left image's backward pass is done.
  unsigned char* narrowWinners = nullptr;
  unsigned short* wideWinners = nullptr;

  // With the left-right check, the sums of the right image when it keeps
  // them apart from the left image's, and where its winners go then (the
  // layout of the winners above): the passes of the two images run as two
  // independent wavefronts, and the finished rows are checked after them.
  // Null: the right image's sums and winners take the left image's place
  // once the left image has read it.
  CostSumRows* rightSumRows = nullptr;
  unsigned char* rightNarrowWinners = nullptr;
  unsigned short* rightWideWinners = nullptr;
  // Rows of the left-right check after the passes (rows dealt through
  // nextCheckRow).
  std::atomic<long> nextCheckRow{0};
  gutil::CompletionCount checkedRows;

  // Set by a worker that failed: the others stop at their next wait.
  std::atomic<bool> abort{false};
};

}
