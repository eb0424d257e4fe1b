// Byte-range port access for the remote device. Ranges may cover parts of
// registers and any number of them; access flags are honoured. Reads at or
// beyond the end of the registers are served from the description document.
#include "register_map.h"

#include "register_map_messages.h"

#include <algorithm>
#include <cstring>

namespace GenTLCore {
namespace qz_depth_engine {

void RegisterMap::readMemory(uint64_t address, void* destination, uint32_t length) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto* out = static_cast<uint8_t*>(destination);
  if (m_registers.empty() || address >= m_registers.back()->getEnd()) {
    uint32_t documentAddress = 0;
    uint32_t documentLength = 0;
    const uint8_t* document = getXmlData(documentAddress, documentLength);
    // All ends in 64 bits: an access near the top of the address space must
    // not wrap around into the window.
    const uint64_t documentEnd = uint64_t{documentAddress} + documentLength;
    if (!document || address < documentAddress || address > documentEnd || length > documentEnd - address)
      throwInvalid("Memory read access out of range " + hexAddress(address) + " (" + std::to_string(length));
    if (length > 0)
      std::memcpy(out, document + (address - documentAddress), length);
    return;
  }
  size_t first = 0;
  size_t last = 0;
  findRange(address, length, first, last);
  const uint64_t end = address + length;
  for (size_t i = first; i <= last; ++i) {
    const Register& reg = *m_registers[i];
    const uint64_t from = std::max<uint64_t>(address, reg.getAddress());
    const uint64_t to = std::min<uint64_t>(end, reg.getEnd());
    if (from >= to)
      continue;
    if (!reg.isReadable())
      throwInvalid("Register not readable: " + hexAddress(reg.getAddress()));
    std::memcpy(out + (from - address), bytesOf(reg) + (from - reg.getAddress()), to - from);
  }
}

void RegisterMap::writeMemory(uint64_t address, const void* source, uint32_t length)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  size_t first = 0;
  size_t last = 0;
  findRange(address, length, first, last);
  const auto* in = static_cast<const uint8_t*>(source);
  const uint64_t end = address + length;
  // One register after the other: a later register that refuses the write
  // leaves the earlier ones written, their callbacks already run.
  for (size_t i = first; i <= last; ++i) {
    Register& reg = *m_registers[i];
    const uint64_t from = std::max<uint64_t>(address, reg.getAddress());
    const uint64_t to = std::min<uint64_t>(end, reg.getEnd());
    if (from >= to)
      continue;
    if (!reg.isWritable())
      throwInvalid("Register not writable: " + hexAddress(reg.getAddress()));
    std::memcpy(bytesOf(reg) + (from - reg.getAddress()), in + (from - address), to - from);
    notify(reg);
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
