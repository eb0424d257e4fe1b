// Build of a rectification table: the viewing direction (reconstructLocal,
// which inverts the lens distortion by a small fit per pixel) of every pixel
// of a 1280 x 960 image, in the calling thread and on all worker threads.
// Counts the heap allocations made while the table is built (there should be
// none).
//   bench_rectification_table [repetitions]
#include <gmath/camera/pinholecamera.h>
#include <gutil/thread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

// Raised by the operator new below from any thread, hence atomic.
std::atomic<long> allocations(0);

}

// Replaces the global operator for the whole program, so allocations inside the libraries that use
// it are counted too. Relaxed order is enough because only the total matters.
void *operator new(std::size_t size)
{
  allocations.fetch_add(1, std::memory_order_relaxed);

  // malloc may return null for a size of 0, which would be mistaken for lack of memory; asking for
  // one byte avoids that.
  if (void *p=std::malloc(size == 0 ? 1 : size))
  {
    return p;
  }

  throw std::bad_alloc();
}

// Has to be replaced together with operator new, as memory from malloc must go back through free.
void operator delete(void *p) noexcept
{
  std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
  std::free(p);
}

namespace
{

constexpr long width=1280;
constexpr long height=960;

// Each row writes only its own part of the table, so workers with different rows need no lock.
// Camera and table are held by reference and must outlive the builder.
class TableBuilder : public gutil::ParallelFunction
{
  public:

    TableBuilder(const gmath::PinholeCamera &c, std::vector<float> &t) : cam(c), table(t)
    { }

    void run(long start, long end, long step) override
    {
      for (long y=start; y<=end; y+=step)
      {
        // Two floats per pixel: row 1 starts at index 2560.
        float *row=table.data()+2*y*width;

        for (long x=0; x<width; x++)
        {
          gmath::SVector<double, 3> v;
          // The half pixel offset addresses the centre of the pixel.
          cam.reconstructLocal(v, gmath::SVector<double, 2>(x+0.5, y+0.5));
          row[2*x]=static_cast<float>(v[0]);
          row[2*x+1]=static_cast<float>(v[1]);
        }
      }
    }

  private:

    const gmath::PinholeCamera &cam;
    std::vector<float> &table;
};

// Returns the median time of one build, whereas allocs receives the sum over all repetitions.
double medianMilliseconds(int repetitions, TableBuilder &builder, bool parallel, long &allocs)
{
  std::vector<double> t;
  t.reserve(repetitions);
  allocs=0;

  for (int r=0; r<repetitions; r++)
  {
    const long before=allocations.load();
    const auto start=std::chrono::steady_clock::now();

    if (parallel)
    {
      // The last row is given inclusively, matching the loop condition in run.
      gutil::Thread::runParallel(builder, 0, height-1);
    }
    else
    {
      builder.run(0, height-1, 1);
    }

    const auto stop=std::chrono::steady_clock::now();

    // Counted after the workers have finished and before the time is stored, so the bookkeeping
    // here does not enter.
    allocs+=allocations.load()-before;
    t.push_back(std::chrono::duration<double, std::milli>(stop-start).count());
  }

  std::sort(t.begin(), t.end());
  // With 5 runs this is the third smallest time; for an even count it is the upper of the two
  // middle ones.
  return t[t.size()/2];
}

}

int main(int argc, char *argv[])
{
  const int repetitions=(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);

  struct Model
  {
    const char *name;
    // Distortion parameters as property keys and values; they are all that differs between the
    // models.
    std::vector<std::pair<const char *, const char *> > keys;
  } models[]={
    {"radial-tangential (analytic Jacobian)",
     {{"camera.0.k1", "-0.2"}, {"camera.0.k2", "0.05"}, {"camera.0.p1", "0.001"},
      {"camera.0.p2", "-0.0005"}}},
    {"rational (forward differences)",
     {{"camera.0.k1", "-0.2"}, {"camera.0.k2", "0.05"}, {"camera.0.k4", "0.02"},
      {"camera.0.p1", "0.001"}}},
    {"equidistant (1-D fit)", {{"camera.0.e1", "-0.05"}, {"camera.0.e2", "0.01"}}},
  };

  std::printf("rectification table %ldx%ld, %d repetitions, %d worker threads\n", width, height,
              repetitions, gutil::Thread::getMaxThreads());
  std::printf("%-40s %12s %12s %8s %14s\n", "model", "1 thread ms", "all ms", "speedup",
              "allocations");

  for (const Model &m : models)
  {
    gutil::Properties prop;
    // Focal length 1000 with the principal point in the middle of the 1280 x 960 image, the same
    // for every model.
    prop.putString("camera.0.A", "[1000 0 640; 0 1000 480; 0 0 1]");
    for (const auto &k : m.keys) prop.putString(k.first, k.second);

    // Index 0 goes with the "camera.0." prefix of the keys. Camera and table are created before
    // the counter is first read, so their own allocations are left out.
    const gmath::PinholeCamera cam(prop, 0);
    std::vector<float> table(2*width*height);
    TableBuilder builder(cam, table);

    long serialAllocs=0, parallelAllocs=0;
    const double serial=medianMilliseconds(repetitions, builder, false, serialAllocs);
    const double parallel=medianMilliseconds(repetitions, builder, true, parallelAllocs);

    std::printf("%-40s %12.1f %12.1f %8.2f %7ld / %-6ld\n", m.name, serial, parallel,
                serial/parallel, serialAllocs, parallelAllocs);
  }

  std::printf("allocations: serial / parallel (the parallel figure includes the worker "
              "start)\n");

  return 0;
}
