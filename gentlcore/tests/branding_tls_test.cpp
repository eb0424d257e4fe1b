/*
 * Checks two kinds of state that outlive a single call: the branding registered with
 * BrandingControl and the last error that TLSControl keeps for each thread. The branding tests
 * count live CountedBranding objects, which shows whether a replaced branding was really released.
 * The error tests store a code or text, read the record back, and compare the names and the log
 * line derived from it. Since the state also outlives a test, the tests begin by setting the
 * counter or error they rely on, or use a new thread.
 */
#include <support/scoped_logger.h>

#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <thread>

using namespace GenTLCore;
using namespace GenTL;

namespace {

int g_brandingsAlive = 0;

struct CountedBranding : DefaultBranding
{
  explicit CountedBranding(std::string v) : vendor(std::move(v)) { ++g_brandingsAlive; }
  ~CountedBranding() override { --g_brandingsAlive; }
  std::string GetVendorName() const override { return vendor; }
  std::string vendor;
};

// The local context gives up its reference on return, which leaves the control as the owner;
// otherwise the live count could not drop when the next branding is registered. A null pointer
// takes the registered branding away.
void Register(GenTLBranding* b)
{
  StaticInitContext context;
  context.branding = HandlePtr<GenTLBranding>(b);
  BrandingControl::Instance()->Init(context);
}

} // namespace

// What the framework answers when no branding is registered, also after one
// was and has been taken away again.
TEST(Branding, WithoutARegisteredBrandingTheAnswersAreNeutral)
{
  g_brandingsAlive = 0;
  Register(new CountedBranding("first"));
  ASSERT_EQ(BrandingControl::GetBranding().GetVendorName(), "first");
  Register(nullptr);
  EXPECT_EQ(g_brandingsAlive, 0);
  // GetBranding returns a reference, so it must have an object to answer with even when nothing is
  // registered.
  const GenTLBranding& b = BrandingControl::GetBranding();
  EXPECT_EQ(b.GetVendorName(), "");
  EXPECT_EQ(b.GetTLType(), "");
  EXPECT_FALSE(b.SupportsMultiPart());
  EXPECT_FALSE(b.SupportsFlows());
  EXPECT_FALSE(b.IsLenientParameterCheck());
  EXPECT_FALSE(b.CloseLibOnUnload());
  EXPECT_FALSE(b.AllowsBufferChangesDuringAcquisition());
  EXPECT_EQ(b.GetDefaultUpdateTimeout(), 0u);
  EXPECT_EQ(b.GetDefaultAuxiliaryBufferCount(), 0u);
  EXPECT_EQ(b.GetProbeIdMarker(), 0);
  EXPECT_EQ(b.GetSystemXmlSha1(), std::vector<uint8_t>(20, 0));
  EXPECT_EQ(b.GetRemoteDeviceXmlSha1(), std::vector<uint8_t>(20, 0));
  EXPECT_TRUE(b.GetDeviceProbeKeys(true).empty());
  EXPECT_TRUE(b.GetDeviceProbeKeys(false).empty());
  EXPECT_TRUE(b.GetStreamProbeKeys().empty());
  EXPECT_TRUE(b.GetInterfaceProbeKeys().empty());
}

TEST(Branding, InitReplacesTheRegisteredBranding)
{
  g_brandingsAlive = 0;
  Register(new CountedBranding("first"));
  EXPECT_EQ(BrandingControl::GetBranding().GetVendorName(), "first");
  Register(new CountedBranding("second"));
  EXPECT_EQ(BrandingControl::GetBranding().GetVendorName(), "second");
  EXPECT_EQ(g_brandingsAlive, 1); // the first lost its last reference
  Register(new DefaultBranding);
  EXPECT_EQ(g_brandingsAlive, 0);
}

TEST(LastError, PerThreadRecords)
{
  LastErrorRecord r;
  // A new thread has set no error yet and so shows the initial record. The join comes before the
  // checks, so r is not read while the thread writes it.
  std::thread([&] { TLSControl::GetLastError(r); }).join();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "No Error");

  TLSControl::SetLastError(GC_ERR_IO, "main failure");
  LastErrorRecord other;
  std::thread([&] {
    TLSControl::SetLastError(GC_ERR_TIMEOUT, "other failure");
    TLSControl::GetLastError(other);
  }).join();
  EXPECT_EQ(other.code, GC_ERR_TIMEOUT);
  EXPECT_EQ(other.text, "other failure");
  // The main thread still finds its own error, although the other thread stored a later one.
  TLSControl::GetLastError(r);
  EXPECT_EQ(r.code, GC_ERR_IO);
  EXPECT_EQ(r.text, "main failure");

  // The reset brings back the initial text "No Error", which differs from the standard text "No
  // error" that SetLastErrorCode stores for code 0.
  TLSControl::ResetAll();
  TLSControl::GetLastError(r);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "No Error");
}

// SetLastErrorCode supplies the text itself. The log name and the trace name come from separate
// functions that know different codes: GC_ERR_AMBIGUOUS has a trace name but no log name, and
// -1000 has neither.
TEST(LastError, StandardTextsAndLogNames)
{
  struct Case
  {
    int32_t code;
    const char* text;
    const char* logName;
    const char* traceName;
  };
  const Case cases[] = {
      {0, "No error", "Unknown error code", "GC_ERR_SUCCESS"},
      {GC_ERR_ERROR, "Unspecified runtime error.", "GC_ERR_ERROR", "GC_ERR_ERROR"},
      {GC_ERR_INVALID_HANDLE, "Invalid handle or the handle does not support the operation", "GC_ERR_INVALID_HANDLE",
       "GC_ERR_INVALID_HANDLE"},
      {GC_ERR_BUSY,
       "The required operation cannot be executed because the responsible entity is busy executing other actions.",
       "GC_ERR_BUSY", "GC_ERR_BUSY"},
      {GC_ERR_AMBIGUOUS, "Unknown error code", "Unknown error code", "GC_ERR_AMBIGUOUS"},
      {-1000, "Unknown error code", "Unknown error code", "Unknown"},
  };
  for (const Case& c : cases) {
    TLSControl::SetLastErrorCode(c.code);
    LastErrorRecord r;
    TLSControl::GetLastError(r);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.text, c.text);
    EXPECT_STREQ(ErrorCodeLogName(c.code), c.logName);
    EXPECT_STREQ(ErrorCodeName(c.code), c.traceName);
  }
}

TEST(LastError, FailureLogLine)
{
  const std::string path = qztest::TempPath("tlerr.log");
  // The checks search the whole file, so a log left by an earlier run could satisfy them.
  std::remove(path.c_str());
  {
    // The inner block ends the logger before the file is read.
    qztest::ScopedLogger logger("2", path.c_str());
    TLSControl::SetLastError(GC_ERR_INVALID_HANDLE, "Requested handle not found in the pool");
    // Code 0 is a success: the record takes it, but no failure line may appear.
    TLSControl::SetLastError(0, "stored, not logged");
    TLSControl::SetLastErrorCode(GC_ERR_AMBIGUOUS);
  }
  const std::string text = qztest::ReadFile(path);
  EXPECT_NE(text.find("[ERROR]\t["), std::string::npos);
  EXPECT_NE(text.find("] [qz_depth_engine]: TLErr: GenTL interface call failure: GC_ERR_INVALID_HANDLE, Requested "
                      "handle not found in the pool\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("stored, not logged"), std::string::npos);
  EXPECT_NE(text.find("TLErr: GenTL interface call failure: Unknown error code, Unknown error code\n"),
            std::string::npos);
  std::remove(path.c_str());
}
