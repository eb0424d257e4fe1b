// The producer's identity answers that depend on their arguments.
#include <branding_qzst.h>
#include <module_xml.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using GenTLCore::qz_depth_engine::GenTLBrandingQZST;

// Checks the name answers and the XML documents of GenTLBrandingQZST on plain local objects, with
// no device opened. The name tests compare the returned strings with their arguments or with a
// fixed prefix. The document test pairs each XML text with the digest served for it and recomputes
// that digest outside the producer: sha1sumOf writes the text to a temporary file and runs sha1sum
// on it, and bytesOf turns the printed digits into bytes for the comparison.
TEST(BrandingQZST, NamesFollowTheirArguments)
{
  const GenTLBrandingQZST branding;
  EXPECT_EQ(branding.GetDeviceDisplayName("1000", "Left pair", "qz_test"), "Left pair");
  EXPECT_EQ(branding.GetDeviceDisplayName("1000", "", "qz_test"), "qz_test");
  EXPECT_EQ(branding.GetDeviceModuleId("1000", "vendor", "model"), "1000");
  EXPECT_EQ(branding.GetStreamModuleId("1000", "0"), "0");
  EXPECT_EQ(branding.GetInterfaceDisplayName("qz_test", "/data/"), "/data/");
  EXPECT_TRUE(branding.GetDeviceProbeKeys(true).empty());
  EXPECT_TRUE(branding.GetDeviceProbeKeys(false).empty());
}

TEST(BrandingQZST, DisplayNameNamesTheMatcherOnce)
{
  const GenTLBrandingQZST branding;
  const std::string first = branding.GetTLDisplayName();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. The text after the prefix is left open, but it must not be empty.
  EXPECT_EQ(first.rfind("Depth Engine, ", 0), 0u) << first;
  EXPECT_GT(first.size(), std::string("Depth Engine, ").size());
  EXPECT_EQ(branding.GetTLDisplayName(), first);
}

// The SHA-1 digest of a text as the system's sha1sum computes it, in lower-case hexadecimal.
std::string sha1sumOf(const std::string& text)
{
  char path[] = "/tmp/qz_digest_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    return "(no temporary file)";
  // After a short write the result stays empty, so a digest of truncated text is never returned.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  std::string out;
  if (written) {
    if (FILE* pipe = popen(("sha1sum " + std::string(path)).c_str(), "r")) {
      char line[128] = {};
      // The digest is printed first, followed by a blank and the file name, so the text up to the
      // first blank is the digest.
      if (std::fgets(line, sizeof line, pipe))
        out.assign(line, std::strcspn(line, " \n"));
      pclose(pipe);
    }
  }
  std::remove(path);
  return out;
}

// The bytes that hexadecimal digits (two a byte) stand for.
std::vector<uint8_t> bytesOf(const std::string& digits)
{
  std::vector<uint8_t> out;
  // Digits are taken in pairs: "a999" gives 0xA9, 0x99. An odd last digit is dropped.
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(BrandingQZST, ModuleDocumentsAreServedWithTheirDigests)
{
  const GenTLBrandingQZST branding;
  EXPECT_NE(branding.GetSystemXml().find("<RegisterDescription"), std::string::npos);
  EXPECT_NE(branding.GetStreamXml().find("StreamAuxiliaryBufferCount"), std::string::npos);
  // A known digest is tried first, so that a missing tool stops the test here instead of showing
  // up as four wrong documents.
  ASSERT_EQ(sha1sumOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d") << "sha1sum is not usable here";
  // A consumer can check each document against its digest, computed here by another program.
  const std::pair<std::string, std::vector<uint8_t>> documents[] = {
    {branding.GetSystemXml(), branding.GetSystemXmlSha1()},
    {branding.GetInterfaceXml(), branding.GetInterfaceXmlSha1()},
    {branding.GetDeviceXml(), branding.GetDeviceXmlSha1()},
    {branding.GetStreamXml(), branding.GetStreamXmlSha1()},
  };
  for (const auto& d : documents) {
    ASSERT_FALSE(d.first.empty());
    EXPECT_EQ(d.second, bytesOf(sha1sumOf(d.first))) << d.first.substr(0, 200);
  }
  EXPECT_EQ(GenTLCore::qz_depth_engine::buildSystemXml("<!-- x -->"), "<!-- x -->" + branding.GetSystemXml());
}

} // namespace
