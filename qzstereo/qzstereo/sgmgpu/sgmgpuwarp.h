// The warp of 32 lanes that walks one aggregation path, as the path code
// sees it. A warp type offers:
//   Lanes<T>         one value per lane, indexed by the lane number
//   forLanes(f)      runs f(lane) for every lane (on the device: for the
//                    calling thread's lane only)
//   sync()           orders the lanes' shared-memory accesses
//   minAll(v)        minimum of v over all lanes, known to every lane
//   selectAll(v)     butterfly over lane distances 16 ... 1 with
//                    combineSelection; the result of lane 0
// HostWarp runs the 32 lanes in lockstep on the host; the device warp is in
// sgmgpu_aggregate.cu.
#pragma once

#include <qzstereo/sgmgpu/sgmgpupixel.h>

namespace qzstereo
{

struct HostWarp
{
  template <class T>
  struct Lanes
  {
    T v[warpLanes];
    T& operator[](int lane) { return v[lane]; }
    const T& operator[](int lane) const { return v[lane]; }
  };

  template <class F>
  void forLanes(F f)
  {
    for (int lane = 0; lane < warpLanes; lane++)
    {
      f(lane);
    }
  }

  void sync() { }

  unsigned int minAll(const Lanes<unsigned int>& v) const
  {
    unsigned int m = v[0];
    for (int lane = 1; lane < warpLanes; lane++)
    {
      m = v[lane] < m ? v[lane] : m;
    }
    return m;
  }

  SelectionSlot selectAll(const Lanes<SelectionSlot>& v) const
  {
    Lanes<SelectionSlot> a = v;
    for (int distance = warpLanes / 2; distance >= 1; distance /= 2)
    {
      Lanes<SelectionSlot> b;
      for (int lane = 0; lane < warpLanes; lane++)
      {
        b[lane] = combineSelection(a[lane], a[lane ^ distance]);
      }
      a = b;
    }
    return a[0];
  }
};

}
