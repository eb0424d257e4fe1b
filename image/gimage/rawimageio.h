#ifndef GIMAGE_RAWIMAGEIO_H
#define GIMAGE_RAWIMAGEIO_H

#include <gimage/basicimageio.h>

#include <string>

namespace gimage
{

/**
  Files of bare one-plane pixels with 1 or 2 bytes per pixel (least
  significant byte first unless the header says otherwise). The header is
  the property file with the name's last four characters replaced by
  ".hdr" (keys image.width, image.height, image.pixelsize and the optional
  image.msbfirst), or, for loading, given in the name itself as
  file.raw&<width>x<height>x<pixelsize>[m], where m stands for most
  significant byte first. The header starts at the first '&' of the file
  part of the name and holds no '.': a&b/c.png and a.raw&1x1x1.png are
  not RAW names, and are read as the files they name.

  The header file is also the image's property side file: properties saved
  for a RAW image keep the header keys of an existing header file.
*/
class RAWImageIO : public BasicImageIO
{
  public:

    ~RAWImageIO() override;

    BasicImageIO *clone() const override;
    bool handlesFile(const char *name, bool load) const override;
    void loadHeader(const char *name, long &width, long &height, int &depth) const override;

    void load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
              long h) const override;
    void load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
              long h) const override;
    using BasicImageIO::load;

    void saveProperties(const gutil::Properties &prop, const char *name) const override;

    void save(const ImageU8 &image, const char *name) const override;
    void save(const ImageU16 &image, const char *name) const override;
    using BasicImageIO::save;
};

/** Reads the header of the name (inline or header file). Returns the name
    of the pixel file. */
std::string readRAWHeader(const char *name, int &pixelsize, bool &msbfirst, long &width,
                          long &height);

/** Writes the header file of the pixel file name. */
void writeRAWHeader(const char *name, int pixelsize, long width, long height);

}

#endif
