// A StereoCamera over a fresh register map and a scripted driver.
#pragma once

#include "fake_stereo_device.h"
#include <support/scoped_logger.h>

#include <pipeline/stereo_camera.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qztest {

namespace Reg = GenTLCore::qz_depth_engine::StereoRegister;

// The log lines of one scope, at the given level; one scope at a time.
class LogFile
{
public:
  explicit LogFile(const char* level = "6") : path(logenv::path())
  {
    std::remove(path.c_str());
    logenv::init(level);
  }
  ~LogFile()
  {
    GenTLCore::LoggerInit::Instance()->Deinit();
    std::remove(path.c_str());
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  std::string text() const { return ReadFile(path); }
  // Lines with the tag "StereoCam" and exactly this text at this level.
  int count(const std::string& level, const std::string& line) const
  {
    std::istringstream in(text());
    std::string l;
    int n = 0;
    const std::string end = ": StereoCam: " + line;
    while (std::getline(in, l))
      if (l.rfind("[" + level + "]", 0) == 0 && l.size() >= end.size() &&
          l.compare(l.size() - end.size(), end.size(), end) == 0)
        ++n;
    return n;
  }

private:
  std::string path;
};

// Collects the rectified pairs that the camera publishes.
struct PairSink
{
  std::mutex mutex;
  std::vector<std::shared_ptr<const RectifiedImagePair>> pairs;
  std::atomic<int> count{0};

  RectifiedImagePairListener listener()
  {
    return [this](const std::shared_ptr<const RectifiedImagePair>& p) {
      std::lock_guard<std::mutex> lock(mutex);
      pairs.push_back(p);
      ++count;
    };
  }
  std::shared_ptr<const RectifiedImagePair> last()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return pairs.empty() ? nullptr : pairs.back();
  }
};

// Device: the scripted driver, FakeStereoDevice or a class derived from it.
template <class Device>
class PipelineTestOf : public ::testing::Test
{
protected:
  HandlePtr<RegisterMapStereo> map{new RegisterMapStereo};
  Device* fake = new Device;
  HandlePtr<StereoCameraDevice> device{fake};
  std::unique_ptr<StereoCamera> camera;
  PairSink sink;

  void open()
  {
    camera.reset(new StereoCamera(map, device));
    camera->addListener(sink.listener());
  }
  void close()
  {
    fake->setFallback(Fallback::Empty);
    camera.reset();
  }
  void TearDown() override { close(); }

  void start() { map->setBool(Reg::AcqEnabledReg, true, false); }

  // With the fallback Hold: grabs one pair and returns it as published (one
  // at a time, so that the raw queue never drops one).
  std::shared_ptr<const RectifiedImagePair> onePair()
  {
    const int before = sink.count;
    fake->script({true});
    if (!FakeStereoDevice::waitFor([&] { return sink.count > before; }))
      return nullptr;
    return sink.last();
  }
  void stop() { map->setBool(Reg::AcqEnabledReg, false, false); }

  // Writes the text into the file "Calibration" through the file access
  // registers and returns FileOperationStatus of the Close.
  uint32_t writeCalibrationFile(const std::string& text)
  {
    map->setUInt32(Reg::FileSelectorReg, 0, false);
    map->setUInt32(Reg::FileOpenModeReg, RegisterMapFile::kModeWrite, false);
    execute(RegisterMapFile::kOpen);
    for (size_t offset = 0; offset < text.size(); offset += 512) {
      const std::string block = text.substr(offset, 512);
      map->setBytes(Reg::FileAccessBuffer, block.data(), static_cast<uint32_t>(block.size()), false);
      map->setUInt32(Reg::FileAccessOffsetReg, static_cast<uint32_t>(offset), false);
      map->setUInt32(Reg::FileAccessLengthReg, static_cast<uint32_t>(block.size()), false);
      execute(RegisterMapFile::kWrite);
    }
    execute(RegisterMapFile::kClose);
    return map->getUInt32(Reg::FileOperationStatusReg);
  }
  uint32_t deleteCalibrationFile()
  {
    execute(RegisterMapFile::kDelete);
    return map->getUInt32(Reg::FileOperationStatusReg);
  }
  void execute(uint32_t operation)
  {
    map->setUInt32(Reg::FileOperationSelectorReg, operation, false);
    map->setUInt32(Reg::FileOperationExecuteReg, 1, false);
  }
};

using PipelineTest = PipelineTestOf<FakeStereoDevice>;

// The calibration of a pair of width x height cameras whose images are
// rectified already (equal A and R, the right camera 0.1 m to the right).
inline gutil::Properties rectifiedCalibration(int width, int height)
{
  gutil::Properties c;
  for (int id = 0; id < 2; ++id) {
    const std::string key = "camera." + std::to_string(id) + ".";
    c.putString((key + "A").c_str(), "[100 0 " + std::to_string(width / 2) + "; 0 102 " +
                                         std::to_string(height / 2) + "; 0 0 1]");
    c.putString((key + "R").c_str(), "[1 0 0; 0 1 0; 0 0 1]");
    c.putString((key + "T").c_str(), id == 0 ? "[-0.1 0 0]" : "[0 0 0]");
    c.putValue((key + "width").c_str(), width);
    c.putValue((key + "height").c_str(), height);
  }
  return c;
}

// A calibration whose images need warping: the right camera has another focal length.
inline gutil::Properties warpedCalibration(int width, int height)
{
  gutil::Properties c = rectifiedCalibration(width, height);
  c.putString("camera.1.A", "[110 0 " + std::to_string(width / 2) + "; 0 110 " + std::to_string(height / 2) +
                                "; 0 0 1]");
  return c;
}

inline std::string asText(const gutil::Properties& p)
{
  std::ostringstream out;
  p.save(out);
  return out.str();
}

} // namespace qztest
