// The buffer module behind BUFFER_HANDLE.
#pragma once

#include "module.h"

namespace GenTLCore {

class GenTLBuffer : public GenTLModule
{
public:
  ~GenTLBuffer() override;
};

} // namespace GenTLCore
