// What the row functors of one CPU semi-global match share: the inputs, the
// matcher's buffers and the ordering between rows.
#pragma once

#include <qzstereo/alignedcostrow.h>
#include <qzstereo/matchingcost.h>

#include <gutil/semaphore.h>

#include <gimage/image.h>

#include <atomic>

namespace qzstereo
{

struct MatchShared
{
  const MatchingCost* cost = nullptr;
  gimage::Image<float>* result = nullptr;
  int minDisparity = 0;
  int words = 0;  // D, a multiple of 16
  unsigned short P1 = 0, P2 = 0;
  double meanGradient = 0;  // already limited so that P2 * meanGradient <= 65535
  int side = 0;             // 0: left image is the reference, 1: right image

  // One per image row, initial value 0; null when the rows run in one thread.
  gutil::Semaphore* const* rowSemaphores = nullptr;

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
