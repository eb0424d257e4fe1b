// Reduced region loads against a full load followed by downscaleImage:
// time and peak memory of each way, every way in a child process of its own;
// then loads of a small JPEG whose header declares 65000 x 65000 pixels,
// which fail.
//
//   bench_image_region [width height]   (default 8000 x 6000)

#include <gimage/image.h>
#include <gimage/imageio.h>
#include <gimage/jpegimageio.h>
#include <gimage/pnmimageio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

/* Runs f in a child process; prints its wall time and peak resident size. */
void measure(const char *label, const std::function<void()> &f)
{
  auto start=std::chrono::steady_clock::now();
  pid_t pid=fork();

  if (pid == 0)
  {
    try
    {
      f();
    }
    catch (const std::exception &ex)
    {
      std::fprintf(stderr, "%s: %s\n", label, ex.what());
      _exit(1);
    }

    _exit(0);
  }

  int status=0;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);

  double ms=std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now()-start).count();
  std::printf("%-44s %9.1f ms %9.1f MiB peak\n", label, ms, ru.ru_maxrss/1024.0);
}

gimage::ImageU8 pattern(long w, long h, int depth)
{
  gimage::ImageU8 img(w, h, depth);

  for (int d=0; d<depth; d++)
    for (long y=0; y<h; y++)
      for (long x=0; x<w; x++)
        img[d][y][x]=static_cast<unsigned char>((x+2*y+d*50)/16);

  return img;
}

}

int main(int argc, char **argv)
{
  long w=8000, h=6000;

  if (argc >= 3)
  {
    w=std::atol(argv[1]);
    h=std::atol(argv[2]);
  }

  char dir[]="/tmp/qz_bench_XXXXXX";

  if (mkdtemp(dir) == 0)
  {
    return 1;
  }

  const std::string pgm=std::string(dir)+"/big.pgm";
  const std::string jpg=std::string(dir)+"/big.jpg";

  measure("write fixtures", [&]
  {
    gimage::PNMImageIO().save(pattern(w, h, 1), pgm.c_str());
    gimage::JPEGImageIO().save(pattern(w, h, 3), jpg.c_str());
  });

  std::printf("P5 %ld x %ld, reduction 4\n", w, h);

  measure("  region load ds 4", [&]
  {
    gimage::ImageU8 img;
    gimage::PNMImageIO().load(img, pgm.c_str(), 4, 0, 0, -1, -1);
  });

  measure("  full load + downscaleImage 4", [&]
  {
    gimage::ImageU8 img;
    gimage::PNMImageIO().load(img, pgm.c_str(), 1, 0, 0, -1, -1);
    gimage::ImageU8 r=gimage::downscaleImage(img, 4);
  });

  std::printf("JPEG %ld x %ld x 3, reduction 8\n", w, h);

  measure("  load ds 8 (DCT scaling)", [&]
  {
    gimage::ImageU8 img;
    gimage::JPEGImageIO().load(img, jpg.c_str(), 8, 0, 0, -1, -1);
  });

  measure("  full decode + downscaleImage 8", [&]
  {
    gimage::ImageU8 img;
    gimage::JPEGImageIO().load(img, jpg.c_str(), 1, 0, 0, -1, -1);
    gimage::ImageU8 r=gimage::downscaleImage(img, 8);
  });

  // The frame header of a small file made to declare 65000 x 65000 pixels.
  const std::string huge=std::string(dir)+"/huge.jpg";
  gimage::JPEGImageIO().save(pattern(256, 64, 1), huge.c_str());
  std::string data;
  {
    std::ifstream in(huge, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    data=s.str();
  }
  const size_t sof=data.find("\xFF\xC0");
  for (size_t i : {sof+5, sof+7})
  {
    data[i]=static_cast<char>(65000>>8);
    data[i+1]=static_cast<char>(65000&0xFF);
  }
  std::ofstream(huge, std::ios::binary) << data;

  std::printf("JPEG of %zu bytes declaring 65000 x 65000 (the loads fail)\n", data.size());

  measure("  JPEG handler, ds 2", [&]
  {
    gimage::ImageU8 img;
    gimage::JPEGImageIO().load(img, huge.c_str(), 2, 0, 0, -1, -1);
  });

  measure("  registry, region of 64 columns", [&]
  {
    gimage::ImageU8 img;
    gimage::getImageIO().load(img, huge.c_str(), 1, 0, 0, 64, -1);
  });

  std::remove(pgm.c_str());
  std::remove(jpg.c_str());
  std::remove(huge.c_str());
  rmdir(dir);

  return 0;
}
