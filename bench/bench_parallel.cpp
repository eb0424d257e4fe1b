// Cost of one parallel operation (worker start and join) over the rows of a
// 1280 x 960 image, against the same row loop in the calling thread.
//   bench_parallel [repetitions]
#include "benchtiming.h"
#include <gutil/thread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr long width = 1280;
constexpr long height = 960;

// Horizontal 3-tap smoothing of an 8-bit image into a float image.
class RowFilter : public gutil::ParallelFunction
{
  public:

    RowFilter(const std::vector<unsigned char>& s, std::vector<float>& d) : src(s), dst(d)
    { }

    void run(long start, long end, long step) override
    {
      for (long y = start; y <= end; y += step)
      {
        const unsigned char* in = src.data() + y * width;
        float* out = dst.data() + y * width;
        out[0] = in[0];
        for (long x = 1; x < width - 1; x++)
        {
          out[x] = 0.25f * in[x - 1] + 0.5f * in[x] + 0.25f * in[x + 1];
        }
        out[width - 1] = in[width - 1];
      }
    }

  private:

    const std::vector<unsigned char>& src;
    std::vector<float>& dst;
};

// Visits the rows and does nothing: what is left is start and join.
class EmptyRows : public gutil::ParallelFunction
{
  public:

    void run(long, long, long) override
    { }
};

}

int main(int argc, char** argv)
{
  int repetitions = argc > 1 ? std::atoi(argv[1]) : 200;
  if (repetitions < 1)
  {
    repetitions = 1;
  }

  std::vector<unsigned char> src(width * height);
  for (size_t i = 0; i < src.size(); i++)
  {
    src[i] = static_cast<unsigned char>((i * 7919) & 0xff);
  }
  std::vector<float> dst(width * height);

  RowFilter filter(src, dst);
  EmptyRows empty;

  double serial = qzbench::median<std::micro>(false, repetitions, [&] { filter.run(0, height - 1, 1); });
  double parallel = qzbench::median<std::micro>(false, repetitions, [&] { gutil::Thread::runParallel(filter, 0, height - 1); });
  double overhead = qzbench::median<std::micro>(false, repetitions, [&] { gutil::Thread::runParallel(empty, 0, height - 1); });

  std::printf("rows %ld x %ld, worker threads %d, processing units %d, median of %d runs\n", height, width,
              gutil::Thread::getWorkerCount(0, height - 1), gutil::Thread::getProcessingUnits(), repetitions);
  std::printf("serial row loop          %10.1f us\n", serial);
  std::printf("parallel row loop        %10.1f us  (speed-up %.2f)\n", parallel, serial / parallel);
  std::printf("parallel start+join only %10.1f us\n", overhead);
  return 0;
}
