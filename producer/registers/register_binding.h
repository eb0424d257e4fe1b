// Binds registers of a map to one listener: a member that mirrors a
// register, a setter that receives every written value, or a method of the
// listener. Every callback is added with the listener as the owner key, so
// that removeCallbacks(listener) drops all of them.
//
// The bound members and setters run in the writing thread under the map's
// lock, as every callback does: a mirror is a std::atomic, so that the
// listener's own threads read it without a lock of their own.
#pragma once

#include "register_map.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

namespace register_binding {

// The register's value as the type of the member or the setter's argument:
// int and int32_t members are held in UInt32 registers.
template <class T>
T read(const RegisterMap& map, unsigned address);

template <>
inline bool read<bool>(const RegisterMap& map, unsigned address)
{
  return map.getBool(address);
}

template <>
inline uint32_t read<uint32_t>(const RegisterMap& map, unsigned address)
{
  return map.getUInt32(address);
}

template <>
inline int32_t read<int32_t>(const RegisterMap& map, unsigned address)
{
  return static_cast<int32_t>(map.getUInt32(address));
}

template <>
inline float read<float>(const RegisterMap& map, unsigned address)
{
  return map.getFloat32(address);
}

template <>
inline std::string read<std::string>(const RegisterMap& map, unsigned address)
{
  return map.getString(address);
}

template <class T>
struct Plain
{
  using type = T;
};
template <class T>
struct Plain<const T&>
{
  using type = T;
};

} // namespace register_binding

template <class Listener>
class RegisterBinding
{
public:
  RegisterBinding(RegisterMap& map, Listener* listener) : map(map), listener(listener) {}

  // The member takes the register's value now and at every write.
  template <class T>
  void mirror(unsigned address, std::atomic<T> Listener::*member)
  {
    std::atomic<T>& target = listener->*member;
    map.addCallback(
        address, [&target](RegisterMap* m, unsigned a) { target = register_binding::read<T>(*m, a); }, listener);
    target = register_binding::read<T>(map, address);
  }

  // The member holds whether the register holds value, now and at every
  // write.
  void mirrorEquals(unsigned address, std::atomic<bool> Listener::*member, uint32_t value)
  {
    std::atomic<bool>& target = listener->*member;
    map.addCallback(
        address, [&target, value](RegisterMap* m, unsigned a) { target = m->getUInt32(a) == value; }, listener);
    target = map.getUInt32(address) == value;
  }

  // At every write the setter of the target gets the written value.
  template <class Target, class Arg>
  void setter(unsigned address, Target* target, void (Target::*set)(Arg))
  {
    using Value = typename register_binding::Plain<Arg>::type;
    map.addCallback(
        address, [target, set](RegisterMap* m, unsigned a) { (target->*set)(register_binding::read<Value>(*m, a)); },
        listener);
  }

  // At every write the listener's method runs with the map and the address.
  void method(unsigned address, void (Listener::*handler)(RegisterMap*, unsigned))
  {
    Listener* self = listener;
    map.addCallback(address, [self, handler](RegisterMap* m, unsigned a) { (self->*handler)(m, a); }, listener);
  }

private:
  RegisterMap& map;
  Listener* listener;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
