/*
 * Grows buffers for path costs on demand and reuses them while they are large enough. CostSumRows
 * keeps a table of AlignedCostRow objects and sizes the first h of them, each with its own block.
 * An exception while sizing these rows releases the whole table before it passes on.
 */
#include <qzstereo/cost/alignedcostrow.h>

#include <cstdint>

namespace qzstereo
{

void AlignedCostRow::resize(long w, int d)
{
  if (w < 1 || d < 1)
  {
    block.reset();
    data = nullptr;
    width = 0;
    words = 0;
    capacity = 0;
    return;
  }

  // 64-bit product: width * words values of 2 bytes and the alignment slack.
  const unsigned long needed = 2ul * (static_cast<unsigned long>(w) * static_cast<unsigned long>(d)) + 31ul;
  if (capacity < needed)
  {
    block.reset();
    data = nullptr;
    capacity = 0;
    block.reset(new unsigned char[needed]);
    capacity = needed;
    // Rounds up to a multiple of 32: an address ending in 16 becomes (16 + 31) & ~31 = 32. This
    // skips at most 31 bytes, which the slack covers.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block.get()) + 31u) & ~static_cast<std::uintptr_t>(31u);
    data = reinterpret_cast<unsigned short*>(start);
  }
  width = w;
  words = d;
}

void CostSumRows::resize(long w, long h, int d)
{
  if (w < 1 || h < 1 || d < 1)
  {
    release();
    return;
  }
  if (rowCapacity < h)
  {
    rows.reset();
    rowCapacity = 0;
    rows.reset(new AlignedCostRow[h]);
    rowCapacity = h;
  }
  try
  {
    for (long y = 0; y < h; y++)
    {
      rows[y].resize(w, d);
    }
  }
  catch (...)
  {
    release();
    throw;
  }
  width = w;
  height = h;
  words = d;
}

void CostSumRows::release()
{
  rows.reset();
  rowCapacity = 0;
  width = 0;
  height = 0;
  words = 0;
}

}
