#include <gentlcore/modules/register_map.h>

#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace GenTLCore {
namespace {

// Fills a gap between two registers; no request may touch it.
class DummyRegister : public Register
{
public:
  DummyRegister(uint64_t address, uint64_t size) : Register(address, size, REG_ACCESS_NONE, 8, 0, false) {}
  bool IsAccessible() const override { return false; }
};

bool IsCustom(int32_t id) { return id > kLastStandardRegisterId; }
bool Readable(int32_t access) { return access == REG_ACCESS_RO || access == REG_ACCESS_RW; }
bool Writable(int32_t access) { return access == REG_ACCESS_WO || access == REG_ACCESS_RW; }

GC_ERROR Unexpected(const char* type, bool custom, const char* what)
{
  return RecordError(GenTL::GC_ERR_ERROR, std::string("Internal error: unexpected ") + type + " " +
                                              (custom ? "custom " : "") + "register " + what + " access");
}

GC_ERROR InternalAccessError() { return RecordError(GenTL::GC_ERR_ERROR, "Internal register access error"); }

} // namespace

GenTLRegisterMap::~GenTLRegisterMap() = default;

// The typed operations a module does not declare.
#define QZ_REGMAP_DEFAULT(name, type, argType, custom, what) \
  GC_ERROR GenTLRegisterMap::name(int32_t, argType) { return Unexpected(type, custom, what); }
QZ_REGMAP_DEFAULT(ReadStringRegister, "string", std::string&, false, "read")
QZ_REGMAP_DEFAULT(ReadUInt64Register, "uint64", uint64_t&, false, "read")
QZ_REGMAP_DEFAULT(ReadInt64Register, "int64", int64_t&, false, "read")
QZ_REGMAP_DEFAULT(ReadUInt32Register, "uint32", uint32_t&, false, "read")
QZ_REGMAP_DEFAULT(ReadInt32Register, "int32", int32_t&, false, "read")
QZ_REGMAP_DEFAULT(ReadFloat64Register, "float64", double&, false, "read")
QZ_REGMAP_DEFAULT(ReadFloat32Register, "float32", float&, false, "read")
QZ_REGMAP_DEFAULT(ReadRawRegister, "raw", std::vector<uint8_t>&, false, "read")
QZ_REGMAP_DEFAULT(WriteStringRegister, "string", const std::string&, false, "write")
QZ_REGMAP_DEFAULT(WriteUInt64Register, "uint64", uint64_t, false, "write")
QZ_REGMAP_DEFAULT(WriteInt64Register, "int64", int64_t, false, "write")
QZ_REGMAP_DEFAULT(WriteUInt32Register, "uint32", uint32_t, false, "write")
QZ_REGMAP_DEFAULT(WriteInt32Register, "int32", int32_t, false, "write")
QZ_REGMAP_DEFAULT(WriteFloat64Register, "float64", double, false, "write")
QZ_REGMAP_DEFAULT(WriteFloat32Register, "float32", float, false, "write")
QZ_REGMAP_DEFAULT(WriteRawRegister, "raw", const std::vector<uint8_t>&, false, "write")
QZ_REGMAP_DEFAULT(ReadStringCustomRegister, "string", std::string&, true, "read")
QZ_REGMAP_DEFAULT(ReadUInt64CustomRegister, "uint64", uint64_t&, true, "read")
QZ_REGMAP_DEFAULT(ReadInt64CustomRegister, "int64", int64_t&, true, "read")
QZ_REGMAP_DEFAULT(ReadUInt32CustomRegister, "uint32", uint32_t&, true, "read")
QZ_REGMAP_DEFAULT(ReadInt32CustomRegister, "int32", int32_t&, true, "read")
QZ_REGMAP_DEFAULT(ReadFloat64CustomRegister, "float64", double&, true, "read")
QZ_REGMAP_DEFAULT(ReadFloat32CustomRegister, "float32", float&, true, "read")
QZ_REGMAP_DEFAULT(ReadRawCustomRegister, "raw", std::vector<uint8_t>&, true, "read")
QZ_REGMAP_DEFAULT(WriteStringCustomRegister, "string", const std::string&, true, "write")
QZ_REGMAP_DEFAULT(WriteUInt64CustomRegister, "uint64", uint64_t, true, "write")
QZ_REGMAP_DEFAULT(WriteInt64CustomRegister, "int64", int64_t, true, "write")
QZ_REGMAP_DEFAULT(WriteUInt32CustomRegister, "uint32", uint32_t, true, "write")
QZ_REGMAP_DEFAULT(WriteInt32CustomRegister, "int32", int32_t, true, "write")
QZ_REGMAP_DEFAULT(WriteFloat64CustomRegister, "float64", double, true, "write")
QZ_REGMAP_DEFAULT(WriteFloat32CustomRegister, "float32", float, true, "write")
QZ_REGMAP_DEFAULT(WriteRawCustomRegister, "raw", const std::vector<uint8_t>&, true, "write")
#undef QZ_REGMAP_DEFAULT

int32_t GenTLRegisterMap::GetDynamicRegisterAccess(int32_t) { return REG_ACCESS_NONE; }

GC_ERROR GenTLRegisterMap::GetVariableRegisterSize(int32_t, uint64_t&)
{
  return RecordError(GenTL::GC_ERR_ERROR, "Internal error: unexpected variable sized register size query");
}

GC_ERROR GenTLRegisterMap::GetVariableCustomRegisterSize(int32_t, uint64_t&)
{
  return RecordError(GenTL::GC_ERR_ERROR, "Internal error: unexpected variable sized custom register size query");
}

// ---- building ----

void GenTLRegisterMap::Insert(std::unique_ptr<Register> reg)
{
  if (reg->size == 0 || reg->address + reg->size < reg->address)
    return;
  auto next = m_registers.lower_bound(reg->address);
  if (next != m_registers.end() && next->second->address < reg->End())
    return;
  if (next != m_registers.begin() && std::prev(next)->second->End() > reg->address)
    return;
  const uint64_t address = reg->address;
  m_registers.emplace(address, std::move(reg));
}

void GenTLRegisterMap::AddTypedRegister(uint64_t address, uint64_t size, int32_t access, int32_t kind, int32_t id,
                                        bool variableSize)
{
  Insert(std::unique_ptr<Register>(new Register(address, size, access, kind, id, variableSize)));
}

void GenTLRegisterMap::AddRegister(uint64_t address, uint64_t size, int32_t access, int32_t id)
{
  AddTypedRegister(address, size, access, REG_KIND_STRING, id, false);
}

void GenTLRegisterMap::AddUInt32Register(uint64_t a, int32_t access, int32_t id)
{
  AddTypedRegister(a, 4, access, REG_KIND_UINT32, id, false);
}
void GenTLRegisterMap::AddInt32Register(uint64_t a, int32_t access, int32_t id)
{
  AddTypedRegister(a, 4, access, REG_KIND_INT32, id, false);
}
void GenTLRegisterMap::AddUInt64Register(uint64_t a, int32_t access, int32_t id)
{
  AddTypedRegister(a, 8, access, REG_KIND_UINT64, id, false);
}
void GenTLRegisterMap::AddInt64Register(uint64_t a, int32_t access, int32_t id)
{
  AddTypedRegister(a, 8, access, REG_KIND_INT64, id, false);
}
void GenTLRegisterMap::AddFloat64Register(uint64_t a, int32_t access, int32_t id)
{
  AddTypedRegister(a, 8, access, REG_KIND_FLOAT64, id, false);
}
void GenTLRegisterMap::AddFloat32Register(uint64_t a, int32_t access, int32_t id)
{
  AddTypedRegister(a, 4, access, REG_KIND_FLOAT32, id, false);
}

void GenTLRegisterMap::AddRawRegister(uint64_t address, uint64_t size, int32_t access, int32_t id, bool variableSize)
{
  AddTypedRegister(address, size, access, REG_KIND_RAW, id, variableSize);
}

void GenTLRegisterMap::AddRegisters(const RegisterDesc* rows, size_t count)
{
  static const uint64_t kNumericSize[] = {0, 8, 8, 4, 4, 8, 4, 0};
  for (size_t i = 0; i < count; ++i) {
    const RegisterDesc& r = rows[i];
    if (r.kind < REG_KIND_STRING || r.kind > REG_KIND_RAW)
      continue;
    const bool sized = r.kind == REG_KIND_STRING || r.kind == REG_KIND_RAW;
    AddTypedRegister(r.address, sized ? r.size : kNumericSize[r.kind], r.access, r.kind, r.id,
                     r.kind == REG_KIND_RAW && r.variableSize);
  }
}

void GenTLRegisterMap::FinalizeRegMap()
{
  if (m_registers.empty())
    return;
  std::vector<std::unique_ptr<Register>> gaps;
  uint64_t previousEnd = m_registers.begin()->second->address;
  for (const auto& r : m_registers) {
    if (r.second->address > previousEnd)
      gaps.emplace_back(new DummyRegister(previousEnd, r.second->address - previousEnd));
    previousEnd = r.second->End();
  }
  for (auto& gap : gaps)
    Insert(std::move(gap));
  m_start = m_registers.begin()->second->address;
  m_end = m_registers.rbegin()->second->End();
}

// ---- lookup and access ----

bool GenTLRegisterMap::InBounds(uint64_t address, uint64_t n) const
{
  // n is compared with the room left, so that a huge address or size cannot wrap around.
  return address >= m_start && address <= m_end && n <= m_end - address;
}

std::vector<const Register*> GenTLRegisterMap::Touched(uint64_t address, uint64_t n) const
{
  std::vector<const Register*> out;
  auto it = m_registers.upper_bound(address);
  if (it != m_registers.begin())
    --it;
  const uint64_t last = address + n - 1;
  for (; it != m_registers.end() && it->second->address <= last; ++it)
    out.push_back(it->second.get());
  return out;
}

int32_t GenTLRegisterMap::EffectiveAccess(const Register& reg)
{
  if (reg.access != REG_ACCESS_DYNAMIC)
    return reg.access;
  const int32_t a = GetDynamicRegisterAccess(reg.id);
  return a == REG_ACCESS_RO || a == REG_ACCESS_WO || a == REG_ACCESS_RW ? a : REG_ACCESS_NONE;
}

GC_ERROR GenTLRegisterMap::ReadStringValue(int32_t id, std::string& v)
{
  return IsCustom(id) ? ReadStringCustomRegister(id, v) : ReadStringRegister(id, v);
}
GC_ERROR GenTLRegisterMap::WriteStringValue(int32_t id, const std::string& v)
{
  return IsCustom(id) ? WriteStringCustomRegister(id, v) : WriteStringRegister(id, v);
}
GC_ERROR GenTLRegisterMap::ReadRawValue(int32_t id, std::vector<uint8_t>& v)
{
  return IsCustom(id) ? ReadRawCustomRegister(id, v) : ReadRawRegister(id, v);
}
GC_ERROR GenTLRegisterMap::WriteRawValue(int32_t id, const std::vector<uint8_t>& v)
{
  return IsCustom(id) ? WriteRawCustomRegister(id, v) : WriteRawRegister(id, v);
}
GC_ERROR GenTLRegisterMap::VariableSize(int32_t id, uint64_t& size)
{
  return IsCustom(id) ? GetVariableCustomRegisterSize(id, size) : GetVariableRegisterSize(id, size);
}

GC_ERROR GenTLRegisterMap::ReadNumericImage(const Register& reg, uint8_t (&image)[8])
{
  GC_ERROR rc = GenTL::GC_ERR_ERROR;
  const bool c = IsCustom(reg.id);
  const int32_t id = reg.id;
  auto store = [&](const auto& value) { std::memcpy(image, &value, sizeof value); };
  switch (reg.kind) {
  case REG_KIND_UINT64: {
    uint64_t v = 0;
    rc = c ? ReadUInt64CustomRegister(id, v) : ReadUInt64Register(id, v);
    store(v);
    break;
  }
  case REG_KIND_INT64: {
    int64_t v = 0;
    rc = c ? ReadInt64CustomRegister(id, v) : ReadInt64Register(id, v);
    store(v);
    break;
  }
  case REG_KIND_UINT32: {
    uint32_t v = 0;
    rc = c ? ReadUInt32CustomRegister(id, v) : ReadUInt32Register(id, v);
    store(v);
    break;
  }
  case REG_KIND_INT32: {
    int32_t v = 0;
    rc = c ? ReadInt32CustomRegister(id, v) : ReadInt32Register(id, v);
    store(v);
    break;
  }
  case REG_KIND_FLOAT64: {
    double v = 0;
    rc = c ? ReadFloat64CustomRegister(id, v) : ReadFloat64Register(id, v);
    store(v);
    break;
  }
  case REG_KIND_FLOAT32: {
    float v = 0;
    rc = c ? ReadFloat32CustomRegister(id, v) : ReadFloat32Register(id, v);
    store(v);
    break;
  }
  default: return InternalAccessError();
  }
  return rc;
}

GC_ERROR GenTLRegisterMap::WriteNumericImage(const Register& reg, const uint8_t (&image)[8])
{
  const bool c = IsCustom(reg.id);
  const int32_t id = reg.id;
  auto load = [&](auto value) {
    std::memcpy(&value, image, sizeof value);
    return value;
  };
  switch (reg.kind) {
  case REG_KIND_UINT64: {
    const uint64_t v = load(uint64_t{});
    return c ? WriteUInt64CustomRegister(id, v) : WriteUInt64Register(id, v);
  }
  case REG_KIND_INT64: {
    const int64_t v = load(int64_t{});
    return c ? WriteInt64CustomRegister(id, v) : WriteInt64Register(id, v);
  }
  case REG_KIND_UINT32: {
    const uint32_t v = load(uint32_t{});
    return c ? WriteUInt32CustomRegister(id, v) : WriteUInt32Register(id, v);
  }
  case REG_KIND_INT32: {
    const int32_t v = load(int32_t{});
    return c ? WriteInt32CustomRegister(id, v) : WriteInt32Register(id, v);
  }
  case REG_KIND_FLOAT64: {
    const double v = load(double{});
    return c ? WriteFloat64CustomRegister(id, v) : WriteFloat64Register(id, v);
  }
  case REG_KIND_FLOAT32: {
    const float v = load(float{});
    return c ? WriteFloat32CustomRegister(id, v) : WriteFloat32Register(id, v);
  }
  default: return InternalAccessError();
  }
}

GC_ERROR GenTLRegisterMap::ReadPiece(const Register& reg, uint64_t o, uint64_t k, uint8_t* out)
{
  switch (reg.kind) {
  case REG_KIND_STRING: {
    std::string text;
    GC_ERROR rc = ReadStringValue(reg.id, text);
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    std::memset(out, 0, k);
    if (o < text.size())
      std::memcpy(out, text.data() + o, std::min<uint64_t>(k, text.size() - o));
    return GenTL::GC_ERR_SUCCESS;
  }
  case REG_KIND_RAW: {
    std::vector<uint8_t> bytes;
    GC_ERROR rc = ReadRawValue(reg.id, bytes);
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    if (bytes.size() < o + k)
      return RecordError(GenTL::GC_ERR_IO, "Failed to read all requested data from raw register");
    std::memcpy(out, bytes.data() + o, k);
    return GenTL::GC_ERR_SUCCESS;
  }
  default: {
    if (reg.kind < REG_KIND_UINT64 || reg.kind > REG_KIND_FLOAT32)
      return InternalAccessError();
    uint8_t image[8] = {};
    GC_ERROR rc = ReadNumericImage(reg, image);
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    std::memcpy(out, image + o, k);
    return GenTL::GC_ERR_SUCCESS;
  }
  }
}

GC_ERROR GenTLRegisterMap::WritePiece(const Register& reg, uint64_t o, uint64_t k, uint64_t regLength,
                                      const uint8_t* d)
{
  const bool whole = o == 0 && k == regLength;
  const bool mayMerge = reg.access == REG_ACCESS_RW;
  switch (reg.kind) {
  case REG_KIND_STRING: {
    if (whole)
      return WriteStringValue(reg.id, std::string(reinterpret_cast<const char*>(d), k));
    if (o == 0 && k > 0 && d[k - 1] == 0)
      return WriteStringValue(reg.id, std::string(reinterpret_cast<const char*>(d)));
    if (!mayMerge)
      return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "The partial write request not possible on unreadable  string "
                                                      "register (read-modify-write needed).");
    std::string text;
    GC_ERROR rc = ReadStringValue(reg.id, text);
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    try {
      if (text.size() < o + k)
        text.resize(o + k, '\0');
    } catch (const std::bad_alloc&) {
      return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, "Failed to allocated space for the string register data");
    }
    text.replace(o, k, reinterpret_cast<const char*>(d), k);
    return WriteStringValue(reg.id, text);
  }
  case REG_KIND_RAW: {
    if (whole)
      return WriteRawValue(reg.id, std::vector<uint8_t>(d, d + k));
    if (!mayMerge)
      return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "The partial write request not possible on unreadable  raw "
                                                      "register (read-modify-write needed).");
    std::vector<uint8_t> bytes;
    GC_ERROR rc = ReadRawValue(reg.id, bytes);
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    if (bytes.size() < o + k)
      return RecordError(GenTL::GC_ERR_IO, "Failed to read-modify-write all requested data to raw register");
    std::copy(d, d + k, bytes.begin() + static_cast<std::ptrdiff_t>(o));
    return WriteRawValue(reg.id, bytes);
  }
  default: {
    if (reg.kind < REG_KIND_UINT64 || reg.kind > REG_KIND_FLOAT32)
      return InternalAccessError();
    uint8_t image[8] = {};
    if (!whole) {
      if (!mayMerge)
        return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "The partial write request not possible on unreadable  "
                                                        "numeric register (read-modify-write needed).");
      GC_ERROR rc = ReadNumericImage(reg, image);
      if (rc != GenTL::GC_ERR_SUCCESS)
        return rc;
    }
    std::memcpy(image + o, d, k);
    return WriteNumericImage(reg, image);
  }
  }
}

GC_ERROR GenTLRegisterMap::ReadRegisters(uint64_t address, void* buffer, size_t* size)
{
  const uint64_t n = *size;
  if (!InBounds(address, n))
    return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "The read request exceeds bounds of the register map.");
  if (n == 0)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "The read request of zero size required.");
  const std::vector<const Register*> regs = Touched(address, n);
  for (const Register* r : regs) {
    if (!r->IsAccessible())
      return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "The read request contains invalid addresses.");
    if (!Readable(EffectiveAccess(*r)))
      return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "The read request contains unreadable register(s).");
  }
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t position = address;
  for (const Register* r : regs) {
    const uint64_t o = position - r->address;
    const uint64_t k = std::min(address + n - position, r->size - o);
    GC_ERROR rc = ReadPiece(*r, o, k, out + (position - address));
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    position += k;
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLRegisterMap::WriteRegisters(uint64_t address, const void* buffer, size_t* size)
{
  const uint64_t n = *size;
  if (!InBounds(address, n))
    return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "The write request exceeds bounds of the register map.");
  if (n == 0)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "The write request of zero size required.");
  const std::vector<const Register*> regs = Touched(address, n);
  for (const Register* r : regs) {
    if (!r->IsAccessible())
      return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "The write request contains invalid addresses.");
    if (!Writable(EffectiveAccess(*r)))
      return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "The write request contains unwritable register(s).");
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint64_t position = address;
  for (const Register* r : regs) {
    uint64_t length = r->size;
    if (r->variableSize) {
      GC_ERROR rc = VariableSize(r->id, length);
      if (rc != GenTL::GC_ERR_SUCCESS)
        return rc;
      length = std::min(length, r->size);
    }
    const uint64_t o = position - r->address;
    const uint64_t span = std::min(address + n - position, r->size - o); // bytes of the request in this register
    // Bytes beyond a variable register's current size are not written.
    const uint64_t k = o < length ? std::min(span, length - o) : 0;
    if (k > 0 || (length == 0 && o == 0)) {
      GC_ERROR rc = WritePiece(*r, o, k, length, in + (position - address));
      if (rc != GenTL::GC_ERR_SUCCESS)
        return rc;
    }
    position += span;
  }
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
