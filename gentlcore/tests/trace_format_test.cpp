// The value texts of the call-trace lines.
#include <gentlcore/service/error_codes.h>
#include <gentlcore/service/trace_format.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace GenTLCore;
using namespace GenTL;

TEST(TraceFormat, CodeNamesAndScalars)
{
  // The table probes the edges of the named codes: -1023 has a name, -1024 has none, and neither
  // has a positive value.
  const std::pair<GC_ERROR, const char*> names[] = {
      {0, "GC_ERR_SUCCESS"},  {-1006, "GC_ERR_INVALID_HANDLE"}, {-1022, "GC_ERR_BUSY"}, {-1023, "GC_ERR_AMBIGUOUS"},
      {-1024, "Unknown"},     {-1000, "Unknown"},               {5, "Unknown"},         {-10000, "Unknown"}};
  for (const auto& n : names)
    EXPECT_STREQ(ErrorCodeName(n.first), n.second) << n.first;
  // The expected text is 2^64 - 1, so this check needs a 64-bit size_t.
  const size_t big = ~size_t{0};
  EXPECT_EQ(TraceFormatUInt64Arg(&big), "18446744073709551615");
  EXPECT_EQ(TraceFormatUInt64Arg(nullptr), "{ null }");
  // The consumer's flag is a byte; any value other than 0 reads as true.
  for (const unsigned char byte : {0, 1, 2, 0x80, 0xFF}) {
    // Passing the byte by address keeps values such as 2 or 0x80 as they are; a conversion to bool
    // would turn them into 1 first.
    const auto* flag = reinterpret_cast<const bool8_t*>(&byte);
    EXPECT_EQ(TraceFormatBool8Arg(flag), byte ? "true" : "false") << int(byte);
  }
  // The argument is present and holds a null pointer, which prints as "0" and not as "{ null }".
  const void* null = nullptr;
  EXPECT_EQ(TraceFormatPtrArg(&null), "0");
  EXPECT_EQ(TraceFormatNamed(1000, TraceNameList::StreamInfo), "1000 [Unknown]");
  EXPECT_EQ(TraceFormatNamed(15, TraceNameList::StreamInfo), "15 [STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR]");
  EXPECT_EQ(TraceFormatNamed(31, TraceNameList::BufferInfo), "31 [BUFFER_INFO_IS_COMPOSITE]");
}

TEST(TraceFormat, TextsDumpsAndInfoValues)
{
  const INFO_DATATYPE str = INFO_DATATYPE_STRING, buf = INFO_DATATYPE_BUFFER;
  // Longer than the limit: 128 characters are kept and "..." marks the cut.
  const std::string t200(200, 'a');
  size_t n = 200;
  EXPECT_EQ(TraceFormatBytes(t200.c_str(), &str, &n), std::string(128, 'a') + "...");
  // The rest of the array is zero, so the text ends after five characters although the size says
  // 64.
  const char five[64] = "hello";
  n = 64;
  EXPECT_EQ(TraceFormatBytes(five, &str, &n), "hello");
  // Without the size or the datatype the data cannot be interpreted, and each has its own text.
  EXPECT_EQ(TraceFormatBytes(five, &str, nullptr), "{ unknown buffer size }");
  EXPECT_EQ(TraceFormatBytes(five, nullptr, &n), "{ unknown command datatype }");
  const uint8_t bytes[12] = {1, 2, 0xFF, 4, 5, 6, 7, 8, 9};
  n = 3;
  EXPECT_EQ(TraceFormatBytes(bytes, &buf, &n), "{ 01 02 ff }");
  n = 8;
  EXPECT_EQ(TraceFormatBytes(bytes, &buf, &n), "{ 01 02 ff 04 05 06 07 08 }");
  // Eight bytes are the most a dump shows; the ninth only adds the dots.
  n = 9;
  EXPECT_EQ(TraceFormatBytes(bytes, &buf, &n), "{ 01 02 ff 04 05 06 07 08 ... }");
  n = 0;
  EXPECT_EQ(TraceFormatBytes(bytes, &buf, &n), "{ }");

  EXPECT_EQ(TraceFormatInfoValue(nullptr, nullptr, nullptr), "*piType={ null }, *pBuffer={ null }, *piSize={ null }");
  const uint32_t three = 3;
  const INFO_DATATYPE u32 = INFO_DATATYPE_UINT32, list = INFO_DATATYPE_STRINGLIST;
  n = 4;
  EXPECT_EQ(TraceFormatInfoValue(&u32, &three, &n), "*piType=6 [INFO_DATATYPE_UINT32], *pBuffer=3, *piSize=4");
  // A type without a name here falls back to the byte dump, limited by the size of 4.
  EXPECT_EQ(TraceFormatInfoValue(&list, bytes, &n), "*piType=2 [Unknown], *pBuffer={ 01 02 ff 04 }, *piSize=4");
  const double d = 0.1;
  const INFO_DATATYPE f64 = INFO_DATATYPE_FLOAT64;
  n = 8;
  EXPECT_EQ(TraceFormatBytes(&d, &f64, &n), "0.1");

  // The same four bytes read as unsigned give 2^32 - 1 and as signed give -1.
  const uint8_t ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  n = 4;
  EXPECT_EQ(TraceFormatPortData(ff, &n), "{ ff ff ff ff } [4294967295U, -1S]");
  const uint8_t sixteen[2] = {0x10, 0};
  // Low byte first: 10 00 is 0x0010, which is 16.
  n = 2;
  EXPECT_EQ(TraceFormatPortData(sixteen, &n), "{ 10 00 } [16U, 16S]");
  // Three bytes match no integer width, so only the dump is printed.
  n = 3;
  EXPECT_EQ(TraceFormatPortData(ff, &n), "{ ff ff ff }");
}

TEST(TraceFormat, NumbersNeverReadPastTheSize)
{
  // Every type with every size below its width, in memory of exactly that size.
  for (INFO_DATATYPE type = 0; type <= 16; ++type) {
    // Goes one past the 8 bytes of the widest numbers, so short, exact and longer sizes all occur.
    for (size_t size = 0; size <= 9; ++size) {
      // A heap block without slack lets a memory checker such as AddressSanitizer catch a read
      // past the end. Size 0 still gets one byte.
      std::unique_ptr<uint8_t[]> data(new uint8_t[size ? size : 1]());
      const std::string text = TraceFormatBytes(data.get(), &type, &size);
      // The data is all zeros, which as a string is rightly an empty text.
      if (type != INFO_DATATYPE_STRING) {
        EXPECT_FALSE(text.empty()) << type << " " << size;
      }
      (void)TraceFormatInfoValue(&type, data.get(), &size);
      (void)TraceFormatPortData(data.get(), &size);
    }
  }
}
