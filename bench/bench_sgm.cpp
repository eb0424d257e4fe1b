// Semi-global matching of real and generated stereo pairs with this
// matcher and with OpenCV's StereoSGBM (modes HH and SGBM_3WAY), at one
// worker thread and at all of them. Every configuration runs in a child
// process of its own so that its peak resident memory can be told apart.
//
//   bench_sgm <data folder> [--runs N] [--ours] [pair ...]   pairs:
//       motorcycle, motorcycle128, aloe, aloehalf, randomdot (default: all);
//       --ours runs only this matcher
//   bench_sgm <data folder> --profile T [--runs N] [pair ...]   only this
//       matcher on T threads in this process (for a profiler), the median
//       time and the processor time per match of each pair
//   bench_sgm --callgrind [W H D [N [T]]]    one 320 x 240 match over 64
//       disparities (or a W x H random-dot match over D) on one thread (or
//       T), for instruction counts under valgrind --tool=callgrind; N
//       matches of the pair with the same matcher and cost object print the
//       minor page faults of each (the cost object's images set, then the
//       match), its wall and processor time, and the medians of the
//       matches after the first
#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/sgm/semiglobalmatching.h>

#include <gutil/thread.h>

#include "benchtiming.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <zip.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

struct StereoPair
{
  std::string name;
  cv::Mat left, right;  // 8-bit grey
  cv::Mat truth;        // float disparity, NaN where unknown
  int disparities;
};

// Float array arr_0.npy of a .npz file (a zip of .npy files).
cv::Mat readNpz(const std::string& path)
{
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr)
  {
    throw std::runtime_error("cannot open " + path);
  }
  zip_stat_t st;
  zip_file_t* file = nullptr;
  std::vector<char> data;
  if (zip_stat_index(archive, 0, 0, &st) == 0 && (file = zip_fopen_index(archive, 0, 0)) != nullptr)
  {
    data.resize(st.size);
    const zip_int64_t n = zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    if (n != static_cast<zip_int64_t>(st.size))
    {
      data.clear();
    }
  }
  zip_close(archive);
  if (data.size() < 10 || std::memcmp(data.data(), "\x93NUMPY", 6) != 0)
  {
    throw std::runtime_error("no .npy array in " + path);
  }
  const size_t headerLength = static_cast<unsigned char>(data[8]) | (static_cast<unsigned char>(data[9]) << 8);
  const std::string header(data.data() + 10, std::min(headerLength, data.size() - 10));
  int rows = 0, cols = 0;
  const size_t shape = header.find("'shape': (");
  if (header.find("'<f4'") == std::string::npos || header.find("'fortran_order': False") == std::string::npos ||
      shape == std::string::npos || std::sscanf(header.c_str() + shape + 10, "%d, %d", &rows, &cols) != 2 ||
      rows <= 0 || cols <= 0 || 10 + headerLength + 4ul * rows * cols > data.size())
  {
    throw std::runtime_error("unexpected .npy array in " + path);
  }
  cv::Mat m(rows, cols, CV_32F);
  std::memcpy(m.data, data.data() + 10 + headerLength, 4ul * rows * cols);
  m.setTo(std::numeric_limits<float>::quiet_NaN(), m == std::numeric_limits<float>::infinity());
  return m;
}

cv::Mat readGrey(const std::string& path)
{
  cv::Mat m = cv::imread(path, cv::IMREAD_GRAYSCALE);
  if (m.empty())
  {
    throw std::runtime_error("cannot read " + path);
  }
  return m;
}

StereoPair motorcycle(const std::string& dir, int disparities)
{
  StereoPair p;
  p.name = "Motorcycle 741x500";
  p.left = readGrey(dir + "/motorcycle_left.png");
  p.right = readGrey(dir + "/motorcycle_right.png");
  p.truth = readNpz(dir + "/motorcycle_disp.npz");
  p.disparities = disparities;
  return p;
}

StereoPair aloe(const std::string& dir, bool half)
{
  StereoPair p;
  cv::Mat left = readGrey(dir + "/aloeL.jpg");
  cv::Mat right = readGrey(dir + "/aloeR.jpg");
  cv::Mat gt = readGrey(dir + "/aloeGT.png");
  cv::Mat truth;
  gt.convertTo(truth, CV_32F);
  truth.setTo(std::numeric_limits<float>::quiet_NaN(), gt == 0);
  if (half)
  {
    cv::resize(left, p.left, cv::Size((left.cols + 1) / 2, (left.rows + 1) / 2), 0, 0, cv::INTER_AREA);
    cv::resize(right, p.right, p.left.size(), 0, 0, cv::INTER_AREA);
    cv::resize(truth, p.truth, p.left.size(), 0, 0, cv::INTER_NEAREST);
    p.truth *= 0.5;
    p.disparities = 128;
  }
  else
  {
    p.left = left;
    p.right = right;
    p.truth = truth;
    p.disparities = 256;
  }
  p.name = "Aloe " + std::to_string(p.left.cols) + "x" + std::to_string(p.left.rows);
  return p;
}

// Random dots: a background at disparity 20 and a rectangle at 50 in front
// of it; background pixels that the rectangle hides in the right image have
// no ground truth.
StereoPair randomDot(int w, int h, int disparities)
{
  StereoPair p;
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> value(0, 255);
  p.left = cv::Mat(h, w, CV_8U);
  p.right = cv::Mat(h, w, CV_8U);
  p.truth = cv::Mat(h, w, CV_32F);
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      p.left.at<unsigned char>(y, x) = static_cast<unsigned char>(value(random));
      p.right.at<unsigned char>(y, x) = static_cast<unsigned char>(value(random));
    }
  }
  const int x0 = w * 5 / 16, x1 = w * 11 / 16, y0 = h * 5 / 16, y1 = h * 11 / 16;
  const int back = std::min(20, disparities / 4), front = std::min(50, disparities * 3 / 8);
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
      p.truth.at<float>(y, x) = static_cast<float>(inside ? front : back);
      if (!inside && x >= back)
      {
        p.right.at<unsigned char>(y, x - back) = p.left.at<unsigned char>(y, x);
      }
    }
  }
  for (int y = y0; y < y1; y++)
  {
    for (int x = x0; x < x1; x++)
    {
      p.right.at<unsigned char>(y, x - front) = p.left.at<unsigned char>(y, x);
    }
    for (int x = x0 - front + back; x < x0; x++)
    {
      p.truth.at<float>(y, x) = std::numeric_limits<float>::quiet_NaN();
    }
  }
  p.name = "Random dots " + std::to_string(w) + "x" + std::to_string(h);
  p.disparities = disparities;
  return p;
}

gimage::Image<unsigned char> toImage(const cv::Mat& m)
{
  gimage::Image<unsigned char> image(m.cols, m.rows, 1);
  for (int y = 0; y < m.rows; y++)
  {
    std::memcpy(image[0][y], m.ptr<unsigned char>(y), static_cast<size_t>(m.cols));
  }
  return image;
}

enum class Matcher
{
  qz,
  hh,
  threeWay
};

const char* matcherName(Matcher m)
{
  switch (m)
  {
    case Matcher::qz: return "qz SemiGlobalMatching";
    case Matcher::hh: return "OpenCV SGBM MODE_HH";
    default: return "OpenCV SGBM MODE_SGBM_3WAY";
  }
}

struct Figures
{
  double medianMs = 0;
  double bad1 = 0, bad2 = 0, density = 0;
  long peakKiB = 0;
  double cpuMs = 0;  // processor time of all threads per match (warm-up included in the mean)
  bool ok = false;
};

// The outputs of a matcher kept from run to run, as a streaming
// application keeps them.
struct Outputs
{
  gimage::Image<float> result;
  cv::Mat disparity;
};

// One match; ms gets the time of the matcher's own call (the images handed
// over and matched), not of the conversion for the error figures. Returns
// the disparities in pixels, NaN where invalid.
cv::Mat runOnce(Matcher matcher, const StereoPair& pair, qzstereo::SemiGlobalMatching* sgm,
                qzstereo::CensusMatchingCost* cost, cv::Ptr<cv::StereoSGBM>& sgbm, Outputs& outputs,
                double* ms = nullptr)
{
  cv::Mat out(pair.left.rows, pair.left.cols, CV_32F);
  const auto a = std::chrono::steady_clock::now();
  if (matcher == Matcher::qz)
  {
    cost->setImages(toImage(pair.left), toImage(pair.right));
    sgm->match(outputs.result, *cost, 0, pair.disparities, true, 100, 0, 0);
  }
  else
  {
    sgbm->compute(pair.left, pair.right, outputs.disparity);
  }
  const auto b = std::chrono::steady_clock::now();
  if (ms != nullptr)
  {
    *ms = std::chrono::duration<double, std::milli>(b - a).count();
  }
  for (int y = 0; y < out.rows; y++)
  {
    for (int x = 0; x < out.cols; x++)
    {
      if (matcher == Matcher::qz)
      {
        const float d = outputs.result[0][y][x];
        out.at<float>(y, x) = std::isfinite(d) ? d : std::numeric_limits<float>::quiet_NaN();
      }
      else
      {
        const short d = outputs.disparity.at<short>(y, x);
        out.at<float>(y, x) = d < 0 ? std::numeric_limits<float>::quiet_NaN() : d / 16.0f;
      }
    }
  }
  return out;
}

Figures measure(Matcher matcher, const StereoPair& pair, int threads, int runs)
{
  gutil::Thread::setMaxThreads(threads);
  cv::setNumThreads(threads);
  qzstereo::SemiGlobalMatching sgm(28, 29);
  qzstereo::CensusMatchingCost cost;
  cv::Ptr<cv::StereoSGBM> sgbm;
  if (matcher != Matcher::qz)
  {
    sgbm = cv::StereoSGBM::create(0, pair.disparities, 5, 8 * 25, 32 * 25, 1, 0, 10, 100, 2,
                                  matcher == Matcher::hh ? cv::StereoSGBM::MODE_HH : cv::StereoSGBM::MODE_SGBM_3WAY);
  }

  Outputs outputs;
  cv::Mat disparity = runOnce(matcher, pair, &sgm, &cost, sgbm, outputs);  // warm-up
  std::vector<double> ms;
  for (int i = 0; i < runs; i++)
  {
    double t = 0;
    disparity = runOnce(matcher, pair, &sgm, &cost, sgbm, outputs, &t);
    ms.push_back(t);
  }
  std::sort(ms.begin(), ms.end());

  Figures f;
  f.medianMs = ms[ms.size() / 2];
  long known = 0, bad1 = 0, bad2 = 0, valid = 0;
  for (int y = 0; y < disparity.rows; y++)
  {
    for (int x = 0; x < disparity.cols; x++)
    {
      const float d = disparity.at<float>(y, x);
      const float t = pair.truth.at<float>(y, x);
      valid += std::isnan(d) ? 0 : 1;
      if (std::isnan(t))
      {
        continue;
      }
      known++;
      const float e = std::isnan(d) ? std::numeric_limits<float>::infinity() : std::fabs(d - t);
      bad1 += e > 1.0f ? 1 : 0;
      bad2 += e > 2.0f ? 1 : 0;
    }
  }
  f.bad1 = 100.0 * bad1 / std::max(1l, known);
  f.bad2 = 100.0 * bad2 / std::max(1l, known);
  f.density = 100.0 * valid / std::max(1l, static_cast<long>(disparity.total()));
  f.ok = true;
  return f;
}

// Runs measure in a child process and adds the child's peak resident memory
// and its processor time per match (all threads; on a loaded machine it
// tells the work done apart from the waiting).
Figures measureInChild(Matcher matcher, const StereoPair& pair, int threads, int runs)
{
  int fd[2];
  if (pipe(fd) != 0)
  {
    return Figures();
  }
  const pid_t child = fork();
  if (child == 0)
  {
    close(fd[0]);
    Figures f;
    try
    {
      f = measure(matcher, pair, threads, runs);
    }
    catch (const std::exception& e)
    {
      std::fprintf(stderr, "%s: %s\n", matcherName(matcher), e.what());
    }
    const ssize_t n = write(fd[1], &f, sizeof(f));
    _exit(n == static_cast<ssize_t>(sizeof(f)) ? 0 : 1);
  }
  close(fd[1]);
  Figures f;
  if (child > 0)
  {
    if (read(fd[0], &f, sizeof(f)) != static_cast<ssize_t>(sizeof(f)))
    {
      f = Figures();
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) == child)
    {
      f.peakKiB = usage.ru_maxrss;
      const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
      f.cpuMs = cpu / (runs + 1);
    }
  }
  close(fd[0]);
  return f;
}

bool onlyOurs = false;

// The medians of one pair, for the closing lines.
struct PairFigures
{
  std::string name;
  long width = 0, height = 0;
  int disparities = 0;
  Figures f[3][2];  // matcher x (one worker, all workers)
};

std::vector<PairFigures> results;

void benchmarkPair(const StereoPair& pair, int runs)
{
  const int all = gutil::Thread::getProcessingUnits();
  std::printf("\n%s, %d disparities (%d runs after a warm-up, median)\n", pair.name.c_str(), pair.disparities, runs);
  std::printf("%-28s %7s %10s %10s %12s %9s %8s %8s %8s\n", "matcher", "threads", "ms", "cpu ms", "Mpx*D/s", "peak MiB", "bad>1 %",
              "bad>2 %", "dense %");
  const double work = static_cast<double>(pair.left.cols) * pair.left.rows * pair.disparities;
  PairFigures figures;
  figures.name = pair.name;
  figures.width = pair.left.cols;
  figures.height = pair.left.rows;
  figures.disparities = pair.disparities;
  for (Matcher m : {Matcher::qz, Matcher::hh, Matcher::threeWay})
  {
    if (onlyOurs && m != Matcher::qz)
    {
      continue;
    }
    for (int threads : {1, all})
    {
      const Figures f = measureInChild(m, pair, threads, runs);
      figures.f[static_cast<int>(m)][threads == 1 ? 0 : 1] = f;
      if (!f.ok)
      {
        std::printf("%-28s %7d %10s\n", matcherName(m), threads, "failed");
        continue;
      }
      std::printf("%-28s %7d %10.1f %10.1f %12.0f %9.1f %8.2f %8.2f %8.2f\n", matcherName(m), threads, f.medianMs,
                  f.cpuMs, work / (f.medianMs * 1e-3) / 1e6, f.peakKiB / 1024.0, f.bad1, f.bad2, f.density);
      std::fflush(stdout);
    }
  }
  results.push_back(figures);
}

// Copies one buffer into another on every worker, each its own share;
// bytes copied per second (median of several copies).
class CopyShare : public gutil::ParallelFunction
{
  public:

    CopyShare(const char* s, char* t, size_t n, int k) : source(s), target(t), bytes(n), shares(k)
    { }

    void run(long first, long last, long step) override
    {
      for (long i = first; i <= last; i += step)
      {
        const size_t begin = bytes * static_cast<size_t>(i) / static_cast<size_t>(shares);
        const size_t end = bytes * static_cast<size_t>(i + 1) / static_cast<size_t>(shares);
        std::memcpy(target + begin, source + begin, end - begin);
      }
    }

  private:

    const char* source;
    char* target;
    size_t bytes;
    int shares;
};

double copyBandwidth(int threads)
{
  gutil::Thread::setMaxThreads(threads);
  const size_t bytes = 256ul << 20;
  std::vector<char> source(bytes, 1), target(bytes, 2);
  CopyShare copy(source.data(), target.data(), bytes, threads);
  const double ms = qzbench::median(true, 7, [&] { gutil::Thread::runParallel(copy, 0, threads - 1); });
  return static_cast<double>(bytes) / (ms * 1e-3);
}

// The closing lines: the ratios of the goals (throughput ratios of the
// medians: > 1 means this matcher is faster) and the memory bound of the
// cost sums. The forward pass writes the sums of every pixel (width x
// height x D' 16-bit values, D' the count rounded up to 16) and the
// backward pass reads them, once per reference image: with the left-right
// check twice the traffic of copying the sums.
void printGoals()
{
  const int all = gutil::Thread::getProcessingUnits();
  std::printf("\nGoals (ratios of medians; one worker = 1 thread, all workers = %d threads; goal in brackets)\n", all);
  for (const PairFigures& p : results)
  {
    const Figures& one = p.f[0][0];
    const Figures& many = p.f[0][1];
    if (!one.ok || !many.ok)
    {
      continue;
    }
    std::printf("%s, %d: scaling %.2fx [>= 6]", p.name.c_str(), p.disparities, one.medianMs / many.medianMs);
    if (p.f[2][1].ok && p.f[1][1].ok && p.f[2][0].ok)
    {
      std::printf("; all workers %.2fx SGBM_3WAY [>= 1.5], %.2fx HH [>= 10]; one worker %.2fx SGBM_3WAY [>= 1.0]",
                  p.f[2][1].medianMs / many.medianMs, p.f[1][1].medianMs / many.medianMs,
                  p.f[2][0].medianMs / one.medianMs);
    }
    std::printf("; peak %.1f MiB\n", many.peakKiB / 1024.0);
  }
  const double one = copyBandwidth(1);
  const double many = copyBandwidth(all);
  std::printf("Memory bound: copy bandwidth %.1f GB/s on 1 thread, %.1f GB/s on %d threads\n", one * 1e-9,
              many * 1e-9, all);
  for (const PairFigures& p : results)
  {
    if (!p.f[0][0].ok || !p.f[0][1].ok)
    {
      continue;
    }
    const double words = static_cast<double>((p.disparities + 15) / 16 * 16);
    const double sums = 2.0 * static_cast<double>(p.width) * static_cast<double>(p.height) * words;
    const double boundOne = 2.0 * sums / one * 1e3;
    const double boundMany = 2.0 * sums / many * 1e3;
    std::printf("%s, %d: cost sums of %.1f MB written and read back per reference image; bound %.1f ms on 1 thread (matcher at %.0f %%), "
                "%.1f ms on %d threads (matcher at %.0f %%)\n",
                p.name.c_str(), p.disparities, sums * 1e-6, boundOne, 100.0 * boundOne / p.f[0][0].medianMs,
                boundMany, all, 100.0 * boundMany / p.f[0][1].medianMs);
  }
}

// Our matcher only, in this process, for a sampling profiler; the
// processor time of the process per match includes the warm-up's.
void profilePair(const StereoPair& pair, int threads, int runs)
{
  const double cpu = qzbench::processCpuSeconds();
  const Figures f = measure(Matcher::qz, pair, threads, runs);
  const double cpuMs = (qzbench::processCpuSeconds() - cpu) * 1e3 / (runs + 1);
  std::printf("%s, %d disparities, %d threads: median %.1f ms, cpu %.1f ms per match of %d runs\n", pair.name.c_str(),
              pair.disparities, threads, f.medianMs, cpuMs, runs);
}

long minorFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

int callgrindFigure(int width, int height, int disparities, int matches, int threads)
{
  gutil::Thread::setMaxThreads(threads);
  const StereoPair pair = randomDot(width, height, disparities);
  qzstereo::SemiGlobalMatching sgm(28, 29);
  qzstereo::CensusMatchingCost cost;
  if (matches <= 1)
  {
    cv::Ptr<cv::StereoSGBM> none;
    Outputs outputs;
    const cv::Mat d = runOnce(Matcher::qz, pair, &sgm, &cost, none, outputs);
    std::printf("%dx%d, %d disparities, %d threads: matched, disparity at the centre %.2f\n", width, height,
                disparities, threads, d.at<float>(height / 2, width / 2));
    return 0;
  }
  const gimage::Image<unsigned char> left = toImage(pair.left), right = toImage(pair.right);
  gimage::Image<float> result;
  std::printf("%dx%d, %d disparities, %d threads, %d matches: minor page faults, wall and processor ms\n", width,
              height, disparities, threads, matches);
  std::vector<double> walls, cpus;
  for (int i = 0; i < matches; i++)
  {
    const long a = minorFaults();
    cost.setImages(left, right);
    const long b = minorFaults();
    const double cpu = qzbench::processCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    sgm.match(result, cost, 0, disparities, true, 100, 0, 0);
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double cpuMs = (qzbench::processCpuSeconds() - cpu) * 1e3;
    const long c = minorFaults();
    std::printf("match %d: cost images %ld, match %ld, wall %.1f, processor %.1f\n", i + 1, b - a, c - b, wall,
                cpuMs);
    walls.push_back(wall);
    cpus.push_back(cpuMs);
  }
  // The first match touches every buffer for the first time.
  if (matches > 2)
  {
    walls.erase(walls.begin());
    cpus.erase(cpus.begin());
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    std::printf("median of matches 2 ... %d: wall %.1f ms, processor %.1f ms\n", matches, walls[walls.size() / 2],
                cpus[cpus.size() / 2]);
  }
  return 0;
}

}

int main(int argc, char** argv)
{
  if (argc >= 2 && std::string(argv[1]) == "--callgrind")
  {
    if (argc >= 5)
    {
      return callgrindFigure(std::max(1, std::atoi(argv[2])), std::max(1, std::atoi(argv[3])),
                             std::max(1, std::atoi(argv[4])), argc >= 6 ? std::atoi(argv[5]) : 1,
                             argc >= 7 ? std::max(1, std::atoi(argv[6])) : 1);
    }
    return callgrindFigure(320, 240, 64, 1, 1);
  }
  if (argc < 2)
  {
    std::fprintf(stderr,
                 "usage: bench_sgm <data folder> [--runs N] [--ours] [pair ...] | <data folder> --profile T "
                 "[--runs N] [pair ...] | --callgrind [W H D [N [T]]]\n");
    return 2;
  }

  const std::string dir = argv[1];
  int runs = 5;
  int profileThreads = 0;
  std::vector<std::string> names;
  for (int i = 2; i < argc; i++)
  {
    const std::string a = argv[i];
    if (a == "--ours")
    {
      onlyOurs = true;
    }
    else if (a == "--profile" && i + 1 < argc)
    {
      profileThreads = std::max(1, std::atoi(argv[++i]));
    }
    else if (a == "--runs" && i + 1 < argc)
    {
      runs = std::max(1, std::atoi(argv[++i]));
    }
    else
    {
      names.push_back(a);
    }
  }
  if (names.empty())
  {
    names = {"motorcycle", "motorcycle128", "aloe", "aloehalf", "randomdot"};
  }

  std::printf("CPU: %d processing units; qz matcher %s\n", gutil::Thread::getProcessingUnits(),
              qzstereo::SemiGlobalMatching(28, 29).getArchitecture());
  const auto run = [&](const StereoPair& pair) {
    if (profileThreads > 0)
    {
      profilePair(pair, profileThreads, runs);
    }
    else
    {
      benchmarkPair(pair, runs);
    }
  };
  try
  {
    for (const std::string& n : names)
    {
      if (n == "motorcycle")
      {
        run(motorcycle(dir, 64));
      }
      else if (n == "motorcycle128")
      {
        run(motorcycle(dir, 128));
      }
      else if (n == "aloe")
      {
        run(aloe(dir, false));
      }
      else if (n == "aloehalf")
      {
        run(aloe(dir, true));
      }
      else if (n == "randomdot")
      {
        run(randomDot(1280, 960, 128));
      }
      else
      {
        std::fprintf(stderr, "unknown pair %s\n", n.c_str());
        return 2;
      }
    }
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "bench_sgm: %s\n", e.what());
    return 1;
  }
  if (profileThreads == 0)
  {
    printGoals();
  }
  return 0;
}
