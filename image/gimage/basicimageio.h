#ifndef GIMAGE_BASICIMAGEIO_H
#define GIMAGE_BASICIMAGEIO_H

#include <gimage/image.h>
#include <gutil/properties.h>

namespace gimage
{

typedef Image<unsigned char> ImageU8;
typedef Image<unsigned short> ImageU16;
typedef Image<float> ImageFloat;

/**
  Reader and writer of one image file format.

  Load arguments: ds is the reduction factor (values below 1 count as 1),
  x, y the top-left target pixel in reduced pixels (negative values leave
  cleared pixels on the left and top), w, h the target size, where a
  negative value asks for the whole reduced extent. Target pixel (i, j)
  covers the file columns ds*(x+i) ... ds*(x+i)+ds-1 and the file rows
  ds*(y+j) ... ds*(y+j)+ds-1. The whole image is read with 1, 0, 0, -1, -1.
  Pixels without data keep the cleared value (0, or +inf for float).

  Failures throw gutil::IOException with a message that ends with the file
  name in parentheses.
*/
class BasicImageIO
{
  public:

    virtual ~BasicImageIO();

    virtual BasicImageIO *clone() const=0;

    /** True if the file can be loaded (load true) or saved (load false). */
    virtual bool handlesFile(const char *name, bool load) const=0;

    virtual void loadHeader(const char *name, long &width, long &height, int &depth) const;

    /** Adds the properties of the side files name.hdr and name_param.txt
        (extension replaced) to prop. Keys present keep their values. */
    virtual void loadProperties(gutil::Properties &prop, const char *name) const;

    virtual void load(ImageU8 &image, const char *name, int ds, long x, long y,
                      long w, long h) const;

    /** Default: through the 8-bit load, values unscaled. */
    virtual void load(ImageU16 &image, const char *name, int ds, long x, long y,
                      long w, long h) const;

    /** Default: through the 16-bit load, values unscaled. */
    virtual void load(ImageFloat &image, const char *name, int ds, long x, long y,
                      long w, long h) const;

    /** Writes prop (if not empty) as the side file with extension ".hdr". */
    virtual void saveProperties(const gutil::Properties &prop, const char *name) const;

    virtual void save(const ImageU8 &image, const char *name) const;
    virtual void save(const ImageU16 &image, const char *name) const;
    virtual void save(const ImageFloat &image, const char *name) const;
};

}

#endif
