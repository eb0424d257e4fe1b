// One aggregation path of the GPU matcher walked by one warp (see
// sgmgpuwarp.h), shared by the CUDA kernels and their host model.
#pragma once

#include <qzstereo/sgmgpu/sgmgpupixel.h>

namespace qzstereo
{

// Path directions in the order of the winner planes.
enum PathDirection
{
  pathDown = 0,
  pathRight = 1,
  pathLeft = 2,
  pathDownRight = 3,
  pathDownLeft = 4,
  pathUpRight = 5,
  pathUpLeft = 6,
  pathUp = 7
};

constexpr int pathDirections = 8;

// What a path does with the sum: store (the first direction), add with
// saturation, or add and select the disparity (the last direction).
enum PathSumMode
{
  pathStore,
  pathAdd,
  pathAddSelect
};

struct PathStart
{
  int x, y, dx, dy;
};

QZ_HOST_DEVICE inline int pathCount(int direction, int w, int h)
{
  switch (direction)
  {
    case pathDown:
    case pathUp:
      return w;
    case pathRight:
    case pathLeft:
      return h;
    default:
      return w + h - 1;
  }
}

// Start pixel and step of path k.
QZ_HOST_DEVICE inline PathStart pathStart(int direction, int k, int w, int h)
{
  switch (direction)
  {
    case pathDown:
      return {k, 0, 0, 1};
    case pathRight:
      return {0, k, 1, 0};
    case pathLeft:
      return {w - 1, k, -1, 0};
    case pathDownRight:
      return {k + 1 - h > 0 ? k + 1 - h : 0, h - 1 - k > 0 ? h - 1 - k : 0, 1, 1};
    case pathDownLeft:
      return k < w ? PathStart{k, 0, -1, 1} : PathStart{w - 1, k + 1 - w, -1, 1};
    case pathUpRight:
      return k < h - 1 ? PathStart{0, k, 1, -1} : PathStart{k - h + 1, h - 1, 1, -1};
    case pathUpLeft:
      return k < w ? PathStart{k, h - 1, -1, -1} : PathStart{w - 1, h - 2 - (k - w), -1, -1};
    default:
      return {k, h - 1, 0, -1};
  }
}

// Arguments of one aggregation kernel.
struct PathArguments
{
  unsigned int* sum;
  unsigned short* winners;  // the direction's plane
  const unsigned int* cost;
  const unsigned char* image;
  float* disparity;         // pathAddSelect only
  int w, h, words;
  unsigned int P1;
  unsigned int P2;
};

QZ_HOST_DEVICE inline PathArguments makePathArguments(unsigned int* sum, unsigned short* winners, float* disparity,
                                                    const unsigned int* cost, const unsigned char* image, int w,
                                                    int h, int words, unsigned int P1, unsigned int P2)
{
  PathArguments a;
  a.sum = sum;
  a.winners = winners;
  a.cost = cost;
  a.image = image;
  a.disparity = disparity;
  a.w = w;
  a.h = h;
  a.words = words;
  a.P1 = P1;
  a.P2 = P2;
  return a;
}

// Words per warp in shared memory: two path rows with a guard word on
// either side.
QZ_HOST_DEVICE inline int pathRowWords(int words)
{
  return 2 * (words + 2);
}

// Clears both path rows and sets their guards.
template <class Warp>
QZ_HOST_DEVICE void initPathCost(Warp& warp, unsigned int* rows, int words)
{
  warp.forLanes([&](int lane) {
    for (int i = lane; i < words; i += warpLanes)
    {
      rows[1 + i] = 0;
      rows[words + 3 + i] = 0;
    }
    if (lane == 0)
    {
      rows[0] = pathGuardWord;
      rows[words + 1] = pathGuardWord;
      rows[words + 2] = pathGuardWord;
      rows[2 * words + 3] = pathGuardWord;
    }
  });
  warp.sync();
}

// Walks path k of the direction; rows is the warp's shared memory of
// pathRowWords(words) words.
template <class Warp>
QZ_HOST_DEVICE void aggregatePath(Warp& warp, unsigned int* rows, const PathArguments& a, int direction, int k,
                                  PathSumMode mode)
{
  const int W = a.words;
  initPathCost(warp, rows, W);
  unsigned int* previous = rows + 1;
  unsigned int* current = rows + W + 3;

  const PathStart s = pathStart(direction, k, a.w, a.h);
  const unsigned int P1x4 = setPackedU8(a.P1 > 255u ? 255u : a.P1);
  unsigned int before = 0;
  bool first = true;
  for (int x = s.x, y = s.y; x >= 0 && x < a.w && y >= 0 && y < a.h; x += s.dx, y += s.dy)
  {
    const unsigned long p = static_cast<unsigned long>(y) * a.w + x;
    const unsigned int intensity = a.image[p];
    const unsigned int P2x4 = first ? 0u : setPackedU8(adaptP2GPU(a.P2, intensity, before));
    const unsigned int* cost = a.cost + p * W;
    unsigned int* sum = a.sum + p * W;

    // Path cost of the pixel and the lanes' minima.
    typename Warp::template Lanes<unsigned int> laneMin;
    warp.forLanes([&](int lane) {
      unsigned int m = 0xFFFFFFFFu;
      for (int i = lane; i < W; i += warpLanes)
      {
        const unsigned int L = first ? cost[i]
                                     : stepPathWord(previous[i - 1], previous[i], previous[i + 1], cost[i], P1x4,
                                                    P2x4);
        current[i] = L;
        m = minPackedU8(m, L);
      }
      laneMin[lane] = minByte(m);
    });
    const unsigned int m4 = setPackedU8(warp.minAll(laneMin));

    // Normalise, find the path winner, add into the sum.
    typename Warp::template Lanes<unsigned int> candidate;
    typename Warp::template Lanes<SelectionSlot> selection;
    warp.forLanes([&](int lane) {
      unsigned int c = noDisparityIndex;
      LaneSelection sel;
      sel.reset();
      for (int i = lane; i < W; i += warpLanes)
      {
        const unsigned int L = subPackedU8(current[i], m4);
        current[i] = L;
        const unsigned int z = lastZeroIndex(L, i);
        c = z != noDisparityIndex ? z : c;
        const unsigned int S = mode == pathStore ? L : addPackedU8(sum[i], L);
        sum[i] = S;
        if (mode == pathAddSelect)
        {
          sel.add(S, i);
        }
      }
      candidate[lane] = c;
      selection[lane] = sel.candidate();
    });
    const unsigned int winner = warp.minAll(candidate);
    if (mode == pathAddSelect)
    {
      const SelectionSlot chosen = warp.selectAll(selection);
      warp.forLanes([&](int lane) {
        if (lane == 0)
        {
          a.disparity[p] = selectedDisparity(chosen, 4 * W);
        }
      });
    }
    warp.forLanes([&](int lane) {
      if (lane == 0)
      {
        a.winners[p] = static_cast<unsigned short>(winner);
      }
    });
    warp.sync();

    unsigned int* t = previous;
    previous = current;
    current = t;
    before = intensity;
    first = false;
  }
}

}
