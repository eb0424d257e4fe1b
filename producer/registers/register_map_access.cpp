// Typed access by address for the producer's own code. Access flags are not
// checked; writes call the callbacks unless silent, also when the value did
// not change.
#include "register_map.h"

#include "register_map_messages.h"

#include <gentlcore/os/byte_order.h>

#include <algorithm>
#include <cstring>

namespace GenTLCore {
namespace qz_depth_engine {
namespace {

using Kind = Register::Kind;

// Tail of the error text for a kind mismatch, such as "Internally writing register 0x10, which is
// not uint32". Plain has no text of its own, as no typed accessor asks for it.
const char* kindText(Kind kind, bool writing)
{
  switch (kind) {
  case Kind::Bool: return ", which is not a bool";
  case Kind::Int32: return ", which is not int32";
  case Kind::UInt32: return ", which is not uint32";
  case Kind::Int64: return ", which is not int64";
  case Kind::UInt64: return ", which is not uint64";
  case Kind::Float32: return ", which is not float32";
  case Kind::Float64: return ", which is not float64";
  case Kind::String: return writing ? ", which is not string" : ", which is not a string";
  case Kind::Plain: break;
  }
  return "";
}

const char* direction(bool writing) { return writing ? "Internally writing register " : "Internally reading register "; }

} // namespace

// Shared gate of the typed accessors. The kind must match exactly, so getInt32 on a UInt32
// register throws although both are four bytes wide. It takes no lock; callers hold the mutex
// while they use the returned register.
Register& RegisterMap::typed(unsigned address, Kind kind, bool writing) const
{
  Register& reg = findRegister(address);
  if (reg.getKind() != kind)
    throwInvalid(direction(writing) + hexAddress(address) + kindText(kind, writing));
  return reg;
}

uint64_t RegisterMap::readWord(unsigned address, Kind kind, unsigned bytes) const
{
  // Held across lookup and decoding, so a reader never sees a word that another thread has half
  // written.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return ReadBE(bytesOf(typed(address, kind, false)), bytes);
}

// The bytes are stored before the callbacks run, so a callback that reads the register gets the
// new value. It can do so because the mutex is recursive. If a callback throws, the value stays
// written.
void RegisterMap::writeWord(unsigned address, Kind kind, unsigned bytes, uint64_t value, bool silent)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  Register& reg = typed(address, kind, true);
  WriteBE(bytesOf(reg), value, bytes);
  if (!silent)
    notify(reg);
}

// Only the lowest bit counts: a stored 1 or 0xffffffff reads as true, a stored 2 as false.
bool RegisterMap::getBool(unsigned address) const { return (readWord(address, Kind::Bool, 4) & 1) != 0; }

int32_t RegisterMap::getInt32(unsigned address) const
{
  // Narrowed to 32 bits first, then reinterpreted as signed, so 0xffffffff gives -1 and not
  // 4294967295.
  return static_cast<int32_t>(static_cast<uint32_t>(readWord(address, Kind::Int32, 4)));
}

uint32_t RegisterMap::getUInt32(unsigned address) const
{
  return static_cast<uint32_t>(readWord(address, Kind::UInt32, 4));
}

int64_t RegisterMap::getInt64(unsigned address) const
{
  return static_cast<int64_t>(readWord(address, Kind::Int64, 8));
}

uint64_t RegisterMap::getUInt64(unsigned address) const { return readWord(address, Kind::UInt64, 8); }

float RegisterMap::getFloat32(unsigned address) const
{
  const uint32_t bits = static_cast<uint32_t>(readWord(address, Kind::Float32, 4));
  float value;
  // The word already holds the float's bit pattern, so it is copied; a cast would convert the
  // integer's numeric value instead.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double RegisterMap::getFloat64(unsigned address) const
{
  const uint64_t bits = readWord(address, Kind::Float64, 8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string RegisterMap::getString(unsigned address) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const Register& reg = typed(address, Kind::String, false);
  const char* text = reinterpret_cast<const char*>(bytesOf(reg));
  // Bounded by the register's length, because a text that fills the register has no terminating
  // zero.
  return std::string(text, strnlen(text, reg.getLength()));
}

// Works on a register of any kind and copies from its start without decoding, so numbers arrive in
// big-endian order. A shorter length reads just the leading bytes; a longer one throws before
// anything is copied.
void RegisterMap::getBytes(unsigned address, void* destination, uint32_t length) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const Register& reg = findRegister(address);
  if (length > reg.getLength())
    throwInvalid(direction(false) + hexAddress(address) + ", with too many bytes: " + std::to_string(length));
  // With zero bytes the destination is not touched and may be null.
  if (length > 0)
    std::memcpy(destination, bytesOf(reg), length);
}

void RegisterMap::setBool(unsigned address, bool value, bool silent)
{
  // Writes the same all-ones pattern as addBool does for its default.
  writeWord(address, Kind::Bool, 4, value ? 0xFFFFFFFFu : 0u, silent);
}

void RegisterMap::setInt32(unsigned address, int32_t value, bool silent)
{
  writeWord(address, Kind::Int32, 4, static_cast<uint32_t>(value), silent);
}

void RegisterMap::setUInt32(unsigned address, uint32_t value, bool silent)
{
  writeWord(address, Kind::UInt32, 4, value, silent);
}

void RegisterMap::setUInt32Bit(unsigned address, unsigned bit, bool on, bool silent)
{
  // One lock spans reading, changing and writing the word, so that changes to other bits by
  // another thread are not lost between the steps. A getUInt32 followed by setUInt32 would not
  // give that.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  Register& reg = typed(address, Kind::UInt32, true);
  uint8_t* bytes = bytesOf(reg);
  // The remainder keeps the shift below the width of the type: bit 35 becomes 3, mask 0x8, and
  // setting it in 0x1 gives 0x9.
  const uint32_t mask = 1u << (bit % 32);
  uint32_t value = static_cast<uint32_t>(ReadBE(bytes, 4));
  value = on ? value | mask : value & ~mask;
  WriteBE(bytes, value, 4);
  if (!silent)
    notify(reg);
}

void RegisterMap::setInt64(unsigned address, int64_t value, bool silent)
{
  writeWord(address, Kind::Int64, 8, static_cast<uint64_t>(value), silent);
}

void RegisterMap::setUInt64(unsigned address, uint64_t value, bool silent)
{
  writeWord(address, Kind::UInt64, 8, value, silent);
}

void RegisterMap::setFloat32(unsigned address, float value, bool silent)
{
  uint32_t bits;
  // Passes the bit pattern on, which getFloat32 copies back unchanged.
  std::memcpy(&bits, &value, sizeof bits);
  writeWord(address, Kind::Float32, 4, bits, silent);
}

void RegisterMap::setFloat64(unsigned address, double value, bool silent)
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeWord(address, Kind::Float64, 8, bits, silent);
}

// Does not go through writeWord, since the length varies, but keeps its order: lock, kind check,
// bytes, then callbacks. In an 8-byte register, "abc" writes four bytes; "abcdefgh" writes all
// eight and no zero.
void RegisterMap::setString(unsigned address, const std::string& text, bool silent)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  Register& reg = typed(address, Kind::String, true);
  // The text and its terminating zero, cut at the register's end; the bytes
  // after the zero keep what they held.
  const size_t n = std::min<size_t>(text.size() + 1, reg.getLength());
  std::memcpy(bytesOf(reg), text.c_str(), n);
  if (!silent)
    notify(reg);
}

// Counterpart of getBytes: any kind, from the register's start, with the caller supplying the
// bytes in stored order. Bytes after the given length keep their content.
void RegisterMap::setBytes(unsigned address, const void* source, uint32_t length, bool silent)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  Register& reg = findRegister(address);
  if (length > reg.getLength())
    throwInvalid(direction(true) + hexAddress(address) + ", with too many bytes: " + std::to_string(length));
  if (length > 0)
    std::memcpy(bytesOf(reg), source, length);
  // Depends on silent alone, so a write of zero bytes also calls the callbacks.
  if (!silent)
    notify(reg);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
