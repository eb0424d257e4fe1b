#ifndef GIMAGE_LOADLIMIT_H
#define GIMAGE_LOADLIMIT_H

namespace gimage
{

/**
  The one limit of every image load: the bytes that a load holds at once for
  the pixels of a file (the target image and every buffer of decoded or
  converted pixels beside it). The handlers check it before they allocate,
  so a small file whose header asks for a huge image is refused at once.
*/
constexpr unsigned long long maxLoadBytes=1ull<<30;

/** Bytes of width x height x depth samples of sampleBytes each; negative
    sizes count as 0, results beyond the range of the type saturate. */
unsigned long long imageBytes(long width, long height, int depth, unsigned long long sampleBytes);

/** Bytes of an Image of width x height x depth samples of sampleBytes
    each: its pixels and its tables of row and plane pointers (one for each
    row of each plane and one for each plane), which outweigh the pixels of
    narrow images with many rows or planes. Saturates as imageBytes. */
unsigned long long targetBytes(long width, long height, int depth, unsigned long long sampleBytes);

/** a + b, saturating. */
unsigned long long addBytes(unsigned long long a, unsigned long long b);

/** Throws gutil::IOException "Image is too large to load: " ... " (" + name
    + ")" when bytes exceed maxLoadBytes. */
void checkLoadBytes(unsigned long long bytes, const char *name);

}

#endif
