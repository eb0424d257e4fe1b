#ifndef GIMAGE_GDALFILE_H
#define GIMAGE_GDALFILE_H

#include <memory>
#include <string>

namespace gimage
{

/**
  An image file as GDAL may read it: the regular file of the name, opened
  and checked once (gutil::openRegularFile), and served to GDAL under a name
  of its own in a file system of this library. That file system holds the
  opened files and nothing else: every other name in it, among them every
  file that a driver looks for beside the image (world files, ".aux.xml",
  ".ovr", ".msk", names relative to the image), does not exist, and nothing
  in it can be written. What a file names inside itself is not looked at
  through it either (the loads read no overviews).

  Several files may be open at once, from several threads.
*/
class GDALFile
{
  public:

    /** Opens the file; isOpen() tells whether it could be opened. */
    explicit GDALFile(const char *name);

    /** Closes the file: GDAL's datasets of it must be closed first. */
    ~GDALFile();

    GDALFile(const GDALFile &)=delete;
    GDALFile &operator=(const GDALFile &)=delete;

    bool isOpen() const { return !gdalName.empty(); }

    /** Why the file could not be opened. */
    const std::string &why() const { return reason; }

    /** The name under which GDAL reads the file ("" if it is not open). */
    const char *name() const { return gdalName.c_str(); }

    /** The name of the file alone, as a sibling list for GDAL. */
    const char * const *siblings() const { return list; }

  private:

    std::string gdalName, own, reason;
    const char *list[2];
};

}

#endif
