// A warping given by a function, for the warping tests.
#pragma once

#include <qzimage/warping/imagewarping.h>

#include <functional>
#include <utility>

namespace qztest
{

// Source position x, y of the target pixel i, k.
typedef std::function<void(float& x, float& y, long i, long k)> Mapping;

// A warping given by a function, with its sizes.
class FunctionWarping : public qzimage::ImageWarping
{
  public:

    FunctionWarping(long sw, long sh, long tw, long th, Mapping m) :
      sourceWidth(sw), sourceHeight(sh), targetWidth(tw), targetHeight(th), mapping(std::move(m))
    { }

    void getSourcePixel(float& x, float& y, long i, long k) const override { mapping(x, y, i, k); }
    long getSourceWidth() const override { return sourceWidth; }
    long getSourceHeight() const override { return sourceHeight; }
    long getTargetWidth() const override { return targetWidth; }
    long getTargetHeight() const override { return targetHeight; }

  private:

    long sourceWidth;
    long sourceHeight;
    long targetWidth;
    long targetHeight;
    Mapping mapping;
};

}
