#ifndef GIMAGE_PNMIMAGEIO_H
#define GIMAGE_PNMIMAGEIO_H

#include <gimage/basicimageio.h>

#include <cstddef>
#include <istream>
#include <string>

namespace gimage
{

/**
  Binary PGM and PPM files (P5, P6) with 8-bit samples (maximum value below
  256) or 16-bit samples (most significant byte first), and PFM files (Pf,
  PF) with float samples. Values load as stored, without scaling.

  A float load of a 16-bit file named *_disp.pgm or *_height.pgm applies
  the keys "subbit" and "origin.d" of the parameter files next to it: with
  "subbit", plane-0 values above 32767 become invalid and valid values are
  divided by 2^subbit; "origin.d" is then added to valid values. The shared
  parameter file (the name up to its second-to-last '_', searched in the
  whole path, + "_param.txt") is read before the per-image one
  (*_param.txt) and wins.
*/
class PNMImageIO : public BasicImageIO
{
  public:

    ~PNMImageIO() override;

    BasicImageIO *clone() const override;
    bool handlesFile(const char *name, bool load) const override;
    void loadHeader(const char *name, long &width, long &height, int &depth) const override;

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

/** The longest word of a PNM header that is read. */
constexpr size_t maxPNMWord=256;

/** The next header word; comments starting with '#' are skipped. A word
    longer than maxPNMWord is returned with maxPNMWord+1 characters, the rest
    is left in the stream. */
std::string readPNMToken(std::istream &in);

/** Reads and checks the header. Returns the position of the data. */
long long readPNMHeader(const char *name, int &depth, long &maxval, float &scale, long &width,
                        long &height);

/** Creates or truncates the file and writes the header; the scale is
    written for "Pf" and "PF", the maximum value otherwise. */
void writePNMHeader(const char *name, const char *magic, long width, long height, long maxval,
                    float scale);

}

#endif
