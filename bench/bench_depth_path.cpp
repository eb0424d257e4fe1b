// The depth path of one device end to end: a StereoCamera on the test
// camera, the StereoMatcher and the StereoFilter, with a listener on the
// filter as the data stream would have. For 1280 x 960 pairs at DepthQuality
// High and Full it prints the disparity images per second that reach the
// listener, the latency from the camera timestamp (the host clock of the
// test camera) to the listener (median and 95th percentile), and the pairs
// dropped by each queue (raw pairs, match requests, disparity images; a
// request still being matched when the cameras stop counts as neither).
//   bench_depth_path [seconds per case] [frame rate ...]
#include <cameras/test/test_folder_scan.h>
#include <pipeline/stereo_filter.h>
#include <pipeline/stereo_matcher.h>
#include <registers/register_map_stereo.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/os/log.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;
namespace Reg = StereoRegister;

namespace
{

struct BenchBranding : DefaultBranding
{
  std::string GetLogLevelEnvVarName() const override { return "QZ_DEPTH_ENGINE_LEVEL"; }
  std::string GetModuleIdPrefix() const override { return "qz"; }
};

uint64_t realTimeNs()
{
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

void writeGrey(const std::string& path, int w, int h, const std::vector<unsigned char>& data)
{
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << w << " " << h << "\n255\n";
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A textured 1280 x 960 set: the right image is the left one moved by a
// disparity of 40 pixels at the top to 80 at the bottom (a floor plane),
// f 1000 pixels, baseline 0.125 m.
void writeSet(const std::string& folder)
{
  const int w = 1280, h = 960;
  std::filesystem::create_directories(folder);
  std::mt19937 rng(11);
  std::vector<float> noise(static_cast<size_t>(w + 100) * h);
  for (auto& v : noise) v = static_cast<float>(rng() % 256);
  std::vector<unsigned char> left(static_cast<size_t>(w) * h), right(left.size());
  auto texture = [&](int x, int y) {
    // a smoothed random pattern, so that census and SGM see structure
    float s = 0;
    for (int k = 0; k < 3; ++k) s += noise[static_cast<size_t>(y) * (w + 100) + x + k];
    return static_cast<unsigned char>(s / 3);
  };
  for (int y = 0; y < h; ++y)
  {
    const int d = 40 + 40 * y / h;
    for (int x = 0; x < w; ++x)
    {
      left[static_cast<size_t>(y) * w + x] = texture(x, y);
      right[static_cast<size_t>(y) * w + x] = texture(std::min(x + d, w + 96), y);
    }
  }
  writeGrey(folder + "/left.pgm", w, h, left);
  writeGrey(folder + "/right.pgm", w, h, right);
  std::ofstream param(folder + "/left_param.txt");
  param << "camera.A=[1000 0 640; 0 1000 480; 0 0 1]\ncamera.width=1280\ncamera.height=960\ncamera.rho=125\n"
           "camera.noise=2\n";
}

int countLines(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

double percentile(std::vector<double> v, double p)
{
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

struct Result
{
  double imagesPerSecond = 0;
  double medianMs = 0, p95Ms = 0;
  int grabbed = 0, processed = 0, matched = 0, handedToFilter = 0, filtered = 0, delivered = 0;
};

Result runCase(const std::string& setsFolder, const std::string& logPath, uint32_t quality, float frameRate,
               double seconds)
{
  std::remove(logPath.c_str());
  setenv("QZ_DEPTH_ENGINE_LEVEL", "6", 1);
  setenv("QZ_DEPTH_ENGINE_LOG", logPath.c_str(), 1);
  StaticInitContext context;
  context.branding = HandlePtr<GenTLBranding>(new BenchBranding);
  LoggerInit::Instance()->Init(context);

  Result r;
  std::atomic<int> handedToFilter{0};
  std::mutex mutex;
  std::vector<double> latencies;
  std::atomic<bool> measuring{false};
  std::atomic<int> delivered{0};
  {
    auto tags = scanTestFolder(setsFolder);
    if (tags.empty())
    {
      std::fprintf(stderr, "no test set in %s\n", setsFolder.c_str());
      std::exit(1);
    }
    HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
    HandlePtr<StereoCamera> camera(new StereoCamera(map, tags[0]->createDevice()));
    HandlePtr<StereoMatcher> matcher(new StereoMatcher(map, camera));
    HandlePtr<StereoFilter> filter(new StereoFilter(map, matcher));
    std::atomic<int> filtered{0};
    matcher->addListener([&](const std::shared_ptr<DisparityImage>&) { ++handedToFilter; });
    filter->addListener([&](const std::shared_ptr<const DisparityImage>& image) {
      ++filtered;
      if (!measuring || image->disparity.getWidth() == 0) return;
      const double ms = static_cast<double>(realTimeNs() - image->pair->raw->timestamp) / 1e6;
      std::lock_guard<std::mutex> lock(mutex);
      latencies.push_back(ms);
      ++delivered;
    });
    map->setUInt32(Reg::ComponentEnableReg, 0x1c, false);
    map->setUInt32(Reg::DepthQualityReg, quality, false);
    map->setFloat32(Reg::AcquisitionFrameRateReg, frameRate, false);
    map->setBool(Reg::AcqEnabledReg, true, false);
    std::this_thread::sleep_for(std::chrono::seconds(2)); // warm-up: buffers, pools, caches
    measuring = true;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.imagesPerSecond = delivered / elapsed;
    map->setBool(Reg::AcqEnabledReg, false, false);
    // Drain: the request being matched when the cameras stopped reaches the filter.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 200 && filtered != handedToFilter; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    camera->clearListeners();
    matcher->clearListeners();
    filter->clearListeners();
  }
  LoggerInit::Instance()->Deinit();
  std::stringstream text;
  text << std::ifstream(logPath).rdbuf();
  const std::string log = text.str();
  r.grabbed = countLines(log, "Grabbed image ts=");
  r.processed = countLines(log, "Started working on raw images ts=");
  r.matched = countLines(log, "Start matching of image pair: ");
  r.filtered = countLines(log, "Start filtering of disparity image: ");
  r.medianMs = percentile(latencies, 0.5);
  r.p95Ms = percentile(latencies, 0.95);
  r.delivered = delivered;
  r.handedToFilter = handedToFilter;
  std::remove(logPath.c_str());
  return r;
}

}

int main(int argc, char** argv)
{
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
  std::vector<float> rates;
  for (int i = 2; i < argc; ++i) rates.push_back(static_cast<float>(std::atof(argv[i])));
  if (rates.empty()) rates = {25.0f, 1000.0f};

  const std::string base =
      (std::filesystem::temp_directory_path() / ("bench_depth_path_" + std::to_string(getpid()))).string();
  writeSet(base + "/sets/plane");
  std::printf("1280 x 960 mono pairs, disparities 40 ... 80 at full size; %.0f s per case\n", seconds);
  std::printf("%-8s %8s %10s %10s %10s   %-28s\n", "quality", "rate/Hz", "images/s", "median ms", "p95 ms",
              "drops raw / match / filter");
  for (float rate : rates)
  {
    for (uint32_t quality : {2u, 1u})
    {
      const Result r = runCase(base + "/sets/", base + "/log.txt", quality, rate, seconds);
      std::printf("%-8s %8.0f %10.2f %10.1f %10.1f   %d / %d / %d  (of %d grabbed)\n",
                  quality == 2 ? "High" : "Full", rate, r.imagesPerSecond, r.medianMs, r.p95Ms,
                  r.grabbed - r.processed, r.processed - r.matched, r.handedToFilter - r.filtered, r.grabbed);
    }
  }
  std::filesystem::remove_all(base);
  return 0;
}
