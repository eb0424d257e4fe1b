// The outside trigger on line 1 of a simulated ace 2 USB camera: which
// edges of the source's pulses start a frame, when, and for how long it
// exposes.
#include <camera_model.h>
#include <simcam_config.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct EdgeCase
{
  const char* what;
  int64_t activation; // RisingEdge, FallingEdge, AnyEdge
  bool inverted;
  int64_t exposureMode; // Timed, TriggerWidth
  bool firstTaken;
  bool secondTaken;
  double firstExposureUs;
  double secondExposureUs;
};

// Pulses of 2 ms at 10 Hz, 100 us late at this camera; its own exposure
// time is 5 ms.
TEST(SimCamTriggerLine, EdgesAfterTheInverterStartTheFramesTheActivationSelects)
{
  const EdgeCase cases[] = {
    {"rising", 0, false, 0, true, false, 5000, 0},
    {"falling", 1, false, 0, false, true, 0, 5000},
    {"rising inverted", 0, true, 0, false, true, 0, 5000},
    {"falling inverted", 1, true, 0, true, false, 5000, 0},
    {"any edge", 2, false, 0, true, true, 5000, 5000},
    {"trigger width", 2, false, 1, true, true, 2000, 98000},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    simcam::CameraSpec spec;
    spec.id = "c";
    spec.featureSets = {"standard", "chunks", "ace2usb"};
    spec.triggerRate = 10;
    spec.triggerWidthUs = 2000;
    spec.triggerLatencyUs = 100;
    spec.values["ExposureTime"] = "5000";
    simcam::CameraModel model(spec);
    ASSERT_TRUE(model.SetInt("TriggerMode", 1));
    EXPECT_FALSE(model.HearsOutsideTrigger());
    ASSERT_TRUE(model.SetInt("TriggerSource", 1)); // Line1
    EXPECT_TRUE(model.HearsOutsideTrigger());
    ASSERT_TRUE(model.SetInt("TriggerActivation", c.activation));
    ASSERT_TRUE(model.SetInt("LineInverter", c.inverted ? 1 : 0));
    ASSERT_TRUE(model.SetInt("ExposureMode", c.exposureMode));
    // Edges 6 and 7: pulse 3, rising at 300 ms, falling 2 ms later.
    simcam::CameraModel::OutsideStart start;
    ASSERT_EQ(model.OutsideFrame(6, start), c.firstTaken);
    if (c.firstTaken) {
      EXPECT_EQ(start.startNs, 300100000u);
      EXPECT_DOUBLE_EQ(start.exposureUs, c.firstExposureUs);
      EXPECT_EQ(start.minPeriodNs, 0u);
    }
    ASSERT_EQ(model.OutsideFrame(7, start), c.secondTaken);
    if (c.secondTaken) {
      EXPECT_EQ(start.startNs, 302100000u);
      EXPECT_DOUBLE_EQ(start.exposureUs, c.secondExposureUs);
    }
  }
}

// A camera without "TriggerActivation" starts its frames at the rising
// edges, as the wired line and the counters of any camera do.
TEST(SimCamTriggerLine, WithoutAnActivationTheRisingEdgeStartsTheFrame)
{
  simcam::CameraSpec spec;
  spec.id = "c";
  spec.featureSets = {"standard", "chunks", "ace2usb"};
  spec.without = {"TriggerActivation"};
  spec.triggerRate = 10;
  spec.triggerWidthUs = 2000;
  simcam::CameraModel model(spec);
  ASSERT_TRUE(model.SetInt("TriggerMode", 1));
  ASSERT_TRUE(model.SetInt("TriggerSource", 1)); // Line1
  simcam::CameraModel::OutsideStart start;
  EXPECT_TRUE(model.OutsideFrame(6, start));
  EXPECT_FALSE(model.OutsideFrame(7, start));
  ASSERT_TRUE(model.SetInt("LineInverter", 1));
  EXPECT_FALSE(model.OutsideFrame(6, start));
  EXPECT_TRUE(model.OutsideFrame(7, start));
}

// The first edge at or after a time, and the frame rate's spacing while it
// is enabled.
TEST(SimCamTriggerLine, FirstEdgeAndEnabledFrameRate)
{
  simcam::CameraSpec spec;
  spec.id = "c";
  spec.featureSets = {"standard", "chunks", "ace2usb"};
  spec.triggerRate = 10;
  spec.triggerWidthUs = 2000;
  simcam::CameraModel model(spec);
  EXPECT_EQ(model.FirstOutsideEdge(0), 0u);
  EXPECT_EQ(model.FirstOutsideEdge(1), 1u);
  EXPECT_EQ(model.FirstOutsideEdge(2000000), 1u);
  EXPECT_EQ(model.FirstOutsideEdge(2000001), 2u);
  EXPECT_EQ(model.FirstOutsideEdge(100000000), 2u);
  ASSERT_TRUE(model.SetInt("AcquisitionFrameRateEnable", 1));
  simcam::CameraModel::OutsideStart start;
  ASSERT_TRUE(model.OutsideFrame(0, start));
  // The camera's start value of 10 frames per second.
  EXPECT_EQ(start.minPeriodNs, 100000000u);
}

} // namespace
