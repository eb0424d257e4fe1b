#pragma once
/* An Aravis device whose registers are a byte array owned by the caller (test oracle only). */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _ArvGc ArvGc;

/* Creates a device over the bytes and an Aravis GenICam engine for the document. The bytes must
   outlive the engine. Returns NULL when Aravis rejects the document. */
ArvGc* qz_arv_memory_gc_new(const char* xml, size_t xmlSize, uint8_t* bytes, size_t size);
void qz_arv_memory_gc_free(ArvGc* gc);

#ifdef __cplusplus
}
#endif
