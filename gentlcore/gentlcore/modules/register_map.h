// The register space of a module: typed registers at byte addresses. A port
// access of any byte range is cut into one piece per register it touches and
// each piece becomes a typed call with the register's id, which the module
// implements. Partial writes read the current value and merge the new bytes.
#pragma once

#include <GenTL/GenTL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GenTLCore {

using GenTL::GC_ERROR;

enum RegisterKind : int32_t
{
  REG_KIND_STRING = 0,
  REG_KIND_UINT64 = 1,
  REG_KIND_INT64 = 2,
  REG_KIND_UINT32 = 3,
  REG_KIND_INT32 = 4,
  REG_KIND_FLOAT64 = 5,
  REG_KIND_FLOAT32 = 6,
  REG_KIND_RAW = 7,
};

enum RegisterAccess : int32_t
{
  REG_ACCESS_RO = 0,
  REG_ACCESS_WO = 1,
  REG_ACCESS_RW = 2,
  REG_ACCESS_NONE = 4,
  REG_ACCESS_DYNAMIC = 5, // asked from the module at each request
};

// Ids above this are custom registers, served by the custom twins.
constexpr int32_t kLastStandardRegisterId = 9999;

class Register
{
public:
  Register(uint64_t address, uint64_t size, int32_t access, int32_t kind, int32_t id, bool variableSize)
    : address(address), size(size), access(access), kind(kind), id(id), variableSize(variableSize)
  {
  }
  virtual ~Register() = default;
  virtual bool IsAccessible() const { return true; }
  uint64_t End() const { return address + size; }

  uint64_t address;
  uint64_t size;
  int32_t access;
  int32_t kind;
  int32_t id;
  bool variableSize;
};

// One row of a module's register description table.
struct RegisterDesc
{
  int32_t id;
  int32_t kind;
  uint64_t address;
  uint64_t size; // kinds 0 and 7 only; the numeric kinds take their type's size
  int32_t access;
  bool variableSize; // kind 7 only
};

class GenTLRegisterMap
{
public:
  GenTLRegisterMap() = default;
  virtual ~GenTLRegisterMap() = 0;
  GenTLRegisterMap(const GenTLRegisterMap&) = delete;
  GenTLRegisterMap& operator=(const GenTLRegisterMap&) = delete;

  // Building the map. A register that overlaps one already there, has no
  // bytes or runs past the end of the address space is not added.
  void AddRegister(uint64_t address, uint64_t size, int32_t access, int32_t id);
  void AddUInt32Register(uint64_t address, int32_t access, int32_t id);
  void AddInt32Register(uint64_t address, int32_t access, int32_t id);
  void AddUInt64Register(uint64_t address, int32_t access, int32_t id);
  void AddInt64Register(uint64_t address, int32_t access, int32_t id);
  void AddFloat64Register(uint64_t address, int32_t access, int32_t id);
  void AddFloat32Register(uint64_t address, int32_t access, int32_t id);
  void AddRawRegister(uint64_t address, uint64_t size, int32_t access, int32_t id, bool variableSize);
  void AddTypedRegister(uint64_t address, uint64_t size, int32_t access, int32_t kind, int32_t id,
                        bool variableSize);
  void AddRegisters(const RegisterDesc* rows, size_t count);
  template <size_t N>
  void AddRegisters(const RegisterDesc (&rows)[N])
  {
    AddRegisters(rows, N);
  }
  void AddTLSpecificRegisters() { CreateTLSpecificRegisters(); }
  // Fills the gaps between registers and fixes start and end.
  void FinalizeRegMap();

  // Serve the port's reads and writes; on success the whole range was transferred.
  GC_ERROR ReadRegisters(uint64_t address, void* buffer, size_t* size);
  GC_ERROR WriteRegisters(uint64_t address, const void* buffer, size_t* size);

  uint64_t GetStart() const { return m_start; }
  uint64_t GetEnd() const { return m_end; }

protected:
  virtual int32_t GetDynamicRegisterAccess(int32_t id);
  virtual GC_ERROR ReadStringRegister(int32_t id, std::string& value);
  virtual GC_ERROR ReadUInt64Register(int32_t id, uint64_t& value);
  virtual GC_ERROR ReadInt64Register(int32_t id, int64_t& value);
  virtual GC_ERROR ReadUInt32Register(int32_t id, uint32_t& value);
  virtual GC_ERROR ReadInt32Register(int32_t id, int32_t& value);
  virtual GC_ERROR ReadFloat64Register(int32_t id, double& value);
  virtual GC_ERROR ReadFloat32Register(int32_t id, float& value);
  virtual GC_ERROR ReadRawRegister(int32_t id, std::vector<uint8_t>& value);
  virtual GC_ERROR WriteStringRegister(int32_t id, const std::string& value);
  virtual GC_ERROR WriteUInt64Register(int32_t id, uint64_t value);
  virtual GC_ERROR WriteInt64Register(int32_t id, int64_t value);
  virtual GC_ERROR WriteUInt32Register(int32_t id, uint32_t value);
  virtual GC_ERROR WriteInt32Register(int32_t id, int32_t value);
  virtual GC_ERROR WriteFloat64Register(int32_t id, double value);
  virtual GC_ERROR WriteFloat32Register(int32_t id, float value);
  virtual GC_ERROR WriteRawRegister(int32_t id, const std::vector<uint8_t>& value);
  virtual GC_ERROR GetVariableRegisterSize(int32_t id, uint64_t& size);
  // Where a transport-layer-specific subclass adds registers of its own.
  virtual void CreateTLSpecificRegisters() {}
  virtual GC_ERROR ReadStringCustomRegister(int32_t id, std::string& value);
  virtual GC_ERROR ReadUInt64CustomRegister(int32_t id, uint64_t& value);
  virtual GC_ERROR ReadInt64CustomRegister(int32_t id, int64_t& value);
  virtual GC_ERROR ReadUInt32CustomRegister(int32_t id, uint32_t& value);
  virtual GC_ERROR ReadInt32CustomRegister(int32_t id, int32_t& value);
  virtual GC_ERROR ReadFloat64CustomRegister(int32_t id, double& value);
  virtual GC_ERROR ReadFloat32CustomRegister(int32_t id, float& value);
  virtual GC_ERROR ReadRawCustomRegister(int32_t id, std::vector<uint8_t>& value);
  virtual GC_ERROR WriteStringCustomRegister(int32_t id, const std::string& value);
  virtual GC_ERROR WriteUInt64CustomRegister(int32_t id, uint64_t value);
  virtual GC_ERROR WriteInt64CustomRegister(int32_t id, int64_t value);
  virtual GC_ERROR WriteUInt32CustomRegister(int32_t id, uint32_t value);
  virtual GC_ERROR WriteInt32CustomRegister(int32_t id, int32_t value);
  virtual GC_ERROR WriteFloat64CustomRegister(int32_t id, double value);
  virtual GC_ERROR WriteFloat32CustomRegister(int32_t id, float value);
  virtual GC_ERROR WriteRawCustomRegister(int32_t id, const std::vector<uint8_t>& value);
  virtual GC_ERROR GetVariableCustomRegisterSize(int32_t id, uint64_t& size);

private:
  void Insert(std::unique_ptr<Register> reg);
  // The registers from the one holding `address` to the one holding address + n - 1.
  std::vector<const Register*> Touched(uint64_t address, uint64_t n) const;
  bool InBounds(uint64_t address, uint64_t n) const;
  int32_t EffectiveAccess(const Register& reg);
  GC_ERROR ReadPiece(const Register& reg, uint64_t offset, uint64_t length, uint8_t* out);
  GC_ERROR WritePiece(const Register& reg, uint64_t offset, uint64_t length, uint64_t regLength, const uint8_t* data);
  GC_ERROR ReadNumericImage(const Register& reg, uint8_t (&image)[8]);
  GC_ERROR WriteNumericImage(const Register& reg, const uint8_t (&image)[8]);
  GC_ERROR ReadStringValue(int32_t id, std::string& value);
  GC_ERROR WriteStringValue(int32_t id, const std::string& value);
  GC_ERROR ReadRawValue(int32_t id, std::vector<uint8_t>& value);
  GC_ERROR WriteRawValue(int32_t id, const std::vector<uint8_t>& value);
  GC_ERROR VariableSize(int32_t id, uint64_t& size);

  std::map<uint64_t, std::unique_ptr<Register>> m_registers; // by address, never overlapping
  uint64_t m_start = 0;
  uint64_t m_end = 0;
};

} // namespace GenTLCore
