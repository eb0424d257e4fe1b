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

}
