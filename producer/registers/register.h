// One register of the virtual device's register space: a byte range of the
// map's buffer with access flags, a kind that typed access checks, and the
// callbacks that learn about writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class RegisterMap;

// Called with the map and the register's start address after a write.
using RegisterCallback = std::function<void(RegisterMap*, unsigned)>;

class Register
{
public:
  // The content encodings; a typed operation accepts only its own kind.
  enum class Kind
  {
    Plain,
    Bool,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float32,
    Float64,
    String,
  };

  // A plain byte block.
  Register(RegisterMap* owner, uint32_t address, uint32_t length, bool readable, bool writable)
    : Register(Kind::Plain, owner, address, length, readable, writable)
  {
  }
  virtual ~Register();
  Register(const Register&) = delete;
  Register& operator=(const Register&) = delete;

  uint32_t getAddress() const { return m_address; }
  uint32_t getLength() const { return m_length; }
  // One past the last byte; 64 bits, so it never wraps.
  uint64_t getEnd() const { return uint64_t{m_address} + m_length; }
  bool isReadable() const { return m_readable; }
  bool isWritable() const { return m_writable; }
  Kind getKind() const { return m_kind; }

protected:
  Register(Kind kind, RegisterMap* owner, uint32_t address, uint32_t length, bool readable, bool writable)
    : m_owner(owner), m_address(address), m_length(length), m_readable(readable), m_writable(writable), m_kind(kind)
  {
  }

private:
  friend class RegisterMap;

  struct Listener
  {
    RegisterCallback callback;
    const void* owner; // key for removing the listener's callbacks; may be null
    bool removed;      // removed while callbacks were running; dropped afterwards
  };

  RegisterMap* m_owner;
  uint32_t m_address;
  uint32_t m_length;
  bool m_readable;
  bool m_writable;
  Kind m_kind;
  // Each entry lives on the heap, so that adding callbacks while one runs
  // never moves the one that runs.
  std::vector<std::unique_ptr<Listener>> m_callbacks;
};

// The typed kinds add nothing but their tag.
#define QZ_TYPED_REGISTER(name, kind)                                                                 \
  class name : public Register                                                                        \
  {                                                                                                   \
  public:                                                                                             \
    name(RegisterMap* owner, uint32_t address, uint32_t length, bool readable, bool writable)         \
      : Register(Kind::kind, owner, address, length, readable, writable)                              \
    {                                                                                                 \
    }                                                                                                 \
  };
QZ_TYPED_REGISTER(BoolRegister, Bool)
QZ_TYPED_REGISTER(Int32Register, Int32)
QZ_TYPED_REGISTER(UInt32Register, UInt32)
QZ_TYPED_REGISTER(Int64Register, Int64)
QZ_TYPED_REGISTER(UInt64Register, UInt64)
QZ_TYPED_REGISTER(Float32Register, Float32)
QZ_TYPED_REGISTER(Float64Register, Float64)
QZ_TYPED_REGISTER(StringRegister, String)
#undef QZ_TYPED_REGISTER

} // namespace qz_depth_engine
} // namespace GenTLCore
