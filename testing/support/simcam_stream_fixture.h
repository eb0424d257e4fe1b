// A simulated camera's data stream, opened, for the stream, buffer and image tests.
#pragma once

#include "simcam_fixture.h"

#include <GenApi/NodeMapRef.h>

namespace qzgtest {

class StreamTest : public SimCamTest
{
protected:
  // Opens camera cam0 (configured by `cameraLines`) and its stream.
  void openStream(const std::string& cameraLines, const std::string& producerLines = "")
  {
    writeConfig("[producer]\n" + producerLines + "[interface if0]\n[camera cam0]\n" + cameraLines);
    path = installProducers();
    dev = device("cam0");
    ASSERT_NE(dev, nullptr);
    dev->open(qzg::Device::CONTROL);
    std::vector<std::shared_ptr<qzg::Stream>> streams = dev->getStreams();
    ASSERT_EQ(streams.size(), 1u);
    stream = streams[0];
    stream->open();
    resetCounts(path);
  }

  // Makes the producers of the test the ones on the search path; returns the
  // simulated producer's copy.
  virtual std::string installProducers() { return useProducer(); }

  // The features a camera without the standard set needs to stream.
  static std::string bareCamera(const std::string& without)
  {
    std::string lines = "features = none\n";
    for (const char* f : {"Width integer RW value=16", "Height integer RW value=4", "PayloadSize integer RO volatile=1",
                          "AcquisitionStart command WO", "AcquisitionStop command WO"})
      if (std::string(f).rfind(without + " ", 0) != 0)
        lines += std::string("feature = ") + f + "\n";
    return lines;
  }

  int64_t remoteInteger(const char* name)
  {
    return qzg::getInteger(dev->getRemoteNodeMap(), name, nullptr, nullptr, true, true);
  }

  std::string path;
  std::shared_ptr<qzg::Device> dev;
  std::shared_ptr<qzg::Stream> stream;
};

} // namespace qzgtest
