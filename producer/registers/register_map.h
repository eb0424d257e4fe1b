// The virtual device's register space: typed registers at fixed addresses,
// their contents in one big-endian byte buffer, and change callbacks.
//
// The producer's own code uses typed access by address (access flags ignored,
// optionally silent); the remote device uses byte-range port access, which
// honours the flags and serves reads beyond the registers from the
// description document of the derived class. Every failure is thrown as
// std::invalid_argument.
//
// Callbacks run in the writing thread while it holds the map's recursive
// mutex. A listener that may die before the map registers its callbacks with
// an owner key and removes them with removeCallbacks(owner) before it goes.
#pragma once

#include "register.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class RegisterMap
{
public:
  RegisterMap();
  virtual ~RegisterMap();
  RegisterMap(const RegisterMap&) = delete;
  RegisterMap& operator=(const RegisterMap&) = delete;

  // The description document: its URL (returned) with the parts it is made
  // of, and its bytes (valid as long as the map).
  virtual std::string getXmlUrl(std::string& name, std::string& extension, int& major, int& minor,
                                int& subMinor, uint32_t& address, uint32_t& length) const = 0;
  virtual const uint8_t* getXmlData(uint32_t& address, uint32_t& length) const = 0;

  // Callbacks of the register that starts at the address. The owner key
  // (any pointer, usually the listener itself) lets removeCallbacks drop all
  // callbacks of one listener without touching those of others.
  void addCallback(unsigned address, const RegisterCallback& callback, const void* owner = nullptr);
  void clearCallbacks(unsigned address);
  // Removes every callback added with this owner key, on every register; a
  // null key removes nothing. Once it returns, none of them runs again.
  void removeCallbacks(const void* owner);

  // Typed access by the producer's own code.
  bool getBool(unsigned address) const;
  int32_t getInt32(unsigned address) const;
  uint32_t getUInt32(unsigned address) const;
  int64_t getInt64(unsigned address) const;
  uint64_t getUInt64(unsigned address) const;
  float getFloat32(unsigned address) const;
  double getFloat64(unsigned address) const;
  std::string getString(unsigned address) const;
  void getBytes(unsigned address, void* destination, uint32_t length) const;

  void setBool(unsigned address, bool value, bool silent);
  void setInt32(unsigned address, int32_t value, bool silent);
  void setUInt32(unsigned address, uint32_t value, bool silent);
  // Sets or clears bit (bit % 32) of a 32-bit unsigned register; bit 0 is the least significant.
  void setUInt32Bit(unsigned address, unsigned bit, bool on, bool silent);
  void setInt64(unsigned address, int64_t value, bool silent);
  void setUInt64(unsigned address, uint64_t value, bool silent);
  void setFloat32(unsigned address, float value, bool silent);
  void setFloat64(unsigned address, double value, bool silent);
  void setString(unsigned address, const std::string& text, bool silent);
  void setBytes(unsigned address, const void* source, uint32_t length, bool silent);

  // Port access of any byte range (the remote device). A write calls the
  // callbacks of every register it touches; there is no silent port write.
  void readMemory(uint64_t address, void* destination, uint32_t length) const;
  void writeMemory(uint64_t address, const void* source, uint32_t length);

protected:
  // Layout, built once by the derived class's constructor: the add operations
  // in any order, then finalize.
  void addString(unsigned address, unsigned length, bool readable, bool writable, const std::string& defaultText);
  void addFloat64(unsigned address, bool readable, bool writable, double defaultValue);
  void addUInt64(unsigned address, bool readable, bool writable, uint64_t defaultValue);
  void addFloat32(unsigned address, bool readable, bool writable, float defaultValue);
  void addInt32(unsigned address, bool readable, bool writable, int32_t defaultValue);
  void addInt64(unsigned address, bool readable, bool writable, int64_t defaultValue);
  void addUInt32(unsigned address, bool readable, bool writable, uint32_t defaultValue);
  void addBool(unsigned address, bool readable, bool writable, bool defaultValue);
  void addRegister(unsigned address, unsigned length, bool readable, bool writable);
  // Sorts the registers and fills the holes with inaccessible plain blocks.
  void finalize();

private:
  friend class RegisterMapFile; // takes the map's lock before its own (lock order)

  template <class R>
  R& append(unsigned address, unsigned length, bool readable, bool writable);
  Register& findRegister(unsigned address) const;
  // Indices of the first and last register that the range touches.
  void findRange(uint64_t address, uint32_t length, size_t& first, size_t& last) const;
  size_t searchIndex(uint64_t address) const;
  Register& typed(unsigned address, Register::Kind kind, bool writing) const;
  const uint8_t* bytesOf(const Register& reg) const;
  uint8_t* bytesOf(const Register& reg);
  uint64_t readWord(unsigned address, Register::Kind kind, unsigned bytes) const;
  void writeWord(unsigned address, Register::Kind kind, unsigned bytes, uint64_t value, bool silent);
  void notify(Register& reg);
  void purgeRemovedCallbacks();

  mutable std::recursive_mutex m_mutex;
  std::vector<std::unique_ptr<Register>> m_registers;
  std::vector<uint8_t> m_bytes;
  bool m_finalized = false;
  unsigned m_callbackDepth = 0;   // callbacks running (nested writes count each)
  bool m_removedPending = false;  // callbacks marked removed while some ran
};

} // namespace qz_depth_engine
} // namespace GenTLCore
