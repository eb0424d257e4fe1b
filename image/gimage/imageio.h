#ifndef GIMAGE_IMAGEIO_H
#define GIMAGE_IMAGEIO_H

#include <gimage/basicimageio.h>

#include <set>
#include <string>
#include <vector>

namespace gimage
{

/**
  Registry of image file handlers. A handler is chosen by asking the
  handlers in list order whether they take the file name.

  Names of the form prefix:suffix (the last ':', not followed by '\') name
  tiled images: the tiles prefix_<row>_<column>_suffix with rows and columns
  written with at least two digits. The key "border" of prefix.hdr or
  prefix_param.txt gives the overlap of neighbouring tiles, which are
  blended there. load() and loadHeader() read such names as tiled images
  first and as plain names if that fails.

  All operations except addHandler() may be used by several threads at
  once.
*/
class ImageIO
{
  public:

    /** The handlers of the build: PNM, RAW, GDAL, PNG, JPEG. GDAL takes
        no PNG file, so that PNGs are read by the PNG handler. */
    ImageIO();
    ~ImageIO();

    ImageIO(const ImageIO &)=delete;
    ImageIO &operator=(const ImageIO &)=delete;

    /** Stores a clone of io in front of all handlers. */
    void addHandler(const BasicImageIO &io);

    /** The first handler that takes the name; throws gutil::IOException
        "Unknown image type (name)" if there is none. */
    const BasicImageIO &getHandler(const char *name, bool load) const;

    /** True if a handler takes the name; never throws. */
    bool handlesFile(const char *name, bool load) const;

    void loadHeader(const char *name, long &width, long &height, int &depth) const;
    void loadProperties(gutil::Properties &prop, const char *name) const;
    void saveProperties(const gutil::Properties &prop, const char *name) const;

    void load(ImageU8 &image, const char *name, int ds=1, long x=0, long y=0, long w=-1,
              long h=-1) const;
    void load(ImageU16 &image, const char *name, int ds=1, long x=0, long y=0, long w=-1,
              long h=-1) const;
    void load(ImageFloat &image, const char *name, int ds=1, long x=0, long y=0, long w=-1,
              long h=-1) const;

    void save(const ImageU8 &image, const char *name) const;
    void save(const ImageU16 &image, const char *name) const;
    void save(const ImageFloat &image, const char *name) const;

    /** prefix_<row>_<column>_suffix, numbers with at least two digits. */
    static std::string getTileName(const std::string &prefix, int row, int column,
                                   const std::string &suffix);

    /**
      Finds the tiles of prefix and suffix and the size of the whole image.
      tw, th and depth are the size of the tiles, border their overlap.
      Throws gutil::IOException if there are no tiles, if the names are not
      tiles or if the border leaves no inner area.
    */
    static void loadTiledHeader(const BasicImageIO &io, std::set<std::string> &list,
                                const std::string &prefix, const std::string &suffix,
                                long &tw, long &th, long &border, long &width, long &height,
                                int &depth);

    /** Reads a region of the tiled image name (prefix:suffix) with the load
        arguments of BasicImageIO; 0 for w or h also asks for the whole
        extent. */
    static void loadTiled(const BasicImageIO &io, ImageU8 &image, const char *name, int ds,
                          long x, long y, long w, long h);
    static void loadTiled(const BasicImageIO &io, ImageU16 &image, const char *name, int ds,
                          long x, long y, long w, long h);
    static void loadTiled(const BasicImageIO &io, ImageFloat &image, const char *name, int ds,
                          long x, long y, long w, long h);

  private:

    std::vector<BasicImageIO *> list;
};

/** The registry of the process, built on first use and never destroyed. */
ImageIO &getImageIO();

/**
  A file name prefix_NNN.ext (NNN from 000 to 999) that does not exist yet,
  or "" if all exist. An extension of up to four characters (with the '.')
  is taken from prefix, which is changed; without one, the extension is
  ".png" if that can be saved, else ".tif" if that can be saved, else ".ppm".
*/
std::string getNewImageName(std::string &prefix);

}

#endif
