#include <gentlcore/service/error_codes.h>

namespace GenTLCore {
namespace {

struct CodeEntry
{
  const char* name;
  const char* text;
};

// Index 0 is GC_ERR_ERROR (-1001), the last GC_ERR_AMBIGUOUS (-1023).
const CodeEntry kCodes[] = {
    {"GC_ERR_ERROR", "Unspecified runtime error."},
    {"GC_ERR_NOT_INITIALIZED", "Module not initialized."},
    {"GC_ERR_NOT_IMPLEMENTED", "Requested operation not implemented."},
    {"GC_ERR_RESOURCE_IN_USE", "Requested resource is already in use."},
    {"GC_ERR_ACCESS_DENIED", "Access denied, requested operation is not allowed."},
    {"GC_ERR_INVALID_HANDLE", "Invalid handle or the handle does not support the operation"},
    {"GC_ERR_INVALID_ID", "ID could not be associated with a resource."},
    {"GC_ERR_NO_DATA", "The function has no data to work on."},
    {"GC_ERR_INVALID_PARAMETER", "One of the parameter given was invalid or out of range."},
    {"GC_ERR_IO", "Communication error has occurred (such as read/write operation failure)."},
    {"GC_ERR_TIMEOUT", "An operation's timeout time expired."},
    {"GC_ERR_ABORT", "An operation has been aborted."},
    {"GC_ERR_INVALID_BUFFER", "No buffer announced or one or more buffers had invalid buffer size."},
    {"GC_ERR_NOT_AVAILABLE", "Resource or information is not available at a given time in a current state."},
    {"GC_ERR_INVALID_ADDRESS", "A given address is out of range or invalid for internal reasons."},
    {"GC_ERR_BUFFER_TOO_SMALL", "A provided buffer is too small to receive the expected amount of data."},
    {"GC_ERR_INVALID_INDEX", "A provided index referencing a producer internal object is out of bounds."},
    {"GC_ERR_PARSING_CHUNK_DATA", "An error occurred parsing a buffer containing chunk data."},
    {"GC_ERR_INVALID_VALUE", "A register write function was trying to write an invalid value."},
    {"GC_ERR_RESOURCE_EXHAUSTED",
     "A requested resource is exhausted (refers to resources such as system handles)."},
    {"GC_ERR_OUT_OF_MEMORY", "The system and/or other hardware in the system ran out of memory."},
    {"GC_ERR_BUSY",
     "The required operation cannot be executed because the responsible entity is busy executing other "
     "actions."},
    {"GC_ERR_AMBIGUOUS", nullptr},
};

const CodeEntry* Lookup(GC_ERROR code, GC_ERROR last)
{
  if (code > GenTL::GC_ERR_ERROR || code < last)
    return nullptr;
  return &kCodes[GenTL::GC_ERR_ERROR - code];
}

} // namespace

const char* ErrorCodeLogName(GC_ERROR code)
{
  const CodeEntry* e = Lookup(code, GenTL::GC_ERR_BUSY);
  return e ? e->name : "Unknown error code";
}

const char* ErrorCodeName(GC_ERROR code)
{
  if (code == GenTL::GC_ERR_SUCCESS)
    return "GC_ERR_SUCCESS";
  const CodeEntry* e = Lookup(code, GenTL::GC_ERR_AMBIGUOUS);
  return e ? e->name : "Unknown";
}

const char* ErrorCodeText(GC_ERROR code)
{
  if (code == GenTL::GC_ERR_SUCCESS)
    return "No error";
  const CodeEntry* e = Lookup(code, GenTL::GC_ERR_BUSY);
  return e ? e->text : "Unknown error code";
}

} // namespace GenTLCore
