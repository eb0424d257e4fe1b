// Whole-vector operations of the aggregation passes, in a plain form and an
// AVX2 form with identical results. D is a multiple of 16; the AVX2 forms
// need 32-byte aligned vectors.
#pragma once

namespace qzstereo
{

// out = step(in, P1, P2) + costs (saturating); returns the winner of
// findMinimum of out and its minimum in m. out may be in.
int stepAddScalar(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                  unsigned short P1, unsigned short P2, unsigned short& m);
int stepAddAvx2(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                unsigned short P1, unsigned short P2, unsigned short& m);

// The same without the winner (returns nothing but m).
void stepAddMinimumScalar(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                          unsigned short P1, unsigned short P2, unsigned short& m);
void stepAddMinimumAvx2(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                        unsigned short P1, unsigned short P2, unsigned short& m);

// Subtracts each minimum from its path vector, then sum = a + b + c + d
// (accumulate: sum += a + b + c + d), all saturating.
void normalizeSum4Scalar(unsigned short* sum, unsigned short* a, unsigned short ma, unsigned short* b,
                         unsigned short mb, unsigned short* c, unsigned short mc, unsigned short* d,
                         unsigned short md, int D, bool accumulate);
void normalizeSum4Avx2(unsigned short* sum, unsigned short* a, unsigned short ma, unsigned short* b,
                       unsigned short mb, unsigned short* c, unsigned short mc, unsigned short* d,
                       unsigned short md, int D, bool accumulate);

int findMinimumAvx2(const unsigned short* values, int D, unsigned short& minimum);

// Whether the unnormalised kernels are exact for a match whose costs are at
// most maxCost and whose penalties P2' are at most scaledP2: a step's output
// is at most P2', so every path entry stays at most scaledP2 + maxCost and
// every minimum at most maxCost, and the eight paths of a
// pixel sum to at most 8 (scaledP2 + maxCost).
inline bool unsaturatedPathsFit(unsigned int scaledP2, unsigned int maxCost)
{
  return 8u * (scaledP2 + maxCost) <= 65535u;
}

// One pixel of a row after the first: the four path steps into out[p] from
// in[p] with the penalties P2[p] (out[p] may be in[p]), each plus costs and
// normalised, then sumOut = their sum (accumulate: sumOut = sum + their
// sum; sumOut may be sum).
struct PixelPaths
{
  unsigned short* out[4];
  const unsigned short* in[4];
  unsigned short P2[4];
  const unsigned short* costs;
  // Minimum of each in[p], for the kernels whose paths are kept
  // unnormalised (the others ignore it).
  unsigned short inMinimum[4];
  const unsigned short* sum;
  unsigned short* sumOut;
  int D;
  unsigned short P1;
  bool accumulate;
};

// What aggregatePixel reports: the path winners (when asked for) and, when
// asked for, the winner and minimum of the sum.
struct PixelWinners
{
  int path[4];
  int sum;
  unsigned short sumMinimum;
  unsigned short pathMinimum[4];  // minima of out[p], from the unnormalised kernels
};

void aggregatePixelScalar(const PixelPaths& p, bool pathWinners, bool sumWinner, PixelWinners& w);
void aggregatePixelAvx2(const PixelPaths& p, bool pathWinners, bool sumWinner, PixelWinners& w);

// The pixel with unnormalised paths: in[p] stands for the normalised path
// in[p] - inMinimum[p]; out[p] = step(that, P1, P2[p]) + costs is stored as
// it is, with its minimum in pathMinimum[p]; sumOut = out[0] + ... + out[3]
// (accumulate: plus sum), without saturation. Such a sum is the exact one
// raised by a constant, which changes neither its winner nor the
// differences of its entries, and out[p] - pathMinimum[p] is the exact
// normalised path, as long as nothing reaches 65535: see
// unsaturatedPathsFit.
void aggregatePixelUnsaturatedScalar(const PixelPaths& p, bool pathWinners, bool sumWinner, PixelWinners& w);
void aggregatePixelUnsaturatedAvx2(const PixelPaths& p, bool pathWinners, bool sumWinner, PixelWinners& w);

// One of the pixel kernels above for one D and one choice of winners, so
// that a run of pixels chooses it once.
using PixelKernel = void (*)(const PixelPaths& p, PixelWinners& w);

// aggregatePixel... (unnormalised: aggregatePixelUnsaturated...) for D and
// the winners asked for.
PixelKernel pixelKernelScalar(int D, bool unnormalised, bool pathWinners, bool sumWinner);
PixelKernel pixelKernelAvx2(int D, bool unnormalised, bool pathWinners, bool sumWinner);

}
