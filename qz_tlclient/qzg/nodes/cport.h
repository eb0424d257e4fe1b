// The GenApi port over a GenTL port handle: node maps read and write the
// module's registers through it.
#pragma once

#include <GenApi/IPort.h>

#include <atomic>
#include <memory>

namespace qzg {

class GenTLWrapper;

// Reads the owner's handle field at every call: once the owner closes its
// module and clears the field, the port reports NA and refuses every access.
// It never closes the handle.
class CPort : public GenApi::IPort
{
public:
  CPort(const std::shared_ptr<const GenTLWrapper>& gentl, void* const* handle);
  ~CPort() override;

  // Forgets the owner's handle field for good (the port counts as closed), for
  // an owner that lets go of the port while a node map may still use it.
  void detach();

  GenApi::EAccessMode GetAccessMode() const override;
  // Fills length bytes; a shorter answer is accepted and the rest zeroed.
  void Read(void* buffer, int64_t address, int64_t length) override;
  void Write(const void* buffer, int64_t address, int64_t length) override;

private:
  std::shared_ptr<const GenTLWrapper> m_gentl;
  std::atomic<void* const*> m_handle;
};

} // namespace qzg
