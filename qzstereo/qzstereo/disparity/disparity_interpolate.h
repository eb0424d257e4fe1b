// Filling of invalid areas of a match result: the modes "planar", "smooth"
// and "smooth_all" and the smooth confidence-weighted inverse-distance
// interpolation on worker threads.
#pragma once

#include <gmath/fitting/idwtree.h>
#include <gutil/barrier.h>
#include <gutil/thread.h>
#include <gimage/image.h>

#include <string>
#include <type_traits>
#include <vector>

namespace qzstereo
{

constexpr int interpolationNone = 0;
constexpr int interpolationPlanar = 1;
constexpr int interpolationSmooth = 2;
constexpr int interpolationSmoothAll = 3;

// "planar" 1, "smooth" 2, "smooth_all" 3 (exact, case-sensitive); 0 for any
// other name.
int getInterpolationMode(const std::string& name);

// Fills invalid areas of the match result in place:
//   1  interpolatePlanar(disparity, tolerance, maxSize)
//   2  smooth interpolation of the areas with a smooth border (within
//      tolerance) that touch at most one image border and whose sizes, taken
//      smallest first, add up to at most a twentieth of the image
//   3  smooth interpolation of every area with a smooth border
// Any other mode changes nothing. Filled pixels of modes 2 and 3 get the
// confidence-weighted inverse-square-distance mean of the area's border
// disparities, confidence 0.5 and error 1.0. The result does not depend on
// the number of worker threads.
void interpolateDisparity(int mode, gimage::Image<float>& disparity, double tolerance, int maxSize);

// The tolerance is a real number and the maximum size an integer. A call that
// passes an integer tolerance or a real size, as when the two are swapped,
// does not compile.
template <class T, class S,
          std::enable_if_t<std::is_integral<T>::value || std::is_floating_point<S>::value, int> = 0>
void interpolateDisparity(int mode, gimage::Image<float>& disparity, T tolerance, S maxSize) = delete;

// Smooth interpolation of the invalid areas of one match result. Every worker
// that runs the functor must call run, as they wait for each other between
// its four phases: rough borders, area limit, border samples, filling. Run it
// with gutil::Thread::runParallel and its barrier, so that a failing worker
// releases the others.
class DisparityInterpolateSmooth : public gutil::ParallelFunction
{
  public:

    // Labels the invalid areas and, unless all, excludes the areas that touch
    // two or more image borders. The barrier counts the workers that
    // gutil::Thread::runParallel uses for the rows of the image.
    DisparityInterpolateSmooth(gimage::Image<float>& disparity, double tolerance, bool all);
    ~DisparityInterpolateSmooth();

    DisparityInterpolateSmooth(const DisparityInterpolateSmooth&) = delete;
    DisparityInterpolateSmooth& operator=(const DisparityInterpolateSmooth&) = delete;

    // Phases 1 and 3 on the border pairs of rows first + 1, first + 1 + step,
    // ..., phase 4 on the rows first, first + step, ... up to last; phase 2
    // in the worker with first = 0.
    void run(long first, long last, long step) override;

    // Number of workers that must run the functor, and the barrier at which
    // they meet.
    int getThreadCount() const { return barrier.getCount(); }
    gutil::Barrier& getBarrier() { return barrier; }

    // Number of invalid areas and the number of them still to be filled.
    unsigned int getAreaCount() const { return static_cast<unsigned int>(sizes.size()); }
    unsigned int getActiveAreaCount() const;

  private:

    bool isActive(unsigned int area) const { return trees[area].getLabel() >= 0; }
    void exclude(unsigned int area) { trees[area].setLabel(-1); }

    void excludeRoughBorders(long first, long last, long step);
    void limitArea();
    void addSamples(long first, long last, long step);
    void fill(long first, long last, long step);

    gimage::Image<float>* disparity;
    double tolerance;
    bool all;
    gimage::Image<unsigned int> labels;
    std::vector<unsigned int> sizes;
    // One tree per area; its label is the area's index while the area is
    // active and -1 once it is excluded.
    std::vector<IDWTree> trees;
    gutil::Barrier barrier;
};

}
