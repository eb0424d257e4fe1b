// The post-filtering of one disparity image, in place: border smoothing,
// removal of small segments, filling of gaps, and the confidence, depth and
// depth-error limits.
#pragma once

#include <pipeline/minimum_segment_size.h>
#include <records/disparity_image.h>

#include <cstdint>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// The depth filter registers as one image uses them.
struct DisparityFilterSettings
{
  int32_t depthFill = 3;         // largest disparity step at the border of a gap that is filled; 0: no filling
  int32_t depthSeg = 200;        // smallest segment in pixels of the full-resolution image
  float depthMinConf = 0.5f;
  float depthMinDepth = 0.1f;    // metres
  float depthMaxDepth = 100.0f;
  float depthMaxDepthErr = 100.0f;
};

// Filters the planes of image in place with the settings, each step on the
// worker threads; regionParents is the reusable working memory of the
// removal of small segments (kept by the calling thread from image to
// image). An image without pixels is left alone. Every invalidated pixel
// gets disparity +infinity, confidence 0 and error 0.
void filterDisparityImage(DisparityImage& image, const DisparityFilterSettings& settings,
                          std::vector<unsigned int>& regionParents);

// The limits alone: every pixel with a finite disparity d whose confidence
// is not at least minConf, whose depth (t fd) / d lies outside [zMin, zMax]
// or whose depth error (fd e t) / d² exceeds maxDepthErr is invalidated;
// pixels with an infinite or undefined disparity keep their values. Rows in
// bands on the worker threads.
void applyDepthLimits(gimage::Image<float>& disparity, float fd, float baseline, float minConf, float zMin,
                      float zMax, float maxDepthErr);

} // namespace qz_depth_engine
} // namespace GenTLCore
