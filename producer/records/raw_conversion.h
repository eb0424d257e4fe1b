// Conversion of the image data that cameras deliver (8-bit PFNC formats)
// into the 8-bit images of a pair: 1 plane (monochrome) or 3 planes R, G, B.
#pragma once

#include <gimage/image.h>
#include <qzg/image/pixel_formats.h>

#include <cstddef>
#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

// One image part of a grabbed buffer, as the buffer reports it: the first
// pixel, the bytes that are valid from there, the size in pixels, the padding
// bytes behind every row and the PFNC pixel format.
struct RawBufferPart
{
  const uint8_t* base = nullptr;
  uint64_t size = 0;
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t xPadding = 0;
  uint64_t pixelFormat = 0;
};

// Converts the part into target. combined: the part holds two images, left
// above right, and top chooses the upper one (a last odd row belongs to
// neither). monochrome asks for 1 plane from a colour format. downscale 2 or
// more reduces the result by that factor (block means); Bayer colour with
// exactly 2 is converted from the 2 x 2 cells at half size instead.
//
// Returns false, leaving target untouched, when the format is none of
// Mono8, the four Bayer formats, RGB8, YCbCr411_8 and YCbCr422_8 (qzg's PFNC
// values), when the width or the height (of one image of a combined part) is
// 0, when the part holds fewer bytes than its rows need, when a YCbCr width
// is not a multiple of 4 or a full-size Bayer colour image is below 2 x 2.
// Throws std::invalid_argument for odd Bayer sizes where the cells need even
// ones; target may then be partly written.
bool convertBufferToImage(gimage::Image<unsigned char>& target, const RawBufferPart& part, bool combined, bool top,
                          bool monochrome, int downscale);

// The routines below write all of target (resized as gimage::Image::setSize
// does). data is the first pixel of the first row, rows are W pixels
// followed by P bytes of padding.

// Bayer to colour at W/2 x H/2, one pixel per 2 x 2 cell; W and H must be even.
void convertBayer2RGBHalf(gimage::Image<unsigned char>& target, const uint8_t* data, uint64_t format, size_t W,
                          size_t H, size_t P);
// Bayer to colour at full size by bilinear interpolation, mirrored at the
// border; W and H must be at least 2.
void convertBayerToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, uint64_t format, size_t W,
                       size_t H, size_t P);
// Bayer to grey at full size: red and blue sites take the mean of the two
// middle values of their four green neighbours; W and H even and not 0.
void convertBayer2Monochrome(gimage::Image<unsigned char>& target, const uint8_t* data, uint64_t format, size_t W,
                             size_t H, size_t P);
void convertRGB8ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                      bool monochrome);
// W must be a multiple of 4.
void convertYCbCr411ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                          bool monochrome);
void convertYCbCr422ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                          bool monochrome);

// Grey value of a colour pixel: (9798 R + 19234 G + 3736 B + 16384) >> 15.
inline uint8_t greyOf(unsigned r, unsigned g, unsigned b)
{
  return static_cast<uint8_t>((9798u * r + 19234u * g + 3736u * b + 16384u) >> 15);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
