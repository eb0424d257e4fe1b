// The exported GenTL functions of the test producer.
#include <gentlcore/service/exports.h>

QZ_GENTL_DEFINE_EXPORTS()
