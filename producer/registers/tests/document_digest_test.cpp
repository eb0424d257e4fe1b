// SHA-1 digests of served documents, against the published test vectors.
#include <registers/document_digest.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using GenTLCore::qz_depth_engine::sha1Digest;

namespace {

// Hashes strings with sha1Digest and compares the digests, written as lower-case hex, with fixed
// texts.
std::string hex(const std::vector<uint8_t>& bytes)
{
  std::string text;
  // Two digits and the terminating zero that snprintf adds.
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    text += two;
  }
  return text;
}

} // namespace

TEST(DocumentDigest, MatchesTheStandardVectors)
{
  // SHA-1 pads with one marker byte and an 8-byte length: 55 + 1 + 8 = 64 fills one block exactly,
  // 56 spills into a second, and 64 leaves the padding a block of its own.
  const std::pair<std::string, const char*> cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // Lengths around the block and padding boundaries.
      {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
      {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"},
      {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
  };
  // Failures print the length, not the text, which can be a million characters.
  for (const auto& c : cases)
    EXPECT_EQ(hex(sha1Digest(c.first)), c.second) << c.first.size() << " bytes";
}
