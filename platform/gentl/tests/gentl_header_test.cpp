/*
 * Pins down what the GenTL header promises to separately built binaries: record sizes and member
 * offsets, constant values and function pointer types. The layout and value checks run as tests,
 * while the type checks are static assertions that stop the build. A second group compares the C++
 * view of the records with numbers returned by functions that a C compiler built.
 */
#include <GenTL/GenTL.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

extern "C" {
// C linkage gives these the unmangled names of the C definitions. The linker matches names alone,
// so a changed signature has to be changed on both sides by hand.
size_t qz_c_sizeof_buffer_info_stacked(void);
size_t qz_c_sizeof_part_info_stacked(void);
size_t qz_c_offsetof_buffer_info_result(void);
size_t qz_c_sizeof_bool8(void);
}

using namespace GenTL;

TEST(GenTLHeader, PackedRecordLayouts)
{
  // The numbers assume 8-byte pointers and sizes, so they hold for 64-bit targets.
  EXPECT_EQ(sizeof(EVENT_NEW_BUFFER_DATA), 16u);
  EXPECT_EQ(offsetof(EVENT_NEW_BUFFER_DATA, pUserPointer), 8u);
  EXPECT_EQ(sizeof(SINGLE_CHUNK_DATA), 24u);
  EXPECT_EQ(offsetof(SINGLE_CHUNK_DATA, ChunkOffset), 8u);
  EXPECT_EQ(offsetof(SINGLE_CHUNK_DATA, ChunkLength), 16u);
  // This size shows the packing: three 8-byte members and a 4-byte result make 28, where natural
  // alignment would pad the record to 32.
  EXPECT_EQ(sizeof(DS_BUFFER_INFO_STACKED), 28u);
  EXPECT_EQ(offsetof(DS_BUFFER_INFO_STACKED, pBuffer), 8u);
  EXPECT_EQ(offsetof(DS_BUFFER_INFO_STACKED, iSize), 16u);
  EXPECT_EQ(offsetof(DS_BUFFER_INFO_STACKED, iResult), 24u);
  EXPECT_EQ(sizeof(DS_BUFFER_PART_INFO_STACKED), 32u);
  EXPECT_EQ(offsetof(DS_BUFFER_PART_INFO_STACKED, iResult), 8u);
  EXPECT_EQ(offsetof(DS_BUFFER_PART_INFO_STACKED, pBuffer), 16u);
  EXPECT_EQ(offsetof(DS_BUFFER_PART_INFO_STACKED, iSize), 24u);
  EXPECT_EQ(sizeof(PORT_REGISTER_STACK_ENTRY), 24u);
  EXPECT_EQ(offsetof(PORT_REGISTER_STACK_ENTRY, pBuffer), 8u);
  EXPECT_EQ(offsetof(PORT_REGISTER_STACK_ENTRY, Size), 16u);
}

TEST(GenTLHeader, CSeesTheSameLayout)
{
  // The left value was computed by the C compiler and the right one by this C++ compiler, so a
  // packing directive that just one of them honours shows up here.
  EXPECT_EQ(qz_c_sizeof_buffer_info_stacked(), sizeof(DS_BUFFER_INFO_STACKED));
  EXPECT_EQ(qz_c_sizeof_part_info_stacked(), sizeof(DS_BUFFER_PART_INFO_STACKED));
  EXPECT_EQ(qz_c_offsetof_buffer_info_result(), offsetof(DS_BUFFER_INFO_STACKED, iResult));
  EXPECT_EQ(qz_c_sizeof_bool8(), sizeof(bool8_t));
}

TEST(GenTLHeader, SampleValues)
{
  struct Case
  {
    // A wide signed type lets negative error codes and constants of unrelated enums share one
    // table.
    long long actual;
    long long expected;
  };
  const Case cases[] = {
      {GC_ERR_SUCCESS, 0},
      {GC_ERR_ERROR, -1001},
      {GC_ERR_INVALID_HANDLE, -1006},
      {GC_ERR_BUFFER_TOO_SMALL, -1016},
      {GC_ERR_OUT_OF_MEMORY, -1021},
      {GC_ERR_BUSY, -1022},
      {GC_ERR_AMBIGUOUS, -1023},
      {GC_ERR_CUSTOM_ID, -10000},
      {INFO_DATATYPE_STRING, 1},
      {INFO_DATATYPE_BUFFER, 13},
      {INFO_DATATYPE_PTRDIFF, 14},
      {TL_INFO_GENTL_VER_MINOR, 10},
      {DEVICE_ACCESS_EXCLUSIVE, 4},
      {DEVICE_ACCESS_STATUS_OPEN_READONLY, 6},
      {DEVICE_INFO_TIMESTAMP_FREQUENCY, 9},
      {ACQ_QUEUE_ALL_DISCARD, 4},
      {STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR, 15},
      {BUFFER_INFO_IS_COMPOSITE, 31},
      {BUFFER_PART_INFO_DATA_PURPOSE_ID, 13},
      {PAYLOAD_TYPE_GENDC, 11},
      {PIXELFORMAT_NAMESPACE_PFNC_32BIT, 4},
      {PART_DATATYPE_JPEG2000, 11},
      {PORT_INFO_PORTNAME, 12},
      {URL_INFO_FILENAME, 10},
      {EVENT_MODULE, 5},
      {EVENT_INFO_DATA_SIZE_MAX, 4},
      {SEGMENT_INFO_DATA_SIZE, 4},
      {GC_GENTL_HEADER_VERSION, (1 << 24) + (6 << 16)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.actual, c.expected);
  // All 64 bits are set, which does not fit the signed table type, hence the separate check.
  EXPECT_EQ(GENTL_INFINITE, 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_STREQ(TLTypeGEVName, "GEV");
  EXPECT_STREQ(TLRemoteDeviceModuleName, "Device");
  static_assert(std::is_same<GC_ERROR, int32_t>::value, "GC_ERROR is a 32-bit integer");
  static_assert(std::is_same<bool8_t, bool>::value, "bool8_t is bool in C++");
}

// The pointer types are checked without taking any address (nothing is linked).
static_assert(std::is_same<decltype(&GCGetInfo), PGCGetInfo>::value, "PGCGetInfo");
static_assert(std::is_same<decltype(&GCInitLib), PGCInitLib>::value, "PGCInitLib");
static_assert(std::is_same<decltype(&DSGetBufferPartInfoStacked), PDSGetBufferPartInfoStacked>::value,
              "PDSGetBufferPartInfoStacked");
