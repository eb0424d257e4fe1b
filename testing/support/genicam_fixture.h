// Cameras of the simulated vendor producer, loaded through the consumer
// library, for the tests of interface tags, discovery and the pair code; and
// a log file that the tests read.
#pragma once

#include <cameras/genicam/device_tag_genicam.h>

#include "simcam_fixture.h"
#include "scoped_logger.h"

#include <qzg/qzg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qzcamtest {

// A pair tag of a family that builds no driver.
class PairTag : public GenTLCore::qz_depth_engine::DeviceTagGenICam
{
public:
  using DeviceTagGenICam::DeviceTagGenICam;
  GenTLCore::HandlePtr<GenTLCore::qz_depth_engine::StereoCameraDevice> createDevice() const override { return {}; }
};

class GenICamTest : public qzgtest::SimCamTest
{
protected:
  void SetUp() override
  {
    SimCamTest::SetUp();
    unsetenv("QZ_DEPTH_ENGINE_TL_INTERFACES");
    unsetenv("QZ_SGM_TEST_INTERFACE_DIR");
    logFile = dir + "/log.txt";
  }

  void TearDown() override
  {
    logger.reset();
    unsetenv("QZ_DEPTH_ENGINE_TL_INTERFACES");
    SimCamTest::TearDown();
  }

  // Log lines of the given level and above go to the log file from now on.
  void startLog(const char* level) { logger.emplace(level, logFile.c_str()); }
  std::string logText() const { return qztest::ReadFile(logFile); }
  size_t logCount(const std::string& text) const
  {
    const std::string log = logText();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++n;
    return n;
  }

  // The cameras of the only producer's interfaces, in its order.
  std::vector<std::shared_ptr<qzg::Device>> allCameras()
  {
    useProducer();
    std::shared_ptr<qzg::System> system = onlySystem();
    system->open();
    std::vector<std::shared_ptr<qzg::Device>> cameras;
    for (const std::shared_ptr<qzg::Interface>& itf : system->getInterfaces())
      for (const std::shared_ptr<qzg::Device>& d : itf->getDevices())
        cameras.push_back(d);
    system->close();
    return cameras;
  }

  std::shared_ptr<qzg::Device> camera(const std::vector<std::shared_ptr<qzg::Device>>& cameras, const std::string& id)
  {
    for (const std::shared_ptr<qzg::Device>& d : cameras)
      if (d->getID() == id)
        return d;
    ADD_FAILURE() << "no camera " << id;
    return nullptr;
  }

  std::string logFile;
  std::optional<qztest::ScopedLogger> logger;
};

} // namespace qzcamtest
