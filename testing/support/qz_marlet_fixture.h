// Runs the qz_marlet driver against the simulated network stereo camera: one
// camera "m0" on the interface "eth0" of a simulated vendor producer, with
// the lines a test adds to its configuration.
#pragma once

#include <cameras/qz_marlet/qz_marlet_device_tag.h>
#include <cameras/qz_marlet/stereo_camera_qz_marlet.h>

#include "simcam_fixture.h"
#include "scoped_logger.h"

#include <qzg/qzg.h>

#include <stdlib.h>

#include <memory>
#include <string>

namespace qzmarlettest {

class QZMarletTest : public qzgtest::SimCamTest
{
protected:
  void TearDown() override
  {
    unsetenv("QZ_DEPTH_ENGINE_ACCEPT_UNSUPPORTED");
    qzgtest::SimCamTest::TearDown();
  }

  // The camera with the vendor "Tarvello GmbH" and model "qz_marlet 4000".
  void useCamera(const std::string& version, const std::string& lines = "")
  {
    writeConfig("[interface eth0]\n[camera m0]\nvendor = Tarvello GmbH\nmodel = qz_marlet 4000\nversion = " +
                version + "\nuserName = front\nfeatures = standard qz_marlet\n" + lines);
    path = useProducer();
  }

  std::shared_ptr<GenTLCore::qz_depth_engine::DeviceTagQZMarlet> tag()
  {
    std::shared_ptr<qzg::Device> camera = device("m0");
    return camera ? std::make_shared<GenTLCore::qz_depth_engine::DeviceTagQZMarlet>(camera) : nullptr;
  }

  // The driver of the camera (throws as its constructor does).
  std::unique_ptr<GenTLCore::qz_depth_engine::StereoCameraQZMarlet> open()
  {
    std::shared_ptr<GenTLCore::qz_depth_engine::DeviceTagQZMarlet> t = tag();
    if (!t)
      throw std::runtime_error("no camera m0");
    return std::make_unique<GenTLCore::qz_depth_engine::StereoCameraQZMarlet>(*t, t->getDevice());
  }

  // The camera's node map as the driver shares it (the camera must be open).
  qzg::NodeMapPtr cameraNodes() { return device("m0")->getRemoteNodeMap(); }

  std::string logPath() const { return dir + "/log.txt"; }
  std::string log() const { return qztest::ReadFile(logPath()); }

  std::string path;
};

} // namespace qzmarlettest
