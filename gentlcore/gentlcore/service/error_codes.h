// Names and standard texts of the GenTL error codes.
#pragma once

#include <GenTL/GenTL.h>

namespace GenTLCore {

using GenTL::GC_ERROR;

// The name shown in failure log lines: "GC_ERR_ERROR" to "GC_ERR_BUSY" for
// -1001 to -1022, "Unknown error code" for every other value.
const char* ErrorCodeLogName(GC_ERROR code);
// The standard's name of a code for call traces: 0 and -1001 to -1023, else "Unknown".
const char* ErrorCodeName(GC_ERROR code);
// The standard text stored with a code ("No error" for 0, "Unknown error code"
// for a code outside the table).
const char* ErrorCodeText(GC_ERROR code);

} // namespace GenTLCore
