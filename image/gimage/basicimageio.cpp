/*
 * Supplies what an image format inherits for operations it does not override. The header, the
 * 8-bit load and the saves throw with the file name, while the wider loads fall back step by step,
 * from float to 16 bit to 8 bit. A format that overrides only the 8-bit load therefore serves all
 * three pixel types. Properties are kept apart from the pixels, in side files next to the image.
 */
#include <gimage/basicimageio.h>
#include <gimage/imagename.h>
#include <gimage/regionload.h>

#include <gutil/exception.h>

#include <gutil/regularfile.h>

namespace gimage
{

namespace
{

/* Reads the file into prop if it can be opened. Returns true if it was
   opened. */
bool loadIfPresent(gutil::Properties &prop, const std::string &file)
{
  gutil::RegularFileReader in(file.c_str());

  if (!in.is_open())
  {
    return false;
  }

  prop.load(in, file.c_str());

  return true;
}

bool loadSideFiles(gutil::Properties &prop, const std::string &base)
{
  // Both results are stored before they are combined, because a direct || would skip the second
  // file once the first was found.
  bool hdr=loadIfPresent(prop, base+".hdr");
  bool param=loadIfPresent(prop, base+"_param.txt");

  return hdr || param;
}


}

BasicImageIO::~BasicImageIO()
{ }

void BasicImageIO::loadHeader(const char *name, long &, long &, int &) const
{
  throw gutil::IOException(std::string("Loading the header of this image type is not implemented!")+
                           " ("+name+")");
}

void BasicImageIO::loadProperties(gutil::Properties &prop, const char *name) const
{
  std::string prefix, suffix;

  // For a tile the files named after the common prefix are tried first; those of the single file
  // are read only if neither exists.
  if (splitTileName(name, prefix, suffix) && loadSideFiles(prop, prefix))
  {
    return;
  }

  loadSideFiles(prop, removeExtension(name));
}

void BasicImageIO::load(ImageU8 &, const char *name, int, long, long, long, long) const
{
  throw gutil::IOException(std::string("Loading this image type is not implemented! (")+name+")");
}

void BasicImageIO::load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
                        long h) const
{
  ImageU8 tmp;
  // A virtual call, so it reaches the 8-bit load of the derived format, or throws if there is
  // none.
  load(tmp, name, ds, x, y, w, h);
  copyValues(image, tmp, name);
}

void BasicImageIO::load(ImageFloat &image, const char *name, int ds, long x, long y, long w,
                        long h) const
{
  ImageU16 tmp;
  load(tmp, name, ds, x, y, w, h);
  copyValues(image, tmp, name);
}

void BasicImageIO::saveProperties(const gutil::Properties &prop, const char *name) const
{
  // No file is written for empty properties, and a side file from an earlier save stays as it is.
  if (prop.empty())
  {
    return;
  }

  prop.save(getSideFileName(name).c_str(), (std::string("Properties of image ")+name).c_str());
}

void BasicImageIO::save(const ImageU8 &, const char *name) const
{
  throw gutil::IOException(std::string("Saving this image type is not implemented! (")+name+")");
}

void BasicImageIO::save(const ImageU16 &, const char *name) const
{
  throw gutil::IOException(std::string("Saving this image type is not implemented! (")+name+")");
}

void BasicImageIO::save(const ImageFloat &, const char *name) const
{
  throw gutil::IOException(std::string("Saving this image type is not implemented! (")+name+")");
}

}
