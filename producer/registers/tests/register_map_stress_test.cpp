// Concurrent use of one register map: consumer port writes, pipeline typed
// writes, and listeners that come and go while callbacks run.
#include "test_map.h"

#include <registers/register_map_file.h>
#include <registers/register_map_stereo.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using GenTLCore::qz_depth_engine::RegisterMap;
using GenTLCore::qz_depth_engine::RegisterMapFile;
using GenTLCore::qz_depth_engine::RegisterMapStereo;
namespace Reg = GenTLCore::qz_depth_engine::StereoRegister;
using qztest::portWriteUInt32;

namespace {

// A listener that removes its callbacks in its destructor, as the pipeline's
// objects do before they go.
struct Listener
{
  explicit Listener(RegisterMapStereo& m) : map(m)
  {
    for (unsigned a : {unsigned(Reg::DepthQualityReg), unsigned(Reg::GainReg)})
      map.addCallback(a, [this](RegisterMap*, unsigned) { calls.fetch_add(1, std::memory_order_relaxed); }, this);
  }
  ~Listener() { map.removeCallbacks(this); }
  RegisterMapStereo& map;
  std::atomic<int> calls{0};
};

} // namespace

TEST(RegisterMapStress, ListenersComeAndGoWhileOthersWrite)
{
  RegisterMapStereo map;
  std::atomic<bool> stop{false};
  std::atomic<long> writes{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t)
    writers.emplace_back([&, t] {
      for (uint32_t i = 0; !stop.load(); ++i) {
        if (t == 0)
          portWriteUInt32(map, Reg::DepthQualityReg, i % 7);
        else
          map.setFloat32(Reg::GainReg, static_cast<float>(i), false);
        writes.fetch_add(1);
      }
    });
  int created = 0;
  for (; created < 2000; ++created) {
    auto listener = std::make_unique<Listener>(map);
    std::this_thread::yield();
  } // each is freed right after its callbacks are removed
  stop = true;
  for (auto& w : writers)
    w.join();
  EXPECT_GT(writes.load(), 0);
  // Nothing of the listeners is left behind.
  map.setUInt32(Reg::DepthQualityReg, 2, false);
}

TEST(RegisterMapStress, ValidatorsAndPortWritesDoNotWaitForEachOther)
{
  RegisterMapStereo map;
  // A validator that writes a register, as the calibration check does.
  map.addFileValidator([&map](RegisterMapFile* file) {
    map.setBool(Reg::QzCalibrationAvailableReg, !file->getContent().empty(), true);
    return true;
  });
  constexpr int kRounds = 20000;
  std::atomic<int> opened{0};
  std::atomic<int> stored{0};
  std::atomic<bool> done{false};
  std::thread consumer([&] {
    while (opened.load() < kRounds || stored.load() < kRounds) {
      portWriteUInt32(map, Reg::FileOpenModeReg, 0);
      portWriteUInt32(map, Reg::FileOperationSelectorReg, 0); // Open
      portWriteUInt32(map, Reg::FileOperationExecuteReg, 1);
      portWriteUInt32(map, Reg::FileOperationSelectorReg, 1); // Close
      portWriteUInt32(map, Reg::FileOperationExecuteReg, 1);
      opened.fetch_add(1);
    }
  });
  std::thread calibration([&] {
    for (int i = 0; opened.load() < kRounds || i < kRounds; ++i) {
      map.setFileContent(i % 2 ? "calibration" : "", false); // a newly computed calibration
      stored.fetch_add(1);
    }
    map.setFileContent("calibration", false);
  });
  // The two lock orders would wait for each other for ever; give up loudly.
  std::thread watchdog([&] {
    for (int i = 0; i < 600 && !done.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done.load()) {
      std::fprintf(stderr, "file operations and validators deadlocked\n");
      std::_Exit(1);
    }
  });
  consumer.join();
  calibration.join();
  done = true;
  watchdog.join();
  EXPECT_TRUE(map.getBool(Reg::QzCalibrationAvailableReg));
}
