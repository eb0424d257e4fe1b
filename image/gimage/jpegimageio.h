#ifndef GIMAGE_JPEGIMAGEIO_H
#define GIMAGE_JPEGIMAGEIO_H

#include <gimage/basicimageio.h>

namespace gimage
{

/**
  JPEG files through libjpeg: 8-bit loads with one plane per component and
  8-bit saves of grey or RGB images at quality 90. Reductions by 2, 4 and 8
  are left to libjpeg's DCT scaling, the rest of the factor is averaged
  with block means rounded down. Corrupt files throw gutil::IOException:
  every warning of libjpeg about the data fails the load. libjpeg's own
  buffers are held to what the load limit leaves beside the image.
*/
class JPEGImageIO : public BasicImageIO
{
  public:

    ~JPEGImageIO() override;

    BasicImageIO *clone() const override;
    bool handlesFile(const char *name, bool load) const override;
    void loadHeader(const char *name, long &width, long &height, int &depth) const override;

    void load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
              long h) const override;
    using BasicImageIO::load;

    void save(const ImageU8 &image, const char *name) const override;
    using BasicImageIO::save;
};

}

#endif
