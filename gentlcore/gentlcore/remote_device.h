// The remote device port that DevGetPort hands out.
#pragma once

#include "port.h"

namespace GenTLCore {

class GenTLRemoteDevice : public GenTLPort
{
public:
  ~GenTLRemoteDevice() override;
};

} // namespace GenTLCore
