// A pair of simulated MATRIX VISION cameras, the right one's "Line4" wired to
// the left one's "Line0", for the tests of the mvBlueCOUGAR and mvBlueFOX3
// drivers.
#pragma once

#include "genicam_fixture.h"

#include <cameras/stereo_camera_device.h>

#include <chrono>
#include <string>
#include <thread>

namespace qzcamtest {

class MVPairTest : public GenICamTest
{
protected:
  // The two cameras of a family (feature set "mvbluecougar" on GigE Vision
  // or "matrixvision" on USB3 Vision) with extra lines for each camera, on
  // interfaces that no host has, so that no link speed of the host counts.
  void writePair(bool cougar, const std::string& left = std::string(), const std::string& right = std::string(),
                 const std::string& model = std::string())
  {
    // The producer reads its configuration when it is loaded again, once
    // nothing holds its cameras.
    cameras.clear();
    qzg::System::clearSystems();
    const std::string m = !model.empty() ? model : cougar ? "mvBlueCOUGAR-X104bC" : "mvBlueFOX3-2032aC";
    const std::string camera = "vendor = MATRIX VISION GmbH\nmodel = " + m + "\nfeatures = standard files " +
                               (cougar ? "mvbluecougar" : "matrixvision") +
                               "\nframeInterval = 25\nvalue.Width = 64\nvalue.Height = 48\n"
                               "value.WidthMax = 64\nvalue.HeightMax = 48\n";
    writeConfig(std::string("[producer]\ntltype = ") + (cougar ? "GEV" : "U3V") +
                "\n[interface simmv0]\n[interface simmv1]\n"
                "[camera L]\ninterface = simmv0\nuserName = stereoL\n" +
                camera + left + "\n[camera R]\ninterface = simmv1\nuserName = stereoR\ntriggeredBy = L\n" + camera +
                right + "\n");
  }

  std::vector<std::shared_ptr<qzg::Device>> cameras;

  std::string producer() { return install("simcam.cti"); }
  int64_t simCount(const std::string& key) { return count(producer(), key); }

  // The first pair that arrives within `tries` grabs.
  std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair>
  grabPair(GenTLCore::qz_depth_engine::StereoCameraDevice& driver, int tries = 10)
  {
    for (int i = 0; i < tries; ++i)
      if (std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> pair = driver.grabImagePair())
        return pair;
    return nullptr;
  }
};

} // namespace qzcamtest
