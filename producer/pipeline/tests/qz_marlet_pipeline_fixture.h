// The simulated network stereo camera for the pipeline's tests: 32 x 24
// images, focal length 40, principal point (16, 12), baseline 0.1, 8 ms
// exposures.
#pragma once

#include "pipeline_fixture.h"
#include <support/qz_marlet_fixture.h>

#include <string>

namespace qztest {

class QZMarletPipelineTest : public qzmarlettest::QZMarletTest
{
protected:
  // The driver of the camera with `lines` added to its configuration; empty
  // when it cannot be made.
  HandlePtr<StereoCameraDevice> openCamera(const std::string& lines = std::string())
  {
    useCamera("21.04.0", "value.Width = 32|32|0|0|0\nvalue.Height = 24|48|0|0|0\nvalue.Scan3dFocalLength = 40\n"
                         "value.Scan3dPrincipalPointU = 16\nvalue.Scan3dPrincipalPointV = 12\n"
                         "value.Scan3dBaseline = 0.1\nvalue.ExposureTime = 8000\n" +
                           lines);
    std::shared_ptr<GenTLCore::qz_depth_engine::DeviceTagQZMarlet> t = tag();
    return t ? t->createDevice() : HandlePtr<StereoCameraDevice>();
  }
};

} // namespace qztest
