/*
 * Times an OpenCV stereo pipeline on one fixed image pair, as a reference for the depth path. The
 * constructor computes the rectification maps and the matcher once; process then remaps,
 * optionally shrinks, matches and removes speckles, reusing the buffers in State. run calls it at
 * the pace of a camera and derives the figures from wall-clock time, processor time and the last
 * disparity image.
 */
#include "depth_path_opencv.h"

#include "benchtiming.h"

#include <gmath/camera/pinholecamera.h>
#include <gutil/thread.h>
#include <qzstereo/geometry/rectifyplanar.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace qzbench
{

namespace
{

// The maps of cv::remap from the rectified image to the camera image.
void rectificationMaps(const qzstereo::RectifyPlanar& rectify, cv::Mat& mapX, cv::Mat& mapY)
{
  const int w = static_cast<int>(rectify.getTargetWidth()), h = static_cast<int>(rectify.getTargetHeight());
  mapX.create(h, w, CV_32F);
  mapY.create(h, w, CV_32F);
  for (int k = 0; k < h; ++k)
  {
    for (int i = 0; i < w; ++i)
    {
      rectify.getSourcePixel(mapX.at<float>(k, i), mapY.at<float>(k, i), i, k);
    }
  }
}

// The copy takes the byte count from the vector, so image must hold exactly width * height bytes.
cv::Mat toMat(const GreyPair& pair, const std::vector<unsigned char>& image)
{
  cv::Mat m(pair.height, pair.width, CV_8U);
  std::memcpy(m.data, image.data(), image.size());
  return m;
}

}

struct OpenCvDepthPath::State
{
  OpenCvSettings settings;
  cv::Mat left, right;                        // camera images
  cv::Mat leftX, leftY, rightX, rightY;       // rectification maps
  cv::Mat leftRect, rightRect, leftSmall, rightSmall, disparity;
  cv::Ptr<cv::StereoSGBM> sgbm;

  void process()
  {
    cv::remap(left, leftRect, leftX, leftY, cv::INTER_LINEAR);
    cv::remap(right, rightRect, rightX, rightY, cv::INTER_LINEAR);
    // Pointers select the matcher's input, so at scale 1 the rectified images are used without a
    // copy.
    const cv::Mat* l = &leftRect;
    const cv::Mat* r = &rightRect;
    if (settings.scale > 1)
    {
      // Rounds up so that a partial last column or row is kept: 1281 columns at scale 2 give 641.
      const cv::Size size((leftRect.cols + settings.scale - 1) / settings.scale,
                          (leftRect.rows + settings.scale - 1) / settings.scale);
      cv::resize(leftRect, leftSmall, size, 0, 0, cv::INTER_AREA);
      cv::resize(rightRect, rightSmall, size, 0, 0, cv::INTER_AREA);
      l = &leftSmall;
      r = &rightSmall;
    }
    sgbm->compute(*l, *r, disparity);
    // Disparities in 1/16 pixel; segments differing by more than 1 pixel
    // are apart, as in our filter.
    const int invalid = (settings.minDisparity - 1) * 16;
    // Pixels of removed segments get the same value the matcher gives to unmatched ones, one whole
    // disparity below the minimum: -16 for a minimum of 0.
    cv::filterSpeckles(disparity, invalid, settings.speckleSize, 16);
  }
};

OpenCvDepthPath::OpenCvDepthPath(const GreyPair& pair, const gutil::Properties& calibration,
                                 const OpenCvSettings& settings)
    : state(new State)
{
  // Has to come before the matcher is created, because disparityCount reads the stored settings.
  state->settings = settings;
  state->left = toMat(pair, pair.left);
  state->right = toMat(pair, pair.right);
  const gmath::PinholeCamera left(calibration, 0), right(calibration, 1);
  rectificationMaps(qzstereo::RectifyPlanar(left, right, true, -1, -1, -1.0), state->leftX, state->leftY);
  rectificationMaps(qzstereo::RectifyPlanar(left, right, false, -1, -1, -1.0), state->rightX, state->rightY);
  // The block size is 5, and the two smoothness penalties scale with its area of 25 pixels. The
  // matcher's own speckle filter is off (the two zeros before the mode), as process filters
  // speckles itself.
  state->sgbm = cv::StereoSGBM::create(settings.minDisparity, disparityCount(), 5, 8 * 25, 32 * 25, 1, 0, 10, 0, 0,
                                       cv::StereoSGBM::MODE_SGBM_3WAY);
}

OpenCvDepthPath::~OpenCvDepthPath() = default;

const OpenCvSettings& OpenCvDepthPath::settings() const
{
  return state->settings;
}

int OpenCvDepthPath::disparityCount() const
{
  // StereoSGBM requires a multiple of 16, so the count is rounded up: 202 becomes 217 / 16 * 16 =
  // 208.
  return (state->settings.disparities + 15) / 16 * 16;
}

OpenCvFigures OpenCvDepthPath::run(double seconds, double rate)
{
  cv::setNumThreads(gutil::Thread::getProcessingUnits());
  for (int i = 0; i < 3; ++i)
  {
    state->process();  // warm-up: buffers, OpenCV's threads
  }
  using Clock = std::chrono::steady_clock;
  // The lower bound on the rate avoids a division by zero.
  const auto period = std::chrono::duration<double>(1.0 / std::max(rate, 1e-3));
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // Taken after the warm-up, so that its processor time is not charged to the measured images.
  const double cpu = processCpuSeconds();
  OpenCvFigures f;
  std::vector<double> ms;
  auto next = start;
  while (true)
  {
    std::this_thread::sleep_until(next);
    const auto begin = Clock::now();
    if (begin >= end)
    {
      break;
    }
    state->process();
    ++f.images;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    // The camera's next pair after this one is done.
    const double ticks = std::ceil(std::chrono::duration<double>(Clock::now() - start) / period);
    // Pairs that fall due during processing are dropped, not queued. At 25 images per second, work
    // ending 90 ms after the start gives ceil(2.25) = 3 ticks, so the next pair begins at 120 ms.
    next = start + std::chrono::duration_cast<Clock::duration>(ticks * period);
  }
  // Over the time the loop ran, the last pair's processing included.
  f.imagesPerSecond = f.images / std::chrono::duration<double>(Clock::now() - start).count();
  if (!ms.empty())
  {
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
  }
  f.cpuMsPerImage = f.images > 0 ? (processCpuSeconds() - cpu) * 1e3 / f.images : 0.0;
  const int invalid = (state->settings.minDisparity - 1) * 16;
  // Counts the disparity image of the last processed pair; the warm-up leaves one even if the loop
  // processed none.
  f.validPercent = 100.0 * cv::countNonZero(state->disparity > invalid) / std::max<size_t>(1, state->disparity.total());
  return f;
}

}
