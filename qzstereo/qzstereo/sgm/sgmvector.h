// Cost-vector operations of the CPU semi-global matcher on D unsigned 16-bit
// entries (entry d belongs to disparity index d). Every addition saturates at
// 65535. These are the plain forms; the aggregation uses vector forms with
// the same results.
#pragma once

namespace qzstereo
{

// P2' of a step between pixels of intensities a and b: scaledP2 / |a - b|
// (truncating) when they differ, else scaledP2.
inline unsigned short adaptP2(unsigned short a, unsigned short b, unsigned short scaledP2)
{
  const int diff = a > b ? a - b : b - a;
  return diff >= 1 ? static_cast<unsigned short>(scaledP2 / diff) : scaledP2;
}

// out[d] = min(in[d], in[d - 1] + P1, in[d + 1] + P1, P2'), the neighbours
// only where they exist. out may be in.
void step(unsigned short* out, const unsigned short* in, int D, unsigned short P1, unsigned short P2);

// Minimum m of the entries and the winning index. Ties: entry d belongs to
// lane d mod 16, each lane is represented by its largest index holding m,
// and among those lanes the one whose lane number read backwards in 4 bits
// is largest wins (order 15, 7, 11, 3, 13, 5, 9, 1, 14, 6, 10, 2, 12, 4, 8, 0).
int findMinimum(const unsigned short* values, int D, unsigned short& minimum);

// path[d] += costs[d]; then every entry is reduced by the minimum. Returns
// the winner of findMinimum.
int addMatchingCostAndNormalize(unsigned short* path, const unsigned short* costs, int D);

// Lane of the tie rule among the lanes set in mask (bit l = lane l holds the
// minimum; mask is not 0).
inline int pickMinimumLane(unsigned int mask)
{
  // Move bit l to bit reverse4(l): swap index bits 0 and 3, then 1 and 2.
  unsigned int t = ((mask >> 7) ^ mask) & 0x00aau;
  mask ^= t ^ (t << 7);
  t = ((mask >> 2) ^ mask) & 0x0c0cu;
  mask ^= t ^ (t << 2);
  const int q = 31 - __builtin_clz(mask);
  return ((q & 1) << 3) | ((q & 2) << 1) | ((q & 4) >> 1) | ((q & 8) >> 3);
}

inline unsigned short saturatingAdd(unsigned short a, unsigned short b)
{
  const unsigned int s = static_cast<unsigned int>(a) + b;
  return static_cast<unsigned short>(s > 65535u ? 65535u : s);
}

}
