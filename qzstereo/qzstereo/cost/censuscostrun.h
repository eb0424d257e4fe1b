// Costs of one reference code against a run of candidate codes: costs[i] =
// bits of code XOR codes[i * step] for i = 0 ... n - 1, step +1 or -1. The
// AVX2 form gives the same values; censusCostRun picks it when the processor
// has AVX2.
#pragma once

namespace qzstereo
{

void censusCostRun(unsigned short* costs, unsigned int code, const unsigned int* codes, long n, int step);
void censusCostRunScalar(unsigned short* costs, unsigned int code, const unsigned int* codes, long n, int step);
void censusCostRunAvx2(unsigned short* costs, unsigned int code, const unsigned int* codes, long n, int step);

// Runs of count costs (a multiple of 16) for the n reference codes
// codes[0 ... n - 1]: code i against candidates[i + k * step], k = 0 ...
// count - 1, into costs + i * count. Needs AVX2.
void censusCostRowsAvx2(unsigned short* costs, const unsigned int* codes, const unsigned int* candidates, long n,
                        int count, int step);

// The same with AVX-512 (F and VPOPCNTDQ), where hasAvx512Popcount().
void censusCostRowsAvx512(unsigned short* costs, const unsigned int* codes, const unsigned int* candidates, long n,
                          int count, int step);
bool hasAvx512Popcount();

}
