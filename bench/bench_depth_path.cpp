// The depth path of one device end to end: a StereoCamera on the test
// camera, the StereoMatcher and the StereoFilter, with a listener on the
// filter as the data stream would have. For the generated pairs of one
// camera (1280 x 960, f 1000 pixels, baseline 0.125 m unless --camera says
// otherwise) at DepthQuality High and Full it prints the disparity images
// per second that reach the listener, the process's processor time per
// delivered image, the latency from the camera timestamp (the host clock of
// the test camera) to the listener (median and 95th percentile), and the
// pairs dropped by each queue (raw pairs, match requests, disparity images;
// a request still being matched when the cameras stop counts as neither).
// First it prints the vector code the aggregation and the census cost take
// and the disparity count of every DepthQuality for the camera.
//
// Beside it, on the same pair at High: the matcher and the filter alone (one
// pair handed over as soon as the last one is filtered), the same pairs
// through an OpenCV pipeline (where OpenCV is present) before and after
// ours, and the processor time of the process with the device open and
// acquisition stopped. Then the output of the Motorcycle test set (in the
// folder of QZ_SGM_TEST_INTERFACE_DIR, else test-camera beside the bench
// folder) against the one recorded before the depth path was made faster.
// Besides the given frame rates a flat-out case (1000 Hz) always runs, for
// ours and for the OpenCV pipeline. The generated pair comes from two
// cameras whose principal points differ, so the rectification warps it as
// it would a real pair. The last lines are the summary "depth-rate <figure>
// <value>": the first frame rate's figures, the flat-out ones, the pairs the
// matcher's queue dropped and the most pool threads alive at once during
// the High cases.
//   bench_depth_path [--camera F,B,WxH] [--avx2] [--busy N] [seconds per case] [frame rate ...]
//     --camera F,B,WxH  focal length F (pixels), baseline B (metres), image size W x H
//     --avx2            keeps the vector code to AVX2 on a processor with AVX-512
//     --busy N          N processes that keep a processor busy each, for the whole run
#include "benchtiming.h"
#include "busy_processes.h"
#include "depth_path_motorcycle.h"
#include "depth_path_set.h"
#include "temp_folder_guard.h"
#ifdef QZ_BENCH_WITH_OPENCV
#include "depth_path_opencv.h"
#endif

#include <cameras/testcamera/test_folder_scan.h>
#include <pipeline/disparity_filter.h>
#include <pipeline/matcher_memory_limit.h>
#include <pipeline/stereo_filter.h>
#include <pipeline/stereo_matcher.h>
#include <registers/register_map_stereo.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/os/log.h>
#include <gutil/thread.h>
#include <gutil/workerpool.h>
#include <qzstereo/cost/censuscostrun.h>
#include <qzstereo/sgm/sgmaggregate.h>
#include <qzstereo/sgm/semiglobalmatching.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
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

constexpr uint32_t kHigh = 2, kFull = 1;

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

// The producer's trace log in a file while the object lives; finish() ends
// it and returns the text.
class TraceLog
{
public:
  explicit TraceLog(std::string file) : path(std::move(file))
  {
    std::remove(path.c_str());
    setenv("QZ_DEPTH_ENGINE_LEVEL", "6", 1);
    setenv("QZ_DEPTH_ENGINE_LOG", path.c_str(), 1);
    StaticInitContext context;
    context.branding = HandlePtr<GenTLBranding>(new BenchBranding);
    LoggerInit::Instance()->Init(context);
  }
  ~TraceLog() { finish(); }

  std::string finish()
  {
    if (done) return "";
    done = true;
    LoggerInit::Instance()->Deinit();
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::remove(path.c_str());
    return text.str();
  }

private:
  std::string path;
  bool done = false;
};

// The disparity range "<first>-<end>" of the matcher's first finished match.
bool matchedRange(const std::string& log, int& first, int& end)
{
  const size_t at = log.find("Finished matching of image pair: ");
  if (at == std::string::npos) return false;
  const size_t close = log.find(" pixel)", at);
  const size_t open = log.rfind("; ", close);
  return close != std::string::npos && open != std::string::npos && open > at &&
         std::sscanf(log.c_str() + open + 2, "%d-%d", &first, &end) == 2;
}

// The depth path of the device: camera, matcher and filter, all three depth
// components enabled, the device's default features otherwise.
struct DepthPath
{
  HandlePtr<RegisterMapStereo> map{new RegisterMapStereo};
  HandlePtr<StereoCamera> camera;
  HandlePtr<StereoMatcher> matcher;
  HandlePtr<StereoFilter> filter;
  std::atomic<int> handedToFilter{0}, filtered{0};

  DepthPath(const HandlePtr<DeviceTagQZST>& tag, uint32_t quality, float frameRate)
  {
    camera = HandlePtr<StereoCamera>(new StereoCamera(map, tag->createDevice()));
    matcher = HandlePtr<StereoMatcher>(new StereoMatcher(map, camera));
    filter = HandlePtr<StereoFilter>(new StereoFilter(map, matcher));
    matcher->addListener([this](const std::shared_ptr<DisparityImage>&) { ++handedToFilter; });
    filter->addListener([this](const std::shared_ptr<const DisparityImage>&) { ++filtered; });
    map->setUInt32(Reg::ComponentEnableReg, 0x1c, false);
    map->setUInt32(Reg::DepthQualityReg, quality, false);
    map->setFloat32(Reg::AcquisitionFrameRateReg, frameRate, false);
  }
  ~DepthPath()
  {
    camera->clearListeners();
    matcher->clearListeners();
    filter->clearListeners();
  }

  void start() { map->setBool(Reg::AcqEnabledReg, true, false); }
  // Stops the cameras and lets the request being matched reach the filter.
  void stop()
  {
    map->setBool(Reg::AcqEnabledReg, false, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 200 && filtered != handedToFilter; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
};

struct Result
{
  double imagesPerSecond = 0, cpuMsPerImage = 0;
  double medianMs = 0, p95Ms = 0;
  int grabbed = 0, processed = 0, matched = 0, handedToFilter = 0, filtered = 0, delivered = 0;
};

Result runCase(const HandlePtr<DeviceTagQZST>& tag, const std::string& logPath, uint32_t quality, float frameRate,
               double seconds)
{
  TraceLog log(logPath);
  Result r;
  std::mutex mutex;
  std::vector<double> latencies;
  std::atomic<bool> measuring{false};
  int delivered = 0;
  {
    DepthPath path(tag, quality, frameRate);
    path.filter->addListener([&](const std::shared_ptr<const DisparityImage>& image) {
      if (!measuring || image->disparity.getWidth() == 0) return;
      const double ms = static_cast<double>(realTimeNs() - image->pair->raw->timestamp) / 1e6;
      std::lock_guard<std::mutex> lock(mutex);
      latencies.push_back(ms);
      ++delivered;
    });
    path.start();
    std::this_thread::sleep_for(std::chrono::seconds(2)); // warm-up: buffers, pools, caches
    const double cpu = qzbench::processCpuSeconds();
    measuring = true;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = qzbench::processCpuSeconds() - cpu;
    {
      std::lock_guard<std::mutex> lock(mutex);
      r.imagesPerSecond = delivered / elapsed;
      r.cpuMsPerImage = delivered > 0 ? cpuSeconds * 1e3 / delivered : 0.0;
      r.delivered = delivered;
    }
    path.stop();
    r.handedToFilter = path.handedToFilter;
  }
  const std::string text = log.finish();
  r.grabbed = countLines(text, "Grabbed image ts=");
  r.processed = countLines(text, "Started working on raw images ts=");
  r.matched = countLines(text, "Start matching of image pair: ");
  r.filtered = countLines(text, "Start filtering of disparity image: ");
  r.medianMs = percentile(latencies, 0.5);
  r.p95Ms = percentile(latencies, 0.95);
  return r;
}

// The first rectified pair of the camera.
std::shared_ptr<const RectifiedImagePair> firstPair(const HandlePtr<DeviceTagQZST>& tag, uint32_t quality,
                                                    float frameRate)
{
  std::mutex mutex;
  std::condition_variable arrived;
  std::shared_ptr<const RectifiedImagePair> first;
  DepthPath path(tag, quality, frameRate);
  path.camera->addListener([&](const std::shared_ptr<const RectifiedImagePair>& pair) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!first) first = pair;
    arrived.notify_all();
  });
  path.start();
  {
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(30), [&] { return first != nullptr; });
  }
  path.stop();
  std::lock_guard<std::mutex> lock(mutex);
  return first;
}

// A copy of the pair that belongs to no acquisition, as a pair made outside
// the grab: a pair of an acquisition that has ended is dropped by the
// matcher, and the pair is matched alone on another device.
std::shared_ptr<const RectifiedImagePair> outsideAnyAcquisition(const std::shared_ptr<const RectifiedImagePair>& pair)
{
  if (!pair || !pair->raw) return pair;
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  auto raw = std::make_shared<RawImagePair>(pool);
  const RawImagePair& from = *pair->raw;
  raw->timestamp = from.timestamp;
  raw->test = from.test;
  raw->count = from.count;
  raw->exposureTime = from.exposureTime;
  raw->gain = from.gain;
  raw->gamma = from.gamma;
  raw->noise = from.noise;
  raw->lineStatusAll = from.lineStatusAll;
  raw->lineSource = from.lineSource;
  raw->brightness = from.brightness;
  raw->out1Reduction = from.out1Reduction;
  raw->autoExposureAdapting = from.autoExposureAdapting;
  if (from.left) copyPairImage(*raw->left, *from.left, true);
  if (from.right) copyPairImage(*raw->right, *from.right, true);
  auto copy = std::make_shared<RectifiedImagePair>(pool, raw);
  copy->focalLength = pair->focalLength;
  copy->baseline = pair->baseline;
  copy->principalPointU = pair->principalPointU;
  copy->principalPointV = pair->principalPointV;
  copy->calibrationDataCollected = pair->calibrationDataCollected;
  copy->calibrationError = pair->calibrationError;
  copy->brightness = pair->brightness;
  copy->out1Reduction = pair->out1Reduction;
  copy->autoExposureAdapting = pair->autoExposureAdapting;
  if (pair->left) copyPairImage(*copy->left, *pair->left, true);
  if (pair->right) copyPairImage(*copy->right, *pair->right, true);
  return copy;
}

struct AloneResult
{
  int images = 0;
  double wallMsPerImage = 0, cpuMsPerImage = 0;
  int firstDisparity = 0, endDisparity = 0;  // the matched range, at the matching scale
  bool rangeKnown = false;
};

// The matcher and the filter on the pair, the next copy handed over as soon
// as the last one is filtered; the camera is open but not acquiring.
AloneResult runAlone(const HandlePtr<DeviceTagQZST>& tag, const std::string& logPath,
                     const std::shared_ptr<const RectifiedImagePair>& pair, uint32_t quality, double seconds)
{
  TraceLog log(logPath);
  AloneResult r;
  std::mutex mutex;
  std::condition_variable arrived;
  int count = 0;
  {
    DepthPath path(tag, quality, 25.0f);
    path.filter->addListener([&](const std::shared_ptr<const DisparityImage>&) {
      std::lock_guard<std::mutex> lock(mutex);
      ++count;
      arrived.notify_all();
    });
    auto once = [&] {
      std::unique_lock<std::mutex> lock(mutex);
      const int before = count;
      lock.unlock();
      path.matcher->addImagePair(pair);
      lock.lock();
      return arrived.wait_for(lock, std::chrono::seconds(30), [&] { return count > before; });
    };
    for (int i = 0; i < 3; ++i)
      if (!once()) return r; // warm-up
    const double cpu = qzbench::processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds && once()) {
      ++r.images;
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (r.images > 0) {
      r.wallMsPerImage = elapsed * 1e3 / r.images;
      r.cpuMsPerImage = (qzbench::processCpuSeconds() - cpu) * 1e3 / r.images;
    }
  }
  r.rangeKnown = matchedRange(log.finish(), r.firstDisparity, r.endDisparity);
  return r;
}

// Percent of one core that the process uses with the device open and
// acquisition stopped (after a short acquisition at High).
double idleCpuPercent(const HandlePtr<DeviceTagQZST>& tag, float frameRate, double seconds)
{
  DepthPath path(tag, kHigh, frameRate);
  path.start();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  path.stop();
  // A request that was being matched when the cameras stopped counts as
  // neither handed over nor filtered: wait until nothing reaches the
  // filter for a while.
  for (int handed = -1, i = 0; i < 20 && (handed != path.handedToFilter || path.filtered != handed); ++i)
  {
    handed = path.handedToFilter;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  const double cpu = qzbench::processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 100.0 * (qzbench::processCpuSeconds() - cpu) / elapsed;
}

std::string testCameraFolder(const char* program)
{
  const char* folder = std::getenv("QZ_SGM_TEST_INTERFACE_DIR");
  if (folder && *folder) return folder;
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(program, error);
  return (self.parent_path().parent_path() / "test-camera").string();
}

const char* qualityName(uint32_t quality) { return quality == kHigh ? "High" : "Full"; }

// The command line: options first, then the seconds per case and the
// frame rates.
struct Options
{
  qzbench::DepthPathCamera camera;
  bool avx2Only = false;
  int busy = 0;
  double seconds = 10.0;
  std::vector<float> rates;
};

bool parseCamera(const char* text, qzbench::DepthPathCamera& camera)
{
  float f = 0, b = 0;
  int w = 0, h = 0;
  char end = 0;
  if (std::sscanf(text, "%f,%f,%dx%d%c", &f, &b, &w, &h, &end) != 4) return false;
  if (!(f > 0 && f < 1e6f) || !(b > 0 && b < 100) || w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  camera.focalLength = f;
  camera.baseline = b;
  camera.width = w;
  camera.height = h;
  int top = 0, bottom = 0;
  qzbench::depthPathDisparities(camera, top, bottom);
  return bottom < w;
}

bool parseOptions(int argc, char** argv, Options& options)
{
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i)
  {
    const std::string name = argv[i];
    if (name == "--avx2")
      options.avx2Only = true;
    else if (name == "--camera" && i + 1 < argc && parseCamera(argv[i + 1], options.camera))
      ++i;
    else if (name == "--busy" && i + 1 < argc && std::atoi(argv[i + 1]) >= 0 && std::atoi(argv[i + 1]) <= 1024)
      options.busy = std::atoi(argv[++i]);
    else
      return false;
  }
  if (i < argc) options.seconds = std::max(1.0, std::atof(argv[i++]));
  for (; i < argc; ++i) options.rates.push_back(static_cast<float>(std::atof(argv[i])));
  if (options.rates.empty()) options.rates = {25.0f};
  return true;
}

// The disparity count of every DepthQuality for the camera of the pair, as
// the matcher computes it.
void printDisparityCounts(const RectifiedImagePair& pair)
{
  HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
  const float minDepth = map->getFloat32(Reg::DepthMinDepthReg), maxDepth = map->getFloat32(Reg::DepthMaxDepthReg);
  qzstereo::SemiGlobalMatching sgm(28, 29);
  const uint64_t memoryLimit = matcherMemoryLimit(std::getenv("QZ_SGM_MAXMEM"));
  if (memoryLimit != 0) sgm.setLimits(0, static_cast<unsigned long>(memoryLimit), false);
  std::printf("disparities counted by quality (depth %.2f ... %.0f m):", minDepth, maxDepth);
  const std::pair<const char*, uint32_t> qualities[] = {{"Full", 1}, {"High", 2}, {"Medium", 4}, {"Low", 6}};
  for (const auto& q : qualities)
  {
    const int s = matchScale(q.second);
    const long w = (pair.left->getWidth() + s - 1) / s, h = (pair.left->getHeight() + s - 1) / s;
    const MatchRange range = computeMatchRange(pair.focalLength, pair.baseline, s, minDepth, maxDepth,
                                               sgm.getMaximumDisparityRange(w, h));
    if (range.usable)
      std::printf(" %s %d (%ld x %ld)", q.first, range.range, w, h);
    else
      std::printf(" %s unusable", q.first);
  }
  std::printf("\n");
}

}

int main(int argc, char** argv)
{
  Options options;
  if (!parseOptions(argc, argv, options))
  {
    std::fprintf(stderr, "usage: %s [--camera F,B,WxH] [--avx2] [--busy N] [seconds per case] [frame rate ...]\n"
                         "  F focal length in pixels, B baseline in metres, W x H image size (at least 64 x 64,\n"
                         "  the scene's largest disparity F * B / 1.5625 below W); N at most 1024\n",
                 argv[0]);
    return 2;
  }
  // Before any thread starts.
  const qzbench::BusyProcesses busy(options.busy);
  if (options.avx2Only) qzstereo::setAvx512CodeAllowed(false);
  const double seconds = options.seconds;
  std::vector<float> rates = options.rates;
  constexpr float flatOut = 1000.0f;
  if (std::find(rates.begin(), rates.end(), flatOut) == rates.end()) rates.push_back(flatOut);
  const size_t flat = static_cast<size_t>(std::find(rates.begin(), rates.end(), flatOut) - rates.begin());

  const std::string base =
      (std::filesystem::temp_directory_path() / ("bench_depth_path_" + std::to_string(getpid()))).string();
  const qzbench::TempFolderGuard removeBase(base);
  const std::string logPath = base + "/log.txt";
  const qzbench::DepthPathCamera& camera = options.camera;
  [[maybe_unused]] const qzbench::GreyPair grey = qzbench::writeDepthPathSet(base + "/sets/plane", camera);
  const auto tags = scanTestFolder(base + "/sets/");
  if (tags.empty())
  {
    std::fprintf(stderr, "no test set in %s/sets/\n", base.c_str());
    return 1;
  }
  int topDisparity = 0, bottomDisparity = 0;
  qzbench::depthPathDisparities(camera, topDisparity, bottomDisparity);
  std::printf("%d x %d mono pairs, f %.0f pixels, baseline %.3f m, disparities %d ... %d at full size; %.0f s per "
              "case; cpu: processor time of the process; %d busy processes beside it\n",
              camera.width, camera.height, static_cast<double>(camera.focalLength),
              static_cast<double>(camera.baseline), topDisparity, bottomDisparity, seconds, busy.running());
  std::printf("vector code: aggregation %s, census cost %s\n", qzstereo::aggregationVectorForm(),
              qzstereo::hasAvx512Popcount() ? "AVX-512" : "AVX2 or plain");

  // The matcher and the filter alone on the pair of the camera at High.
  const auto pair = outsideAnyAcquisition(firstPair(tags[0], kHigh, rates[0]));
  if (pair && pair->left) printDisparityCounts(*pair);
  const AloneResult alone = pair ? runAlone(tags[0], logPath, pair, kHigh, seconds) : AloneResult();
  std::printf("matcher and filter alone, High: %d images, %.1f ms wall, %.1f ms cpu per image", alone.images,
              alone.wallMsPerImage, alone.cpuMsPerImage);
  if (alone.rangeKnown) std::printf(", disparities %d ... %d", alone.firstDisparity, alone.endDisparity);
  std::printf("\n");

#ifdef QZ_BENCH_WITH_OPENCV
  std::unique_ptr<qzbench::OpenCvDepthPath> peer;
  if (alone.rangeKnown)
  {
    qzbench::OpenCvSettings settings;
    settings.scale = matchScale(kHigh);
    settings.minDisparity = alone.firstDisparity;
    settings.disparities = alone.endDisparity - alone.firstDisparity;
    HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
    settings.speckleSize =
        static_cast<int>(minimumSegmentSize(map->getUInt32(Reg::DepthSegReg), settings.scale));
    try
    {
      peer.reset(new qzbench::OpenCvDepthPath(grey, tags[0]->createDevice()->getCalibration(), settings));
    }
    catch (const std::exception& e)
    {
      std::printf("OpenCV pipeline: cannot be set up: %s\n", e.what());
    }
  }
  if (peer)
  {
    std::printf("OpenCV pipeline at High: cv::remap of both images, cv::resize to 1/%d, StereoSGBM MODE_SGBM_3WAY "
                "(disparities %d ... %d) on %d threads, filterSpeckles (%d pixels)\n",
                peer->settings().scale, peer->settings().minDisparity,
                peer->settings().minDisparity + peer->disparityCount(),
                gutil::Thread::getProcessingUnits(), peer->settings().speckleSize);
  }
  std::vector<qzbench::OpenCvFigures> peerBefore;
  if (peer)
    for (float rate : rates) peerBefore.push_back(peer->run(seconds, rate));
#else
  std::printf("OpenCV pipeline: not built (no OpenCV)\n");
#endif

  std::printf("%-8s %8s %10s %10s %10s %10s   %-28s\n", "quality", "rate/Hz", "images/s", "cpu ms", "median ms",
              "p95 ms", "drops raw / match / filter");
  std::vector<Result> high, full;
  int poolThreads = 0;  // the most alive at once in a High case
  for (float rate : rates)
  {
    for (uint32_t quality : {kHigh, kFull})
    {
      gutil::WorkerPool::get().resetMostThreads();
      const Result r = runCase(tags[0], logPath, quality, rate, seconds);
      if (quality == kHigh) poolThreads = std::max(poolThreads, gutil::WorkerPool::get().mostThreads());
      std::printf("%-8s %8.0f %10.2f %10.1f %10.1f %10.1f   %d / %d / %d  (of %d grabbed)\n", qualityName(quality),
                  rate, r.imagesPerSecond, r.cpuMsPerImage, r.medianMs, r.p95Ms, r.grabbed - r.processed,
                  r.processed - r.matched, r.handedToFilter - r.filtered, r.grabbed);
      std::fflush(stdout);
      (quality == kHigh ? high : full).push_back(r);
    }
  }

  double versusOpenCv = std::nan(""), flatVersusOpenCv = std::nan(""), cpuVersusOpenCv = std::nan("");
#ifdef QZ_BENCH_WITH_OPENCV
  if (peer)
  {
    std::printf("%-8s %8s %10s %10s %10s %10s %10s %10s\n", "OpenCV", "rate/Hz", "images/s", "cpu ms", "median ms",
                "valid %", "ours/cv", "cpu ours/cv");
    for (size_t i = 0; i < rates.size(); ++i)
    {
      const qzbench::OpenCvFigures after = peer->run(seconds, rates[i]);
      const qzbench::OpenCvFigures* const both[] = {&peerBefore[i], &after};
      for (const qzbench::OpenCvFigures* f : both)
        std::printf("%-8s %8.0f %10.2f %10.1f %10.1f %10.1f %10.2f %10.2f   (%s ours)\n", "High", rates[i],
                    f->imagesPerSecond, f->cpuMsPerImage, f->medianMs, f->validPercent,
                    high[i].imagesPerSecond / f->imagesPerSecond, high[i].cpuMsPerImage / f->cpuMsPerImage,
                    f == &after ? "after" : "before");
      std::fflush(stdout);
      const double cvRate = 0.5 * (peerBefore[i].imagesPerSecond + after.imagesPerSecond);
      if (i == 0)
      {
        versusOpenCv = high[0].imagesPerSecond / cvRate;
        cpuVersusOpenCv = high[0].cpuMsPerImage / (0.5 * (peerBefore[0].cpuMsPerImage + after.cpuMsPerImage));
      }
      if (i == flat) flatVersusOpenCv = high[i].imagesPerSecond / cvRate;
    }
    peer.reset();
  }
#endif

  const double idleSeconds = 10.0;
  const double idle = idleCpuPercent(tags[0], rates[0], idleSeconds);
  std::printf("device open, acquisition stopped: %.2f %% of one core over %.0f s\n", idle, idleSeconds);

  qzbench::compareMotorcycle(testCameraFolder(argv[0]));
  std::filesystem::remove_all(base);

  std::printf("depth-rate High images/s %.2f\n", high[0].imagesPerSecond);
  std::printf("depth-rate High median ms %.1f\n", high[0].medianMs);
  std::printf("depth-rate Full images/s %.2f\n", full[0].imagesPerSecond);
  std::printf("depth-rate High vs OpenCV %.2f\n", versusOpenCv);
  std::printf("depth-rate High cpu per image vs alone %.2f\n",
              alone.cpuMsPerImage > 0 ? high[0].cpuMsPerImage / alone.cpuMsPerImage : std::nan(""));
  std::printf("depth-rate idle cpu percent %.2f\n", idle);
  std::printf("depth-rate High flat-out images/s %.2f\n", high[flat].imagesPerSecond);
  std::printf("depth-rate High flat-out vs OpenCV %.2f\n", flatVersusOpenCv);
  std::printf("depth-rate High cpu vs OpenCV %.2f\n", cpuVersusOpenCv);
  std::printf("depth-rate High drops %d\n", high[0].processed - high[0].matched);
  std::printf("depth-rate pool workers %d\n", poolThreads);
  return 0;
}
