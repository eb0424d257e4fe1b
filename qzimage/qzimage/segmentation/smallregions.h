// Speckle removal of match results on the worker threads.
#pragma once

#include <gimage/image.h>

#include <gutil/completioncount.h>

#include <atomic>
#include <memory>
#include <vector>

namespace qzimage
{

// Invalidates (disparity +infinity, confidence 0, error 0) every pixel of
// the match result whose 4-connected region of similar disparities (plane
// 0, neighbours within maxDiff as in SimpleSegmentation::segment) has fewer
// than minSize pixels: the result of SimpleSegmentation::segment followed by
// invalidateSmallSegments, computed on bands of rows in parallel. parents is
// working memory (resized to the pixel count and kept for the next call). A
// result with pixels but fewer than three planes throws
// gutil::InvalidArgumentException untouched.
void invalidateSmallRegions(gimage::Image<float>& result, float maxDiff, unsigned int minSize,
                            std::vector<unsigned int>& parents);

// What a band of the removal waits for before it reads its rows: the final
// values of the rows up to lastRow (false: the worker gives up).
class RowsReady
{
  public:

    virtual bool waitForRows(long lastRow) = 0;

  protected:

    ~RowsReady() = default;
};

// The same work for workers that a caller has already started: every one of
// them calls work(), which returns when the removal is complete. A result
// with too many pixels for the bands (bandCount() 0) is done by the
// first call of work() alone, the others return at once.
class SmallRegionRemoval
{
  public:

    // result must have at least three planes and pixels; `workers` is the
    // number of threads that will call work().
    SmallRegionRemoval(gimage::Image<float>& result, float maxDiff, unsigned int minSize,
                       std::vector<unsigned int>& parents, int workers);

    SmallRegionRemoval(const SmallRegionRemoval&) = delete;
    SmallRegionRemoval& operator=(const SmallRegionRemoval&) = delete;

    // False when the worker must give up because *stop became true while it
    // waited for the others (stop may be null) or ready said so. ready (may
    // be null) is asked before a band reads its rows.
    bool work(const std::atomic<bool>* stop, RowsReady* ready = nullptr);

    // The number of bands, 0 when the work is not done in bands.
    long bandCount() const { return bands; }

    // Rows per band of a result of `height` rows for `workers` threads.
    static long bandRowsFor(long height, int workers);

  private:

    bool similar(unsigned int a, unsigned int b) const;
    void labelBand(long b);
    void finishLabels(long b);
    void joinEdge(long b);
    void flattenBand(long b);
    void countBand(long b);
    void invalidateBand(long b);
    // Phase k: its bands as workers take them, then the wait for all of them.
    bool runPhase(int k, void (SmallRegionRemoval::*step)(long), const std::atomic<bool>* stop);

    gimage::Image<float>& result;
    const float maxDiff;
    const unsigned int minSize;
    unsigned int* parents;
    const long width, height;
    long bandRows = 1, bands = 0;
    // Per band b >= 1: how many of the bands b - 1 and b have their labels;
    // the second to get them joins the two across their edge.
    std::unique_ptr<std::atomic<int>[]> edgeBands;
    gutil::CompletionCount done[3];
    std::atomic<long> next[4] = {{0}, {0}, {0}, {0}};
    std::atomic<bool> alone{false};
};

}
