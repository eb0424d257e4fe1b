#include <qzstereo/cost/censuscostrun.h>
#include <qzstereo/cost/censuscostpixel.h>

#include <qzimage/census/census.h>

namespace qzstereo
{

void censusCostRunScalar(unsigned short* costs, unsigned int code, const unsigned int* codes, long n, int step)
{
  for (long i = 0; i < n; i++)
  {
    costs[i] = static_cast<unsigned short>(censusDistance(code, codes[i * step]));
  }
}

void censusCostRun(unsigned short* costs, unsigned int code, const unsigned int* codes, long n, int step)
{
  static const bool avx2 = qzimage::hasAvx2();
  if (avx2)
  {
    censusCostRunAvx2(costs, code, codes, n, step);
  }
  else
  {
    censusCostRunScalar(costs, code, codes, n, step);
  }
}

// Here rather than beside the AVX-512 rows: a file compiled for AVX-512 may
// hold AVX-512 instructions anywhere, and this runs on every processor.
bool hasAvx512Popcount()
{
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
  return avx512;
}

}
