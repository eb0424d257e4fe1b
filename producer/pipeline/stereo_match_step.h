// The matching of one request: scale, disparity search range, cost images
// and the semi-global matching of a rectified pair (and the second pair of a
// double shot) into a disparity image.
#pragma once

#include <records/disparity_image.h>
#include <records/rectified_image_pair.h>

#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/match/stereomatching.h>

#include <cstdint>
#include <memory>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// Work of the matcher thread; an empty pair is the wake-up request.
struct MatchRequest
{
  std::shared_ptr<const RectifiedImagePair> pair;
  std::shared_ptr<const RectifiedImagePair> secondPair; // of a double shot
  float noise = 0.0f;
};

// The depth registers as one request uses them.
struct MatchSettings
{
  uint32_t depthQuality = 2;  // reduction factor; 0 and 1 both mean full size
  uint32_t depthSeg = 200;    // pixels of the full-size image
  float minDepth = 0.1f;      // metres
  float maxDepth = 100.0f;
  bool smooth = true;
  // Leaves the smoothing of a single-pair match to the smoothing stage
  // (DisparityImage::smoothing Due) instead of running it in the match.
  bool deferSmoothing = false;
};

// The disparity search of one request at scale s: disparities dmin ...
// dmin + range - 1 of the images reduced by s.
struct MatchRange
{
  long width = 0;             // size of the reduced images
  long height = 0;
  bool usable = false;        // false: focal length, baseline or depth limits unusable
  int dmin = 0;
  int range = 0;
  bool reducedDepthRange = false;
  float minDepth = 0.0f;      // metres, what the range can see
  float maxDepth = 0.0f;

  int end() const { return dmin + range; }
};

// Scale of the first and of the second pair of a request.
int matchScale(uint32_t depthQuality);
int secondPairScale(uint32_t depthQuality);

// The search range for focal length f (pixels of the full-size images),
// baseline t (metres), scale s and the depth limits, when the matcher allows
// at most maximumRange disparities at the reduced size. A non-finite or
// non-positive f/s·t or effective minimum depth gives an unusable range.
MatchRange computeMatchRange(float f, float t, int s, float minDepth, float maxDepth, int maximumRange);

// Matches the request into a new disparity image (its disparity plane empty
// when the range is unusable) with the matcher and the two cost objects.
// Failures of the cost objects and the matcher propagate. range receives
// the range that was used.
std::shared_ptr<DisparityImage> matchImagePair(const MatchRequest& request, const MatchSettings& settings,
                                               qzstereo::StereoMatching& sgm, qzstereo::CensusMatchingCost costs[2],
                                               MatchRange& range);

} // namespace qz_depth_engine
} // namespace GenTLCore
