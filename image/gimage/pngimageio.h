#ifndef GIMAGE_PNGIMAGEIO_H
#define GIMAGE_PNGIMAGEIO_H

#include <gimage/basicimageio.h>

namespace gimage
{

/**
  PNG files through libpng. Grey files load as one plane, RGB and palette
  files as three; alpha is dropped and grey depths below 8 bits are
  expanded. Reduced loads round block means to nearest. Saves write 8 or 16
  bit grey or RGB files with the text chunks "Software" and "Creation
  Time". Decoded data of 2 GiB or more is refused.
*/
class PNGImageIO : public BasicImageIO
{
  public:

    ~PNGImageIO() override;

    BasicImageIO *clone() const override;
    bool handlesFile(const char *name, bool load) const override;
    void loadHeader(const char *name, long &width, long &height, int &depth) const override;

    void load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
              long h) const override;
    void load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
              long h) const override;
    using BasicImageIO::load;

    void save(const ImageU8 &image, const char *name) const override;
    void save(const ImageU16 &image, const char *name) const override;
    using BasicImageIO::save;
};

}

#endif
