// Vector rows of the table warping: eight target pixels at a time through
// gathers of their 2 x 2 source pixels, with the results of the scalar
// rounding rule (warpTableValue()).
#pragma once

namespace qzimage
{

// Warps the leading pixels of one target row of width pixels from one dense
// source plane of sourceWidth x sourceHeight pixels: xy holds x0, y0 and
// weights w0 ... w3 of every target pixel, as BufferedImageWarping's table,
// with x0 <= sourceWidth - 2 and y0 <= sourceHeight - 2. No source byte
// outside the plane is read. The plane must hold fewer than 2^31 bytes.
// Returns how many leading pixels were done (a multiple of 8); the caller
// warps the rest. Needs AVX2.
long warpTableRowAvx2(unsigned char* row, const unsigned short* xy, const unsigned char* weights, long width,
                      const unsigned char* source, long sourceWidth);
long warpTableRowAvx2(unsigned short* row, const unsigned short* xy, const unsigned char* weights, long width,
                      const unsigned short* source, long sourceWidth);

// Lets the table warping use the vector rows where the processor has AVX2
// (the default) or only the scalar code; both give the same results.
void setWarpingVectorCodeAllowed(bool allowed);

// True when the table warping uses the vector rows.
bool useWarpingVectorCode();

}
