// Ports: argument checks, stacked access and the URL queries.
#include <gentlcore/modules/port.h>
#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace {

// Reads fill the buffer with the low byte of the address; address 0x66 fails.
class TestPort : public GenTLPort
{
public:
  std::string GetID() override { return "port"; }
  using GenTLPort::SetPortURLs;
  // Counts the calls that got as far as this hook, which separates a request refused by the public
  // methods from one that failed in here.
  int reads = 0;

protected:
  GC_ERROR Read(uint64_t a, void* b, size_t* s) override
  {
    // Counted before the address check, so the failing address 0x66 counts too.
    ++reads;
    if (a == 0x66)
      return RecordError(GC_ERR_IO, "bad address");
    // Fills all *s bytes before the size is reduced: a read of 4 at 0x11 sets four bytes and
    // reports 3.
    std::memset(b, static_cast<int>(a & 0xFF), *s);
    *s = *s > 1 ? *s - 1 : *s; // reports one byte less, to see the size come back
    return GC_ERR_SUCCESS;
  }
  GC_ERROR Write(uint64_t, const void*, size_t*) override { return GC_ERR_SUCCESS; }
  GC_ERROR GetPortInfo(PORT_INFO_CMD, INFO_DATATYPE*, void*, size_t*) override { return GC_ERR_SUCCESS; }
};

// Gives the most recently recorded error, so call it directly after the call under test.
LastErrorRecord Last()
{
  LastErrorRecord r;
  TLSControl::GetLastError(r);
  return r;
}

// The URL, scheme and file name are set after MakeModuleXmlUrl and replace what it chose. The
// digest goes in with whatever length the test gives.
PortURLEntry Entry(const std::string& url, int32_t scheme, std::vector<uint8_t> sha1)
{
  PortURLEntry e = MakeModuleXmlUrl("a.xml", "<x/>", sha1);
  e.url = url;
  e.scheme = scheme;
  e.fileName = "a.xml";
  return e;
}

} // namespace

TEST(GenTLPort, ArgumentChecks)
{
  TestPort port;
  uint8_t buffer[4];
  // A size of zero is refused with the same text as a bad pointer.
  size_t size = 0;
  EXPECT_EQ(port.ReadPort(0, buffer, &size), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(Last().text, "ReadPort: invalid buffer/size pointer");
  size = 4;
  EXPECT_EQ(port.WritePort(0, nullptr, &size), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(Last().text, "WritePort: invalid buffer/size pointer");
  EXPECT_EQ(port.ReadPort(0x66, buffer, &size), GC_ERR_IO);
  EXPECT_EQ(size, 0u); // a failed read reports nothing read
  // Only the read at 0x66 reached the hook; the one with size zero was refused earlier.
  EXPECT_EQ(port.reads, 1);
}

TEST(GenTLPort, StackedAccessStopsAtTheFirstFailure)
{
  TestPort port;
  uint8_t a[4] = {}, b[4] = {}, c[4] = {};
  PORT_REGISTER_STACK_ENTRY entries[3] = {{0x11, a, 4}, {0x66, b, 4}, {0x33, c, 4}};
  size_t n = 3;
  EXPECT_EQ(port.ReadPortStacked(entries, &n), GC_ERR_IO);
  // The count goes in as the number of entries and comes back as the number completed, here just
  // the one before 0x66.
  EXPECT_EQ(n, 1u);
  // The size reported by Read, 4 - 1 = 3, is stored back into the entry.
  EXPECT_EQ(entries[0].Size, 3u);
  EXPECT_EQ(a[0], 0x11);
  // The third entry was never served: its size is unchanged and its buffer holds no 0x33.
  EXPECT_EQ(entries[2].Size, 4u);
  EXPECT_EQ(c[0], 0);

  // An empty stack is a success that calls no hook, so reads stays at 2 from the stack above.
  n = 0;
  EXPECT_EQ(port.ReadPortStacked(entries, &n), GC_ERR_SUCCESS);
  EXPECT_EQ(port.reads, 2);

  // An entry without a buffer is refused before it is served.
  PORT_REGISTER_STACK_ENTRY holes[2] = {{0x11, a, 4}, {0x22, nullptr, 4}};
  n = 2;
  EXPECT_EQ(port.WritePortStacked(holes, &n), GC_ERR_INVALID_PARAMETER);
  // The entry before the hole was still written, and is counted.
  EXPECT_EQ(n, 1u);
  n = 2;
  EXPECT_EQ(port.ReadPortStacked(nullptr, &n), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(Last().text, "ReadPortStacked: invalid pointer to register entries or their size");
}

TEST(GenTLPort, UrlQueries)
{
  TestPort port;
  uint32_t count = 0;
  size_t size = 0;
  EXPECT_EQ(port.GetNumPortURLs(&count), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(Last().text, "GetNumPortURLs: this module does not implement a port");
  EXPECT_EQ(port.GetPortURL(nullptr, &size), GC_ERR_NO_DATA);
  EXPECT_EQ(Last().text, "GetPortURL: no URL's available for this port");

  const std::string url24 = "local:abc.xml;f0000;1234";
  // The sizes below rest on this length: 24 characters, 20 for "?SchemaVersion=1.1.0" and two
  // closing zeros make 46.
  ASSERT_EQ(url24.size(), 24u);
  port.SetPortURLs({Entry(url24, URL_SCHEME_LOCAL, std::vector<uint8_t>(20, 7)),
                    Entry("file:///x.xml", URL_SCHEME_FILE, std::vector<uint8_t>(19, 7))});
  EXPECT_EQ(port.GetNumPortURLs(&count), GC_ERR_SUCCESS);
  // The entry with the 19-byte digest still counts as a URL.
  EXPECT_EQ(count, 2u);

  port.SetPortURLs({Entry(url24, URL_SCHEME_LOCAL, {})});
  ASSERT_EQ(port.GetPortURL(nullptr, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(size, 46u);
  // Filled with 'x' so that the zeros at 44 and 45 must come from the call.
  std::vector<char> text(46, 'x');
  size = 45;
  EXPECT_EQ(port.GetPortURL(text.data(), &size), GC_ERR_BUFFER_TOO_SMALL);
  // One byte short is refused, and the size keeps the caller's 45 rather than the needed 46.
  EXPECT_EQ(size, 45u);
  size = 46;
  ASSERT_EQ(port.GetPortURL(text.data(), &size), GC_ERR_SUCCESS);
  EXPECT_EQ(std::string(text.data()), url24 + "?SchemaVersion=1.1.0");
  EXPECT_EQ(text[44], 0);
  EXPECT_EQ(text[45], 0);

  // Index 2 is invalid below because SetPortURLs replaces the list; appending would have left five
  // entries.
  port.SetPortURLs({Entry(url24, URL_SCHEME_LOCAL, std::vector<uint8_t>(20, 7)),
                    Entry("file:///x.xml", URL_SCHEME_FILE, std::vector<uint8_t>(19, 7))});
  struct Case
  {
    uint32_t index;
    int32_t cmd;
    GC_ERROR code;
  } const cases[] = {
      {2, URL_INFO_URL, GC_ERR_INVALID_INDEX},
      {0, 11, GC_ERR_NOT_IMPLEMENTED},
      {0, URL_INFO_FILE_SHA1_HASH, GC_ERR_SUCCESS},
      {1, URL_INFO_FILE_SHA1_HASH, GC_ERR_NOT_AVAILABLE}, // a digest of 19 bytes is no digest
      {1, URL_INFO_FILE_SIZE, GC_ERR_NOT_AVAILABLE},
      {1, URL_INFO_FILE_REGISTER_ADDRESS, GC_ERR_NOT_AVAILABLE},
      {1, URL_INFO_FILENAME, GC_ERR_SUCCESS},
      {0, URL_INFO_FILE_VER_SUBMINOR, GC_ERR_SUCCESS},
  };
  for (const Case& c : cases) {
    uint8_t out[64] = {};
    INFO_DATATYPE type = 0;
    // Set again for each case, since the query gets the size by pointer and may change it.
    size = sizeof out;
    EXPECT_EQ(port.GetPortURLInfo(c.index, c.cmd, &type, out, &size), c.code) << c.index << " " << c.cmd;
  }
}
