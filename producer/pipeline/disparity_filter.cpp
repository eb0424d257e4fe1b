/*
 * Refines a disparity image in a fixed order: border smoothing and small-segment removal, then gap
 * filling, then the limits. Because the limits come last, filled pixels are tested too, and pixels
 * that the limits reject are not filled again. Planes 0, 1 and 2 hold disparity, confidence and
 * error; the limits invalidate the three together.
 */
#include <pipeline/disparity_filter.h>

#include <qzstereo/disparity/disparity_borders.h>
#include <qzstereo/disparity/disparity_interpolate.h>

#include <qzimage/parallel/rowbands.h>
#include <qzimage/segmentation/smallregions.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace GenTLCore {
namespace qz_depth_engine {

void applyDepthLimits(gimage::Image<float>& disparity, float fd, float baseline, float minConf, float zMin,
                      float zMax, float maxDepthErr)
{
  if (disparity.getDepth() < 3)
    return;
  const long w = disparity.getWidth();
  if (w <= 0 || disparity.getHeight() <= 0)
    return;
  float* d = disparity[0][0];
  float* c = disparity[1][0];
  float* e = disparity[2][0];
  const float tf = baseline * fd;
  const float inf = std::numeric_limits<float>::infinity();
  qzimage::forEachRowBand(disparity.getHeight(), qzimage::minBandRows(w), [&](long first, long end) {
    for (long i = first * w; i < end * w; ++i) {
      const float di = d[i];
      if (!std::isfinite(di))
        continue;
      // The negated comparison also rejects a NaN confidence.
      bool invalid = !(c[i] >= minConf);
      if (!invalid) {
        // With fd 1000 and baseline 0.1, a disparity of 50 lies at 100 / 50 = 2 m, and its error
        // of 0.5 becomes 1000 * 0.5 * 0.1 / 2500 = 0.02 m.
        const float z = tf / di;
        invalid = z < zMin || z > zMax || (fd * e[i] * baseline) / (di * di) > maxDepthErr;
      }
      if (invalid) {
        d[i] = inf;
        c[i] = 0.0f;
        e[i] = 0.0f;
      }
    }
  });
}

void filterDisparityImage(DisparityImage& image, const DisparityFilterSettings& settings,
                          std::vector<unsigned int>& regionParents)
{
  gimage::Image<float>& disparity = image.disparity;
  if (disparity.getWidth() == 0 || disparity.getHeight() == 0)
    return;
  const int scale = image.scale > 0 ? image.scale : 1;
  const float f = image.pair ? image.pair->focalLength : 0.0f;
  const float t = image.pair ? image.pair->baseline : 0.0f;
  // The focal length must fit the reduced image: 1200 at scale 2 becomes 600. Without a pair f and
  // t are 0, so finite disparities get depth 0 and fail a positive minimum depth.
  const float fd = f / static_cast<float>(scale);
  const uint32_t m = minimumSegmentSize(static_cast<uint32_t>(settings.depthSeg), scale);

  if (image.noise > 0.0f) {
    qzstereo::smoothDisparityBorders(disparity, image.left, image.noise);
    if (m > 0)
      qzimage::invalidateSmallRegions(disparity, 1.0f, m, regionParents);
  }
  if (settings.depthFill > 0)
    qzstereo::interpolateDisparity(qzstereo::interpolationSmooth, disparity, static_cast<double>(settings.depthFill),
                                   static_cast<int>(std::min<uint32_t>(m, std::numeric_limits<int>::max())));

  // The baseline can raise the configured minimum: 0.16 m gives 2.5 * 0.16 = 0.4 m, which replaces
  // a setting of 0.1 m.
  const float zMin = std::max(2.5f * t, settings.depthMinDepth);
  applyDepthLimits(disparity, fd, t, settings.depthMinConf, zMin, settings.depthMaxDepth, settings.depthMaxDepthErr);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
