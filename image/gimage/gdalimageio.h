#ifndef GIMAGE_GDALIMAGEIO_H
#define GIMAGE_GDALIMAGEIO_H

#include <gimage/basicimageio.h>

#include <vector>

namespace gimage
{

/**
  Every raster that the GDAL library identifies as TIFF, BMP or JPEG, for
  loading, and TIFF files (".tif", ".TIF"), for saving. GDAL reads the
  image file alone (GDALFile): the regular local file of the name, opened
  once; no virtual file system or network source, no format that names
  other files, no file beside the image, no overview (neither one inside
  the file nor one that the file names). PNG files are left to PNGImageIO,
  which holds to the load limit. Bands of type Byte, UInt16, Int16, UInt32,
  Int32 and Float32 load as planes; a single band with a colour table loads
  as three planes. A file whose value range exceeds the pixel type is
  refused. The region is read at full resolution, in chunks of a few
  blocks, and reduced with block means (rounded for integer pixels,
  non-finite samples left out), as BasicImageIO defines them. A read fails
  when GDAL reports a failure while it reads, also one after which GDAL
  fills the rest in; libjpeg's warnings count as such failures, and so does
  a chunk with blocks that the file leaves out (sparse files, missing block
  offsets). The chunk and the blocks that GDAL decodes for it count against
  the load limit beside the target; no more is held at once.

  GDAL's drivers and the error handler gdalErrorHandler are registered for
  the whole process when the first instance is created; they stay
  registered until the process ends. The error handler found then is kept
  and receives the messages that gdalErrorHandler passes on.
*/
class GDALImageIO : public BasicImageIO
{
  public:

    GDALImageIO();
    ~GDALImageIO() override;

    BasicImageIO *clone() const override;
    bool handlesFile(const char *name, bool load) const override;
    void loadHeader(const char *name, long &width, long &height, int &depth) const override;

    /** Metadata of the file (EXIF tags included), "rotation" and "flip"
        from EXIF_Orientation, "f" from the 35 mm focal length, then the
        side files. */
    void loadProperties(gutil::Properties &prop, const char *name) const override;

    void load(ImageU8 &image, const char *name, int ds, long x, long y, long w,
              long h) const override;
    void load(ImageU16 &image, const char *name, int ds, long x, long y, long w,
              long h) const override;
    void load(ImageFloat &image, const char *name, int ds, long x, long y, long w,
              long h) const override;

    void save(const ImageU8 &image, const char *name) const override;
    void save(const ImageU16 &image, const char *name) const override;
    void save(const ImageFloat &image, const char *name) const override;
};

/** Passes GDAL's failures and fatal errors on to the error handler that was
    installed before the first GDALImageIO was created (GDAL's default
    handler when there was none) and drops debug messages and warnings. */
void gdalErrorHandler(int errorClass, int errorNumber, const char *message);

/** Fills table with the colour entries (r, g, b, alpha for each) of the
    GDAL colour table. Returns the number of entries. */
int readColorTable(void *colorTable, std::vector<short> &table);

}

#endif
