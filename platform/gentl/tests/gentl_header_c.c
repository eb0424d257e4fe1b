/* The header must compile as C as well; these report what a C compiler sees. */
#include <GenTL/GenTL.h>

size_t qz_c_sizeof_buffer_info_stacked(void) { return sizeof(DS_BUFFER_INFO_STACKED); }
size_t qz_c_sizeof_part_info_stacked(void) { return sizeof(DS_BUFFER_PART_INFO_STACKED); }
size_t qz_c_offsetof_buffer_info_result(void) { return offsetof(DS_BUFFER_INFO_STACKED, iResult); }
size_t qz_c_sizeof_bool8(void) { return sizeof(bool8_t); }
