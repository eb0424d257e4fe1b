#include "buffer.h"

namespace GenTLCore {

GenTLBuffer::~GenTLBuffer() = default;

} // namespace GenTLCore
