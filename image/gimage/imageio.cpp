/*
 * Keeps an ordered list of file handlers and passes load, save, header and property calls to the
 * first one that takes the name. Loading and reading headers try a name with a tile suffix as a
 * set of tiles first and fall back to the plain name, while saving and properties use the name
 * unsplit. The list is the only state of a registry: lookups just read it, addHandler() changes
 * it. getNewImageName() asks the process-wide registry which extension can be saved.
 */
#include <gimage/imageio.h>
#include <gimage/imagename.h>
#include <gimage/pnmimageio.h>
#include <gimage/rawimageio.h>

#ifdef QZ_IMAGE_WITH_PNG
#include <gimage/pngimageio.h>
#endif
#ifdef QZ_IMAGE_WITH_GDAL
#include <gimage/gdalimageio.h>
#endif
#ifdef QZ_IMAGE_WITH_JPEG
#include <gimage/jpegimageio.h>
#endif

#include <gutil/exception.h>

#include <cstdio>

#include <sys/stat.h>

namespace gimage
{

namespace
{

template<class T> void loadImage(const ImageIO &io, Image<T> &image, const char *name, int ds,
                                 long x, long y, long w, long h)
{
  std::string prefix, suffix;

  // The handler is picked by the whole name, suffix included. An error of the tiled attempt is
  // dropped, so the caller sees only what the plain load below reports.
  if (splitTileName(name, prefix, suffix))
  {
    try
    {
      ImageIO::loadTiled(io.getHandler(name, true), image, name, ds, x, y, w, h);
      return;
    }
    catch (const std::exception &)
    {
      // not readable as tiled image: read the name as a plain file
    }
  }

  io.getHandler(name, true).load(image, name, ds, x, y, w, h);
}

}

ImageIO::ImageIO()
{
  list.push_back(new PNMImageIO());
  list.push_back(new RAWImageIO());
#ifdef QZ_IMAGE_WITH_GDAL
  // List order is priority: a name that this handler takes never reaches the PNG or JPEG handler
  // behind it.
  list.push_back(new GDALImageIO());
#endif
#ifdef QZ_IMAGE_WITH_PNG
  list.push_back(new PNGImageIO());
#endif
#ifdef QZ_IMAGE_WITH_JPEG
  list.push_back(new JPEGImageIO());
#endif
}

ImageIO::~ImageIO()
{
  for (BasicImageIO *io : list)
  {
    delete io;
  }
}

void ImageIO::addHandler(const BasicImageIO &io)
{
  // The registry owns the clone. The guard below frees it if growing the vector throws, as nothing
  // else holds the pointer yet.
  BasicImageIO *p=io.clone();

  try
  {
    list.insert(list.begin(), p);
  }
  catch (...)
  {
    delete p;
    throw;
  }
}

const BasicImageIO &ImageIO::getHandler(const char *name, bool load) const
{
  for (const BasicImageIO *io : list)
  {
    if (io->handlesFile(name, load))
    {
      return *io;
    }
  }

  throw gutil::IOException(std::string("Unknown image type (")+name+")");
}

bool ImageIO::handlesFile(const char *name, bool load) const
{
  try
  {
    getHandler(name, load);
    return true;
  }
  catch (const std::exception &)
  {
    return false;
  }
}

void ImageIO::loadHeader(const char *name, long &width, long &height, int &depth) const
{
  std::string prefix, suffix;

  if (splitTileName(name, prefix, suffix))
  {
    try
    {
      // Only the total size and the depth leave this block; tile names, tile size and border are
      // outputs of the call that are dropped here.
      std::set<std::string> tiles;
      long tw, th, border;
      loadTiledHeader(getHandler(name, true), tiles, prefix, suffix, tw, th, border, width,
                      height, depth);
      return;
    }
    catch (const std::exception &)
    {
      // not readable as tiled image: read the name as a plain file
    }
  }

  getHandler(name, true).loadHeader(name, width, height, depth);
}

void ImageIO::loadProperties(gutil::Properties &prop, const char *name) const
{
  getHandler(name, true).loadProperties(prop, name);
}

void ImageIO::saveProperties(const gutil::Properties &prop, const char *name) const
{
  getHandler(name, false).saveProperties(prop, name);
}

void ImageIO::load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
                   long h) const
{
  loadImage(*this, image, name, ds, x, y, w, h);
}

void ImageIO::load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
                   long h) const
{
  loadImage(*this, image, name, ds, x, y, w, h);
}

void ImageIO::load(ImageFloat &image, const char *name, int ds, long x, long y, long w,
                   long h) const
{
  loadImage(*this, image, name, ds, x, y, w, h);
}

void ImageIO::save(const ImageU8 &image, const char *name) const
{
  getHandler(name, false).save(image, name);
}

void ImageIO::save(const ImageU16 &image, const char *name) const
{
  getHandler(name, false).save(image, name);
}

void ImageIO::save(const ImageFloat &image, const char *name) const
{
  getHandler(name, false).save(image, name);
}

// Initialising a local static is thread-safe, and since the object is never deleted, destructors
// of other statics can still use it at exit.
ImageIO &getImageIO()
{
  static ImageIO *io=new ImageIO();
  return *io;
}

std::string getNewImageName(std::string &prefix)
{
  std::string ext;
  std::string::size_type i=findExtension(prefix);

  // The length counts the '.': "shot.png" has 8-4=4, so it is split and gives "shot_000.png".
  // "shot.jpeg" has 5, so it stays whole and gives "shot.jpeg_000" plus the default extension.
  if (i != std::string::npos && prefix.size()-i <= 4)
  {
    ext=prefix.substr(i);
    prefix.erase(i);
  }
  else
  {
    ext=".ppm";

    if (getImageIO().handlesFile("file.png", false))
    {
      ext=".png";
    }
    else if (getImageIO().handlesFile("file.tif", false))
    {
      ext=".tif";
    }
  }

  for (int n=0; n<1000; n++)
  {
    char num[8];
    std::snprintf(num, sizeof(num), "_%03d", n);

    std::string name=prefix+num+ext;
    struct stat st;

    // a name that is taken by anything (a FIFO, a broken link) is not free
    if (lstat(name.c_str(), &st) != 0)
    {
      return name;
    }
  }

  return std::string();
}

}
