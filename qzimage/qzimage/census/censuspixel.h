// Census code of one pixel, shared by the CPU paths and the GPU kernel.
//
// The 32 neighbours form a diamond of radius 3 around the pixel without the
// centre: one pixel in rows y - 3 and y + 3, five in rows y - 2 and y + 2
// and seven in the other rows. In raster order over the diamond they give
// the bits from 31 down to 0; a bit is set when the neighbour is darker than
// the centre.
#pragma once

#include <qzimage/gpu/hostdevice.h>

namespace qzimage
{

// Half width of the diamond in row offset dy (-3 ... 3).
QZ_HOST_DEVICE constexpr int censusHalfWidth(int dy)
{
  const int a = dy < 0 ? -dy : dy;
  return a == 3 ? 0 : (a == 2 ? 2 : 3);
}

// Bit of a neighbour: the sign of neighbour - centre in 32-bit arithmetic.
QZ_HOST_DEVICE inline unsigned int censusBit(unsigned int neighbour, unsigned int centre)
{
  return static_cast<int>(neighbour) - static_cast<int>(centre) < 0 ? 1u : 0u;
}

// at(dx, dy) returns the neighbour's value; values outside the image must be
// given as 65535, which never sets a bit.
template <class At>
QZ_HOST_DEVICE inline unsigned int censusCode(At at, unsigned int centre)
{
  unsigned int code = 0;
#if defined(__CUDACC__)
#pragma unroll
#endif
  for (int dy = -3; dy <= 3; dy++)
  {
    const int r = censusHalfWidth(dy);
#if defined(__CUDACC__)
#pragma unroll
#endif
    for (int dx = -3; dx <= 3; dx++)
    {
      if (dx >= -r && dx <= r && (dx != 0 || dy != 0))
      {
        code = (code << 1) | censusBit(at(dx, dy), centre);
      }
    }
  }
  return code;
}

}
