// The call-tracing service: logs every call and its result (level 4, tag
// "TLCall") around the same operation of the direct service.
#pragma once

#include <gentlcore/service/service.h>

namespace GenTLCore {

class GenTLSrvLogged : public GenTLSrv
{
public:
  // Does not own the wrapped service.
  explicit GenTLSrvLogged(GenTLSrv* direct) : m_direct(direct) {}
  ~GenTLSrvLogged() override;

#define QZ_GENTL_SERVICE_OPERATION(name, params, args) GC_ERROR name params override;
  QZ_GENTL_FUNCTIONS(QZ_GENTL_SERVICE_OPERATION)
#undef QZ_GENTL_SERVICE_OPERATION

private:
  GenTLSrv* m_direct;
};

} // namespace GenTLCore
