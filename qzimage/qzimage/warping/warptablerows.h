// Vector rows of the table warping: eight target pixels at a time, with the
// results of the scalar rounding rule (warpTableValue()).
#pragma once

namespace qzimage
{

// Warps the leading pixels of one target row of width pixels in each of
// depth planes: rows[d] is the row of plane d, sources[d] the dense source
// plane d of sourceWidth x sourceHeight pixels. xy holds x0, y0 and weights
// w0 ... w3 of every target pixel, as BufferedImageWarping's table, with
// x0 <= sourceWidth - 2 and y0 <= sourceHeight - 2. No source byte outside
// the planes is read. A plane must hold fewer than 2^31 bytes. Returns how
// many leading pixels were done (a multiple of 8); the caller warps the
// rest. Needs AVX2.
long warpTableRowsAvx2(unsigned char* const* rows, const unsigned char* const* sources, int depth,
                       const unsigned short* xy, const unsigned char* weights, long width, long sourceWidth);
long warpTableRowsAvx2(unsigned short* const* rows, const unsigned short* const* sources, int depth,
                       const unsigned short* xy, const unsigned char* weights, long width, long sourceWidth);

// Lets the table warping use the vector rows where the processor has AVX2
// (the default) or only the scalar code; both give the same results.
void setWarpingVectorCodeAllowed(bool allowed);

// True when the table warping uses the vector rows.
bool useWarpingVectorCode();

}
