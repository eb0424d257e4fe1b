#include "document_digest.h"

#include <gentlcore/os/byte_order.h>

namespace GenTLCore {
namespace qz_depth_engine {
namespace {

uint32_t rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void compress(uint32_t state[5], const uint8_t block[64])
{
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<uint32_t>(ReadBE(block + 4 * i, 4));
  for (int i = 16; i < 80; ++i)
    w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t t = rotate(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotate(b, 30);
    b = a;
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

} // namespace

std::vector<uint8_t> sha1Digest(const std::string& text)
{
  uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const uint64_t size = text.size();
  uint64_t done = 0;
  for (; size - done >= 64; done += 64)
    compress(state, data + done);
  // The rest, a one bit, zeros, and the length in bits: one or two blocks.
  uint8_t tail[128] = {};
  const uint64_t rest = size - done;
  for (uint64_t i = 0; i < rest; ++i)
    tail[i] = data[done + i];
  tail[rest] = 0x80;
  const uint64_t tailSize = rest < 56 ? 64 : 128;
  WriteBE(tail + tailSize - 8, size * 8, 8);
  for (uint64_t i = 0; i < tailSize; i += 64)
    compress(state, tail + i);
  std::vector<uint8_t> digest(20);
  for (int i = 0; i < 5; ++i)
    WriteBE(digest.data() + 4 * i, state[i], 4);
  return digest;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
