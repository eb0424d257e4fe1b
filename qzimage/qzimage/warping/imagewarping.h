// Resampling of an image through a mapping from target to source pixels.
#pragma once

#include <gimage/image.h>

namespace gutil
{
class WorkerGrant;
}

namespace qzimage
{

// A mapping from every pixel of a target image to a position in a source
// image, with bilinear resampling of whole images through it. Positions use
// the corner origin: the centre of source pixel (x, y) lies at
// (x + 0.5, y + 0.5).
class ImageWarping
{
  public:

    virtual ~ImageWarping();

    // Resizes target to getTargetWidth() x getTargetHeight() with the
    // source's depth and samples every plane of source bilinearly at the
    // mapped positions, on the toolkit's worker threads (those of grant when
    // one is given, see gutil::WorkerGrant); positions outside
    // the source take its border. Integer results are truncated. Throws
    // gutil::InvalidArgumentException when source is not getSourceWidth() x
    // getSourceHeight() or smaller than 2 x 2 (target untouched).
    virtual void warp(gimage::Image<unsigned char>& target, const gimage::Image<unsigned char>& source,
              const gutil::WorkerGrant* grant = nullptr) const;
    virtual void warp(gimage::Image<unsigned short>& target, const gimage::Image<unsigned short>& source,
              const gutil::WorkerGrant* grant = nullptr) const;
    virtual void warp(gimage::Image<float>& target, const gimage::Image<float>& source,
              const gutil::WorkerGrant* grant = nullptr) const;

    // Source position (x, y) of target column i and row k. May be called
    // from several threads at once.
    virtual void getSourcePixel(float& x, float& y, long i, long k) const = 0;

    virtual long getSourceWidth() const = 0;
    virtual long getSourceHeight() const = 0;
    virtual long getTargetWidth() const = 0;
    virtual long getTargetHeight() const = 0;
};

}
