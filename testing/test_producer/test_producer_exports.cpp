// The exported GenTL functions of the test producer.
#include <gentlcore/exports.h>

QZ_GENTL_DEFINE_EXPORTS()
