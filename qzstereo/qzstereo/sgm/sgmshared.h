// What the row functors of one CPU semi-global match share: the inputs, the
// matcher's buffers and the ordering between rows.
#pragma once

#include <qzstereo/cost/alignedcostrow.h>
#include <qzstereo/cost/matchingcost.h>

#include <gimage/image.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace qzstereo
{

// The ordering between a row and the row after it in a pass: the number of
// posts the row has made (one after each of its columns but the first and
// one at its end), offset by the pass so that the count of an earlier pass
// never satisfies a later one. The waiting row reads the count without a
// lock and only sleeps, announced by sleeping, when the row before falls
// far behind.
struct alignas(64) RowProgress
{
  std::atomic<long> posts{0};
  alignas(64) std::atomic<bool> sleeping{false};
  std::mutex lock;
  std::condition_variable wake;
};

struct MatchShared
{
  const MatchingCost* cost = nullptr;
  gimage::Image<float>* result = nullptr;
  int minDisparity = 0;
  int words = 0;  // D, a multiple of 16
  unsigned short P1 = 0, P2 = 0;
  double meanGradient = 0;  // already limited so that P2 * meanGradient <= 65535
  int side = 0;             // 0: left image is the reference, 1: right image

  // One per image row, all counts 0 before the first pass of a match; null
  // when the rows run in one thread.
  RowProgress* rowProgress = nullptr;

  AlignedCostRow* diagonalPathRow = nullptr;
  AlignedCostRow* verticalPathRow = nullptr;
  AlignedCostRow* antiDiagonalPathRow = nullptr;
  CostSumRows* costSumRows = nullptr;
  gimage::Image<unsigned short>* pathWinners = nullptr;  // width x height x 4

  // Set by a worker that failed: the others stop, after releasing every row
  // that may still be waited for.
  std::atomic<bool> abort{false};
};

}
