// Rows of 16-bit path costs: width columns of `words` values each, column x
// at value x * words, starting on a 32-byte boundary for vector loads.
#pragma once

#include <cstddef>
#include <memory>

namespace qzstereo
{

class AlignedCostRow
{
  public:

    AlignedCostRow() : width(0), words(0), capacity(0), data(nullptr) { }

    AlignedCostRow(const AlignedCostRow&) = delete;
    AlignedCostRow& operator=(const AlignedCostRow&) = delete;

    // Sizes the row for w columns of d values. Below 1 column or value the
    // memory is released; otherwise a larger block replaces the old one
    // only when the old one is too small, so a row never shrinks. Contents
    // are not cleared.
    void resize(long w, int d);

    long getWidth() const { return width; }
    int getWords() const { return words; }
    unsigned long getCapacity() const { return capacity; }

    unsigned short* column(long x) { return data + x * words; }
    const unsigned short* column(long x) const { return data + x * words; }

  private:

    long width;
    int words;
    unsigned long capacity;  // bytes allocated
    std::unique_ptr<unsigned char[]> block;
    unsigned short* data;  // block rounded up to 32 bytes
};

// One row of summed path costs per image row.
class CostSumRows
{
  public:

    CostSumRows() : width(0), height(0), words(0), rowCapacity(0) { }

    CostSumRows(const CostSumRows&) = delete;
    CostSumRows& operator=(const CostSumRows&) = delete;

    // Sizes h rows of w columns of d values; below 1 in any of them
    // everything is released. Rows only grow.
    void resize(long w, long h, int d);

    // Releases every row and the row table.
    void release();

    bool hasSize(long w, long h, int d) const { return w == width && h == height && d == words; }

    AlignedCostRow& operator[](long y) { return rows[y]; }

  private:

    long width, height;
    int words;
    long rowCapacity;
    std::unique_ptr<AlignedCostRow[]> rows;
};

}
