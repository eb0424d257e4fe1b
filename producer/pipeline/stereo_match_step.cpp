/*
 * Turns a rectified pair into a disparity image: matchImagePair fixes the scale, then the search
 * range, then feeds grey images at that scale to the cost objects and runs the matcher on them.
 * The range weighs the depth limits against the number of disparities the matcher allows at the
 * reduced size. A second pair adds a second cost to the same match. The matcher and the cost
 * objects belong to the caller.
 */
#include <pipeline/stereo_match_step.h>

#include <pipeline/disparity_smoothing_step.h>
#include <pipeline/minimum_segment_size.h>

#include <gimage/image.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Larger disparity counts than this are never asked for; the matcher
// refuses far smaller ones already.
constexpr double kDisparityLimit = 1 << 30;

// Limited while still a double, because converting a value beyond the range of int is undefined;
// an infinite quotient becomes 2^30.
int toDisparity(double value) { return static_cast<int>(std::min(value, kDisparityLimit)); }

// The image as the matcher sees it: grey, reduced by the factor.
void prepareImage(gimage::Image<unsigned char>& target, const gimage::Image<unsigned char>& source, int factor)
{
  if (source.getDepth() == 3) {
    gimage::Image<unsigned char> grey;
    gimage::convertToGrey(grey, source);
    gimage::downscaleImage(target, grey, factor);
  } else {
    gimage::downscaleImage(target, source, factor);
  }
}

// Keeps the later casts to int from turning huge register values negative.
uint32_t clampToInt(uint32_t value) { return std::min<uint32_t>(value, std::numeric_limits<int>::max()); }

} // namespace

int matchScale(uint32_t depthQuality) { return depthQuality < 2 ? 1 : static_cast<int>(clampToInt(depthQuality)); }

// At qualities 0 and 1 the second pair is halved although the first stays full size; from 2 on
// both share one scale.
int secondPairScale(uint32_t depthQuality) { return depthQuality < 2 ? 2 : matchScale(depthQuality); }

MatchRange computeMatchRange(float f, float t, int s, float minDepth, float maxDepth, int maximumRange)
{
  MatchRange r;
  const float ft = (f / static_cast<float>(s)) * t;
  // The nearest depth is not taken below 2.5 baselines. With f 1000, t 0.1, s 2 and a minimum of
  // 0.1, ft is 50 and zMinEff 0.25, so dmax becomes 50 / 0.25 + 1 = 201.
  const float zMinEff = std::max(2.5f * t, minDepth);
  const float zMaxEff = std::max(zMinEff, maxDepth);
  if (!std::isfinite(ft) || !(ft > 0.0f) || !std::isfinite(zMinEff) || !(zMinEff > 0.0f))
    return r;

  int dmax = toDisparity(std::ceil(static_cast<double>(ft / zMinEff)) + 1.0);
  dmax = std::max(dmax, 32);
  int range = std::min(dmax + 1, maximumRange);
  int dmin = 0;
  // Disparities 0 to dmax do not all fit, so the search starts at the farthest depth instead. With
  // ft 50, room for 128 and a farthest depth of 1 m, dmin is 50 and the search ends at 177.
  if (range <= dmax) {
    if (std::isfinite(zMaxEff))
      dmin = toDisparity(std::floor(static_cast<double>(ft / zMaxEff)));
    // A start that would run past dmax moves down: for 0.5 m, dmin 100 would end at 227, so with
    // dmax 201 it becomes 74.
    if (static_cast<long>(dmin) + range > static_cast<long>(dmax) + 1)
      dmin = dmax + 1 - range;
    range = std::max(range, 32);
  }
  r.usable = true;
  r.dmin = dmin;
  r.range = range;
  r.reducedDepthRange = range <= dmax - dmin;
  r.minDepth = std::max(zMinEff, ft / static_cast<float>(dmin + range));
  // The 1e-9 avoids a division by zero when dmin is 0; the depth is then normally limited by 100 m
  // or zMaxEff.
  r.maxDepth = std::min(std::min(100.0f, zMaxEff), ft / std::max(static_cast<float>(dmin), 1e-9f));
  return r;
}

std::shared_ptr<DisparityImage> matchImagePair(const MatchRequest& request, const MatchSettings& settings,
                                               qzstereo::StereoMatching& sgm, qzstereo::CensusMatchingCost costs[2],
                                               MatchRange& range)
{
  const RectifiedImagePair& pair = *request.pair;
  const int s = matchScale(settings.depthQuality);
  const int s2 = secondPairScale(settings.depthQuality);
  const uint32_t seg = minimumSegmentSize(settings.depthSeg, s);
  const long w = pair.left->getWidth();
  const long h = pair.left->getHeight();
  // Rounded up: 1281 pixels at scale 2 give 641.
  const long width = (w + s - 1) / s;
  const long height = (h + s - 1) / s;

  range = computeMatchRange(pair.focalLength, pair.baseline, s, settings.minDepth, settings.maxDepth,
                            sgm.getMaximumDisparityRange(width, height));
  range.width = width;
  range.height = height;

  auto image = std::make_shared<DisparityImage>(request.pair, width, height);
  image->reducedDepthRange = range.reducedDepthRange;
  image->minDepth = range.minDepth;
  image->maxDepth = range.maxDepth;
  image->noise = s <= 2 ? request.noise * 0.5f : request.noise / static_cast<float>(s);
  image->scale = s;
  if (!range.usable) {
    image->disparity.setSize(0, 0, 0);
    return image;
  }

  try {
    if (s == 1) {
      if (pair.left->getDepth() == 3)
        gimage::convertToGrey(image->left, *pair.left);
      else
        image->left = *pair.left;
      costs[0].setImages(image->left, *pair.right);
    } else {
      prepareImage(image->left, *pair.left, s);
      gimage::Image<unsigned char> right;
      prepareImage(right, *pair.right, s);
      costs[0].setImages(image->left, right);
    }
    int count = 1;
    if (request.secondPair) {
      gimage::Image<unsigned char> left2, right2;
      prepareImage(left2, *request.secondPair->left, s2);
      prepareImage(right2, *request.secondPair->right, s2);
      costs[1].setImages(left2, right2);
      count = 2;
    }
    qzstereo::MatchingCost* const costList[2] = {&costs[0], &costs[1]};
    // A single pair's smoothing is the match's last step and may run apart
    // from it; the fusion of two pairs smooths inside the match.
    const bool defer = settings.smooth && settings.deferSmoothing && count == 1;
    // Zero iterations leave smoothing out of the match, both when it is not wanted and when it is
    // deferred; only the deferred case is marked Due below.
    sgm.matchMultiple(image->disparity, costList, count, false, range.dmin, range.range, true,
                      static_cast<int>(clampToInt(seg)), 0, settings.smooth && !defer ? kSmoothIterations : 0);
    if (settings.smooth)
      image->smoothing = defer ? MatchSmoothing::Due : MatchSmoothing::Done;
  } catch (...) {
    image->disparity.setSize(0, 0, 0);
    throw;
  }
  return image;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
