// Marks the pixel loops of the CPU exposure fusion that are compiled twice,
// for the baseline processor and for AVX2 (without FMA, so both give the
// same values); the loader picks the variant that the processor runs.
// Not under ThreadSanitizer, whose instrumented variant selection would run
// before the sanitizer is set up.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
  !defined(__SANITIZE_THREAD__)
#define QZ_HDR_VECTOR_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define QZ_HDR_VECTOR_LOOP
#endif
