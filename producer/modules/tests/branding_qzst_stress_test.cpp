// The module documents' digests asked for the first time by several threads at
// once: each gets its own document's digest, and nothing reads what another
// thread's first request moves (the thread sanitizer build watches). The
// digests are computed once per process, so the test runs once per process.
#include <branding_qzst.h>
#include <registers/document_digest.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using GenTLCore::qz_depth_engine::GenTLBrandingQZST;
using Digest = std::vector<uint8_t> (GenTLBrandingQZST::*)() const;

TEST(BrandingQZSTStress, FirstDigestRequestsFromManyThreads)
{
  const GenTLBrandingQZST branding;
  const Digest digests[] = {&GenTLBrandingQZST::GetSystemXmlSha1, &GenTLBrandingQZST::GetInterfaceXmlSha1,
                            &GenTLBrandingQZST::GetDeviceXmlSha1, &GenTLBrandingQZST::GetStreamXmlSha1};
  // Known before any digest is asked for.
  const std::vector<uint8_t> expected[] = {
    GenTLCore::qz_depth_engine::sha1Digest(branding.GetSystemXml()),
    GenTLCore::qz_depth_engine::sha1Digest(branding.GetInterfaceXml()),
    GenTLCore::qz_depth_engine::sha1Digest(branding.GetDeviceXml()),
    GenTLCore::qz_depth_engine::sha1Digest(branding.GetStreamXml()),
  };
  // One request per thread, so that no later request of the same thread
  // orders its reading of the digest before another thread's first request.
  constexpr int kThreads = 16;
  std::atomic<int> ready{0};
  std::vector<std::vector<uint8_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads)
        std::this_thread::yield();
      got[t] = (branding.*digests[t % 4])();
    });
  for (std::thread& t : threads)
    t.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(got[t], expected[t % 4]) << t;
}

} // namespace
