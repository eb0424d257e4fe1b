// The depth path as a user would write it with OpenCV instead: both camera
// images remapped with the pair's rectification (and reduced to the
// matching scale), StereoSGBM in MODE_SGBM_3WAY on all threads over a given
// disparity range and filterSpeckles, fed by a camera of the given frame
// rate that hands over its newest pair whenever the previous one is done.
#pragma once

#include "depth_path_set.h"

#include <gutil/properties.h>

#include <memory>

namespace qzbench
{

struct OpenCvSettings
{
  int scale = 1;          // the matched images are this many times smaller than the camera's
  int minDisparity = 0;   // at the matching scale
  int disparities = 16;   // count, at the matching scale
  int speckleSize = 0;    // largest speckle removed, pixels at the matching scale
};

struct OpenCvFigures
{
  int images = 0;
  double imagesPerSecond = 0;
  double cpuMsPerImage = 0;   // processor time of the whole process
  double medianMs = 0;        // wall time of one image, from the camera's pair to the filtered disparities
  double validPercent = 0;    // of the last disparity image
};

class OpenCvDepthPath
{
  public:

    // calibration: keys "camera.0." (left) and "camera.1." (right), as the
    // device reports it; throws when it does not describe the pair.
    OpenCvDepthPath(const GreyPair& pair, const gutil::Properties& calibration, const OpenCvSettings& settings);
    ~OpenCvDepthPath();

    const OpenCvSettings& settings() const;
    // The disparity count of StereoSGBM: the settings' rounded up to 16.
    int disparityCount() const;

    // Pairs of a camera at rate Hz for the seconds, after a warm-up.
    OpenCvFigures run(double seconds, double rate);

  private:

    struct State;
    std::unique_ptr<State> state;
};

}
