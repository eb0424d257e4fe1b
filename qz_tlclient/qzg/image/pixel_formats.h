// The PFNC pixel formats that the image helpers handle, and the conversions of
// whole images and single pixels into packed RGB and 8-bit luminance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qzg {

class Image;

constexpr uint64_t Mono8 = 0x01080001;
constexpr uint64_t Confidence8 = 0x010800C6;
constexpr uint64_t Coord3D_C16 = 0x011000B8;
constexpr uint64_t Error8 = 0x81080001; // the producer's own format
constexpr uint64_t BayerGR8 = 0x01080008;
constexpr uint64_t BayerRG8 = 0x01080009;
constexpr uint64_t BayerGB8 = 0x0108000A;
constexpr uint64_t BayerBG8 = 0x0108000B;
constexpr uint64_t RGB8 = 0x02180014;
constexpr uint64_t YCbCr411_8 = 0x020C005A;
constexpr uint64_t YCbCr422_8 = 0x0210003B;
constexpr uint64_t YUV422_8 = 0x02100032;

// Pixel i of a packed row (Y0 Y1 Cb Y2 Y3 Cr per four pixels; Y0 Cb Y1 Cr per two).
void convertYCbCr411PixelToRgb(uint8_t rgb[3], const uint8_t* row, int i);
void convertYCbCr422PixelToRgb(uint8_t rgb[3], const uint8_t* row, int i);
// The four pixels of the group of pixel i, in pixel order (12 bytes).
void convertYCbCr411GroupToRgb(uint8_t rgb[12], const uint8_t* row, int i);
void convertYCbCr422GroupToRgb(uint8_t rgb[12], const uint8_t* row, int i);

// The mean colour of block (i, k) of the image downscaled by ds (0 counts as
// 1), over the block's pixels inside the image; the output stays unchanged
// for a block outside it and for formats other than Mono8, RGB8 and the packed
// YCbCr ones.
void getPixelColor(uint8_t rgb[3], const std::shared_ptr<const Image>& image, uint32_t ds, uint32_t i, uint32_t k);

// A whole image into unpadded RGB (3 bytes a pixel) and 8-bit luminance
// outputs; either may be null. The source holds `height` rows of the format's
// stride plus `xpadding`. Packed YCbCr rows convert their whole four-pixel
// groups (further pixels are written black); Bayer images need two rows and
// two columns. False, with nothing written, for an unsupported format or a
// Bayer image that is too small.
bool convertImage(uint8_t* rgb, uint8_t* mono, const uint8_t* source, uint64_t pixelformat, size_t width,
                  size_t height, size_t xpadding);

// Whether convertImage converts the format (colour formats only, when asked).
bool isFormatSupported(uint64_t pixelformat, bool onlyColor);

namespace detail {
// L = (9798 R + 19234 G + 3736 B + 16384) >> 15.
inline uint8_t luminance(int r, int g, int b)
{
  return static_cast<uint8_t>((9798 * r + 19234 * g + 3736 * b + 16384) >> 15);
}
void demosaicBayer(uint8_t* rgb, uint8_t* mono, const uint8_t* source, uint64_t pixelformat, size_t width,
                   size_t height, size_t stride);
} // namespace detail

} // namespace qzg
