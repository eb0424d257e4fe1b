// The order of work of a match of the GPU matcher, shared by
// SemiGlobalMatchingGPU::match and its host model, so that the tested host
// path is the shipped order of steps, buffers and planes. An executor offers
// the steps on its memory (device memory and launches on the matcher's
// stream for CUDA, host memory and the kernels' host models for the model):
//   GpuMatchBuffers buffers(w, h, words)        the four work buffers
//   copyImage(image, w, h)                      the 8-bit left image
//   float meanGradient(scratch, image, w, h)    scratch: one float
//   computeCost(cost, w, h, words, minDisparity, scratch, scratchWords)
//   aggregatePaths(sum, winners, disparity, cost, image, w, h, words, P1, P2)
//   getConf(confidence, disparity, winners, w, h)
//   checkLeftRight(confidence, disparity, remap, w, h, disparities, leftBorder)
//   getSubPixelDisp(disparity, sum, w, h, disparities, minDisparity)
//   fillDisp(outConfidence, outDisparity, confidence, disparity, w, h)
//   segment(labels, disparity, w, h, maxDiff)
//   getSegmentSize(sizes, count, labels, w, h)
//   invalidateSmallSegments(disparity, confidence, labels, w, h, sizes, count, minSize)
//   smooth(iterations, disparity, confidence, out, w, h, workspace)
//   checkWork()                                 failures of the work become exceptions
//   std::vector<float> download(values, n)      n floats, after the work
//   checkDownload()                             failures of the copies become exceptions
#pragma once

#include <qzstereo/sgmgpu/sgmgpuplan.h>
#include <qzstereo/sgmgpu/sgmgpupixel.h>

#include <gimage/image.h>

#include <vector>

namespace qzstereo
{

// Work buffers of a match of w x h pixels and W words per pixel: cost and
// sum volumes of 4 * W bytes per pixel, eight winner planes of 16-bit
// values and the image buffer of 8 bytes per pixel (the 8-bit image, then
// the confidence and disparity planes).
struct GpuMatchBuffers
{
  void* cost;
  void* sum;
  void* winners;
  void* image;
};

struct GpuMatchRequest
{
  int minDisparity;
  int disparityCount;
  bool leftRightCheck;
  int minSegmentSize;
  int smoothIterations;
  unsigned short P1, P2;
};

inline float* gpuFloatPlane(void* buffer, unsigned long n, int plane)
{
  return static_cast<float*>(buffer) + plane * n;
}

// The match result of the w x h window of the cost object of the executor.
template <class Executor>
void runGpuMatch(Executor& e, gimage::Image<float>& result, long w, long h, const GpuMatchRequest& r)
{
  const int D = evaluatedDisparitiesGPU(r.disparityCount);
  const int W = D / 4;
  const unsigned long n = static_cast<unsigned long>(w) * static_cast<unsigned long>(h);
  const int wi = static_cast<int>(w);
  const int hi = static_cast<int>(h);

  if (n == 0)
  {
    result.setSize(w, h, 3);
    return;
  }
  checkLeftRightWidthGPU(w, r.leftRightCheck);
  const GpuMatchBuffers b = e.buffers(w, h, W);

  unsigned char* image = static_cast<unsigned char*>(b.image);
  float* confidence = gpuFloatPlane(b.image, n, 0);
  float* disparity = gpuFloatPlane(b.image, n, 1);
  unsigned int* costs = static_cast<unsigned int*>(b.cost);
  unsigned int* sums = static_cast<unsigned int*>(b.sum);
  unsigned short* winners = static_cast<unsigned short*>(b.winners);

  e.copyImage(image, w, h);
  const float G = e.meanGradient(static_cast<float*>(b.sum), image, wi, hi);
  const unsigned char P1k = kernelP1(r.P1);
  const unsigned short P2k = kernelP2(r.P2, G);

  e.computeCost(costs, w, h, W, r.minDisparity, sums, n * W);
  e.aggregatePaths(sums, winners, disparity, costs, image, wi, hi, W, P1k, P2k);
  e.getConf(confidence, disparity, winners, wi, hi);
  if (r.leftRightCheck)
  {
    // The cost volume is no longer needed and holds the remap.
    e.checkLeftRight(confidence, disparity, costs, wi, hi, D, r.minDisparity + 16);
  }
  e.getSubPixelDisp(disparity, static_cast<const unsigned char*>(b.sum), wi, hi, D,
                    static_cast<float>(r.minDisparity));

  // The sums are used up: their first planes hold the output from here on.
  float* outDisparity = gpuFloatPlane(b.sum, n, 0);
  float* outConfidence = gpuFloatPlane(b.sum, n, 1);
  e.fillDisp(outConfidence, outDisparity, confidence, disparity, wi, hi);

  if (r.minSegmentSize > 0)
  {
    unsigned int* labels = reinterpret_cast<unsigned int*>(gpuFloatPlane(b.sum, n, 2));
    unsigned int* sizes = reinterpret_cast<unsigned int*>(gpuFloatPlane(b.sum, n, 3));
    e.segment(labels, outDisparity, wi, hi, 1.0f);
    e.getSegmentSize(sizes, n, labels, wi, hi);
    e.invalidateSmallSegments(outDisparity, outConfidence, labels, wi, hi, sizes, n, r.minSegmentSize);
  }

  if (r.smoothIterations > 0)
  {
    e.smooth(r.smoothIterations, outDisparity, outConfidence, gpuFloatPlane(b.sum, n, 2), wi, hi,
             gpuFloatPlane(b.sum, n, 3));
    outDisparity = gpuFloatPlane(b.sum, n, 2);
  }
  e.checkWork();

  // The copies are checked too, so that a failure never reaches the result.
  const std::vector<float> d = e.download(outDisparity, n);
  const std::vector<float> c = e.download(outConfidence, n);
  e.checkDownload();

  result.setSize(w, h, 3);
  float* r0 = &result[0][0][0];
  float* r1 = r0 + n;
  float* r2 = r1 + n;
  for (unsigned long p = 0; p < n; p++)
  {
    r0[p] = d[p];
    r1[p] = c[p];
    r2[p] = resultError(d[p]);
  }
}

}
