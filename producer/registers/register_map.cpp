// Layout, lookup and callbacks of the register map.
#include "register_map.h"

#include "register_map_messages.h"

#include <gentlcore/os/byte_order.h>

#include <algorithm>
#include <cstring>

namespace GenTLCore {
namespace qz_depth_engine {

// The digits come out lowest first, so they are buffered and then reversed: 0x1a0 is stored as 0,
// a, 1 and read back as 1a0. Sixteen characters hold every nibble of a 64-bit value.
std::string hexAddress(uint64_t address)
{
  static const char digits[] = "0123456789abcdef";
  char text[16];
  size_t n = 0;
  // The body runs before the test, so that address 0 still yields one digit, "0x0".
  do {
    text[n++] = digits[address & 0xF];
    address >>= 4;
  } while (address != 0);
  std::string out = "0x";
  while (n > 0)
    out += text[--n];
  return out;
}

Register::~Register() = default;

RegisterMap::RegisterMap() = default;
RegisterMap::~RegisterMap() = default;

// ---- layout ----

template <class R>
R& RegisterMap::append(unsigned address, unsigned length, bool readable, bool writable)
{
  // No register is shorter than four bytes. As none is empty, two registers at one address always
  // overlap, and finalize can rely on that to reject duplicates.
  length = std::max(length, 4u);
  // Computed in 64 bits, because the last register may end exactly at 0x100000000: address
  // 0xfffffffc with 4 bytes is accepted, with 5 bytes it is refused.
  const uint64_t end = uint64_t{address} + length;
  if (end > uint64_t{UINT32_MAX} + 1)
    throwInvalid("Register " + hexAddress(address) + " with " + std::to_string(length) +
                 " bytes ends beyond the address space");
  // The buffer is indexed by the register address itself, so it reaches up to the highest end
  // added so far, holes included. New bytes are zero. Growing may move the buffer, so a pointer
  // from bytesOf must not be kept across another append.
  if (m_bytes.size() < end)
    m_bytes.resize(end, 0);
  auto reg = std::make_unique<R>(this, address, length, readable, writable);
  R& ref = *reg;
  m_registers.push_back(std::move(reg));
  // Lookups binary-search a sorted list without holes, so they throw from here on until finalize
  // has run again.
  m_finalized = false;
  return ref;
}

void RegisterMap::addString(unsigned address, unsigned length, bool readable, bool writable,
                            const std::string& defaultText)
{
  StringRegister& reg = append<StringRegister>(address, length, readable, writable);
  // Counts the terminating zero, but cuts at the register's end: "abcd" in a 4-byte register fills
  // it with no zero behind it, which getString allows for.
  const size_t n = std::min<size_t>(defaultText.size() + 1, reg.getLength());
  std::memcpy(bytesOf(reg), defaultText.c_str(), n);
}

void RegisterMap::addFloat64(unsigned address, bool readable, bool writable, double value)
{
  uint64_t bits;
  // Copies the bit pattern of the double, so that the buffer holds its IEEE bytes in big-endian
  // order rather than a converted integer.
  std::memcpy(&bits, &value, sizeof bits);
  WriteBE(bytesOf(append<Float64Register>(address, 8, readable, writable)), bits, 8);
}

void RegisterMap::addUInt64(unsigned address, bool readable, bool writable, uint64_t value)
{
  WriteBE(bytesOf(append<UInt64Register>(address, 8, readable, writable)), value, 8);
}

void RegisterMap::addFloat32(unsigned address, bool readable, bool writable, float value)
{
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteBE(bytesOf(append<Float32Register>(address, 4, readable, writable)), bits, 4);
}

void RegisterMap::addInt32(unsigned address, bool readable, bool writable, int32_t value)
{
  // Negative values are stored as two's complement: -1 becomes the bytes ff ff ff ff. getInt32
  // reverses the cast.
  WriteBE(bytesOf(append<Int32Register>(address, 4, readable, writable)), static_cast<uint32_t>(value), 4);
}

void RegisterMap::addInt64(unsigned address, bool readable, bool writable, int64_t value)
{
  WriteBE(bytesOf(append<Int64Register>(address, 8, readable, writable)), static_cast<uint64_t>(value), 8);
}

void RegisterMap::addUInt32(unsigned address, bool readable, bool writable, uint32_t value)
{
  WriteBE(bytesOf(append<UInt32Register>(address, 4, readable, writable)), value, 4);
}

void RegisterMap::addBool(unsigned address, bool readable, bool writable, bool value)
{
  // True is stored as all ones, while getBool looks only at the lowest bit.
  WriteBE(bytesOf(append<BoolRegister>(address, 4, readable, writable)), value ? 0xFFFFFFFFu : 0u, 4);
}

void RegisterMap::addRegister(unsigned address, unsigned length, bool readable, bool writable)
{
  append<Register>(address, length, readable, writable);
}

// Rebuilds the list in address order with no gaps, starting at address 0. Registers at 8 to 12 and
// 16 to 20 become hole 0 to 8, register, hole 12 to 16, register. That tiling is what lets
// searchIndex find the register holding an address from the start addresses alone.
void RegisterMap::finalize()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_registers.empty())
    return;
  std::stable_sort(m_registers.begin(), m_registers.end(),
                   [](const std::unique_ptr<Register>& a, const std::unique_ptr<Register>& b) {
                     return a->getAddress() < b->getAddress();
                   });
  std::vector<std::unique_ptr<Register>> tiled;
  tiled.reserve(m_registers.size() + 1);
  uint64_t end = 0;
  for (auto& reg : m_registers) {
    // Sorted by start, a register can only collide with the one before it, whose end is held in
    // end. Touching is allowed, as end is one past the last byte.
    if (!tiled.empty() && reg->getAddress() < end)
      throwInvalid("Register " + hexAddress(tiled.back()->getAddress()) + " overlaps with " +
                   hexAddress(reg->getAddress()));
    // With end still 0, this also covers the space before the first register. The filler is
    // neither readable nor writable.
    if (reg->getAddress() > end)
      tiled.push_back(std::make_unique<Register>(this, static_cast<uint32_t>(end),
                                                 static_cast<uint32_t>(reg->getAddress() - end), false, false));
    end = reg->getEnd();
    tiled.push_back(std::move(reg));
  }
  m_registers = std::move(tiled);
  m_finalized = true;
}

// ---- lookup ----

size_t RegisterMap::searchIndex(uint64_t address) const
{
  size_t lower = 0;
  size_t upper = m_registers.size();
  while (lower + 1 < upper) {
    const size_t middle = (lower + upper) / 2;
    if (address < m_registers[middle]->getAddress())
      upper = middle;
    else
      lower = middle;
  }
  return lower;
}

Register& RegisterMap::findRegister(unsigned address) const
{
  if (m_registers.empty() || !m_finalized)
    throwInvalid("Register map is not initialized");
  Register& reg = *m_registers[searchIndex(address)];
  // The search also succeeds for an address inside a register; only the exact start is accepted
  // here.
  if (reg.getAddress() != address)
    throwInvalid("Register " + hexAddress(address) + " does not exist in register map");
  return reg;
}

void RegisterMap::findRange(uint64_t address, uint32_t length, size_t& first, size_t& last) const
{
  if (m_registers.empty() || !m_finalized)
    throwInvalid("Register map is not initialized");
  const uint64_t begin = m_registers.front()->getAddress();
  const uint64_t end = m_registers.back()->getEnd();
  // The address is tested first, so the end of the access is only formed
  // where it cannot wrap.
  if (address < begin || address > end || address + length > end)
    throwInvalid("Access " + hexAddress(address) + " (" + std::to_string(length) +
                 ") is outside range of register map " + hexAddress(begin) + " (" + std::to_string(end) + ")");
  const uint64_t accessEnd = address + length;
  // An empty access gives first equal to last. At the very end of the map it passes the check
  // above and lands on the last register.
  first = searchIndex(address);
  last = first;
  // Stops at the register that contains the last byte of the access. With registers ending at 8,
  // 12 and 20, an access from 6 to 12 covers the first two: 8 is below 12, but 12 is not.
  while (last + 1 < m_registers.size() && m_registers[last]->getEnd() < accessEnd)
    ++last;
}

const uint8_t* RegisterMap::bytesOf(const Register& reg) const
{
  if (m_bytes.size() < reg.getEnd())
    throwInvalid("Register map not initialized!");
  return m_bytes.data() + reg.getAddress();
}

uint8_t* RegisterMap::bytesOf(const Register& reg)
{
  if (m_bytes.size() < reg.getEnd())
    throwInvalid("Register map not initialized!");
  return m_bytes.data() + reg.getAddress();
}

// ---- callbacks ----

void RegisterMap::addCallback(unsigned address, const RegisterCallback& callback, const void* owner)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  Register& reg = findRegister(address);
  // The owner is only ever compared, never dereferenced. A listener added from inside a callback
  // of the same register is appended past the count that notify took, so it first runs at the next
  // write.
  reg.m_callbacks.push_back(std::unique_ptr<Register::Listener>(new Register::Listener{callback, owner, false}));
}

void RegisterMap::clearCallbacks(unsigned address)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  Register& reg = findRegister(address);
  // The lock is held, so a depth above zero means that this very thread is inside a callback.
  // Erasing now could destroy the function that is running.
  if (m_callbackDepth == 0) {
    reg.m_callbacks.clear();
    return;
  }
  for (auto& listener : reg.m_callbacks)
    listener->removed = true;
  m_removedPending = true;
}

void RegisterMap::removeCallbacks(const void* owner)
{
  if (!owner)
    return;
  // Waits for callbacks running in another thread, so the owner may be destroyed once this returns
  // there.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (auto& reg : m_registers) {
    auto& callbacks = reg->m_callbacks;
    if (m_callbackDepth == 0) {
      callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(),
                                     [owner](const std::unique_ptr<Register::Listener>& l) { return l->owner == owner; }),
                      callbacks.end());
      continue;
    }
    for (auto& listener : callbacks)
      if (listener->owner == owner) {
        listener->removed = true;
        m_removedPending = true;
      }
  }
}

void RegisterMap::purgeRemovedCallbacks()
{
  m_removedPending = false;
  // Visits all registers, because a callback may have removed listeners from registers other than
  // the one being written.
  for (auto& reg : m_registers) {
    auto& callbacks = reg->m_callbacks;
    callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(),
                                   [](const std::unique_ptr<Register::Listener>& l) { return l->removed; }),
                    callbacks.end());
  }
}

// Runs the callbacks that the register had when the write happened. While
// any run, removals only mark entries, so the list never shrinks under a
// running callback; the marked ones are dropped when the outermost returns.
void RegisterMap::notify(Register& reg)
{
  // Counts nesting by scope, so the depth is also restored, and the purge done, when a callback
  // throws.
  struct Depth
  {
    RegisterMap& map;
    explicit Depth(RegisterMap& m) : map(m) { ++map.m_callbackDepth; }
    ~Depth()
    {
      if (--map.m_callbackDepth == 0 && map.m_removedPending)
        map.purgeRemovedCallbacks();
    }
  } depth(*this);
  // Taken before the loop, since callbacks may append to this list while it runs.
  const size_t count = reg.m_callbacks.size();
  const unsigned address = reg.getAddress();
  for (size_t i = 0; i < count; ++i) {
    Register::Listener& listener = *reg.m_callbacks[i];
    // Tested right before each call, so a listener removed by an earlier callback of the same
    // write no longer runs.
    if (!listener.removed)
      listener.callback(this, address);
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
