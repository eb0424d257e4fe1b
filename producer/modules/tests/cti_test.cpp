// libqz_depth_engine.cti end to end through its exported C functions alone,
// as a consumer of another vendor reaches it: discovery of the test camera,
// the opened device, its remote device port and the data stream.
#include "cti_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace qztest;

// The fixture's SetUp has already opened the device, so the test checks what it reports. WidthMax
// must be 64, the width of the images that MakeTestFolder wrote.
TEST_F(CtiTest, DeviceOfTheTestFolderOpensWithOneStreamAndNanosecondTimestamps)
{
  uint32_t streams = 0;
  ASSERT_EQ(p.DevGetNumDataStreams(dev, &streams), GC_ERR_SUCCESS);
  EXPECT_EQ(streams, 1u);
  uint64_t frequency = 0;
  size_t size = sizeof frequency;
  INFO_DATATYPE type = 0;
  ASSERT_EQ(p.DevGetInfo(dev, DEVICE_INFO_TIMESTAMP_FREQUENCY, &type, &frequency, &size), GC_ERR_SUCCESS);
  // 10^9 ticks per second make one timestamp tick a nanosecond.
  EXPECT_EQ(frequency, 1000000000ull);
  char text[256] = {};
  // The size argument goes in as the room and comes back as the length used, so it is set again
  // before each call.
  size = sizeof text;
  ASSERT_EQ(p.GCGetInfo(TL_INFO_VERSION, &type, text, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(text, "23.01.2");
  size = sizeof text;
  ASSERT_EQ(p.GCGetInfo(TL_INFO_DISPLAYNAME, &type, text, &size), GC_ERR_SUCCESS);
  // rfind with start position 0 can match at the very front only, which makes this a starts-with
  // test; what follows the prefix is left open.
  EXPECT_EQ(std::string(text).rfind("Depth Engine, ", 0), 0u) << text;
  EXPECT_EQ(ReadRegister(kWidthMax), uint32_t(kWidth));
}

TEST_F(CtiTest, RemotePortServesTheDocumentAndRefusesWhatLiesOutside)
{
  uint32_t urls = 0;
  ASSERT_EQ(p.GCGetNumPortURLs(port, &urls), GC_ERR_SUCCESS);
  EXPECT_EQ(urls, 1u);
  char name[128] = {};
  size_t size = sizeof name;
  INFO_DATATYPE type = 0;
  ASSERT_EQ(p.GCGetPortURLInfo(port, 0, URL_INFO_FILENAME, &type, name, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(name, "qz_depth_engine_v1.zip");
  bool8_t bigEndian = 0;
  size = sizeof bigEndian;
  ASSERT_EQ(p.GCGetPortInfo(port, PORT_INFO_BIG_ENDIAN, &type, &bigEndian, &size), GC_ERR_SUCCESS);
  // ReadRegister and WriteRegister of the fixture put the most significant byte first and depend
  // on this answer.
  EXPECT_TRUE(bigEndian);

  // A read of 2^32 bytes or more must not be cut to its low 32 bits.
  uint8_t bytes[8] = {};
  // Cut to 32 bits this size would be 4, a plausible register read that also fits into bytes. A
  // producer that truncates would therefore report success here instead of an invalid address.
  size = (size_t(1) << 32) + 4;
  EXPECT_EQ(p.GCReadPort(port, 0, bytes, &size), GC_ERR_INVALID_ADDRESS);
  EXPECT_EQ(bytes[0], 0);

  // PayloadSize is read-only.
  const uint32_t payload = ReadRegister(kPayloadSize);
  // Read before the refused write, so that the last check also catches a write that reports an
  // error and still changes the register.
  const uint8_t zero[4] = {};
  size = 4;
  EXPECT_EQ(p.GCWritePort(port, kPayloadSize, zero, &size), GC_ERR_INVALID_ADDRESS);
  EXPECT_EQ(ReadRegister(kPayloadSize), payload);
}

TEST_F(CtiTest, StreamPayloadSizeIsTheDevicePayloadSize)
{
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  // QueueBuffers allocates with the stream's value while a consumer may read the register, so a
  // difference would give buffers of the wrong size.
  EXPECT_EQ(StreamInfo(STREAM_INFO_PAYLOAD_SIZE), ReadRegister(kPayloadSize));
}

TEST_F(CtiTest, SynchronizedIntensityAndDisparityArriveAsMultiPartBuffers)
{
  // Bit 0x01 brings the intensity part and 0x04 the disparity part. Both registers are written
  // before StartStream, because that asks for the payload size and allocates the buffers from it.
  WriteRegister(kComponentEnable, 0x01 | 0x04);
  WriteRegister(kMultiPartMode, 1);
  ASSERT_NO_FATAL_FAILURE(StartStream(4));

  for (int frame = 0; frame < 3; ++frame) {
    BUFFER_HANDLE b = NextBuffer(event);
    ASSERT_NE(b, nullptr) << "no buffer " << frame;
    uint32_t parts = 0;
    ASSERT_EQ(p.DSGetNumBufferParts(ds, b, &parts), GC_ERR_SUCCESS);
    // The checks below rely on the part order: intensity is part 0 and disparity is part 1.
    ASSERT_EQ(parts, 2u);
    EXPECT_EQ(PartInfo<uint64_t>(b, 0, BUFFER_PART_INFO_DATA_PURPOSE_ID), 1u);
    EXPECT_EQ(PartInfo<uint64_t>(b, 0, BUFFER_PART_INFO_DATA_FORMAT), 0x01080001u);
    EXPECT_EQ(PartInfo<size_t>(b, 0, BUFFER_PART_INFO_WIDTH), size_t(kWidth));
    EXPECT_EQ(PartInfo<size_t>(b, 0, BUFFER_PART_INFO_HEIGHT), size_t(kHeight));
    EXPECT_EQ(PartInfo<uint64_t>(b, 1, BUFFER_PART_INFO_DATA_PURPOSE_ID), 8u);
    // The pixel format code carries the bits per pixel in its second highest byte: 0x08 for the
    // intensity image, 0x10 here. That agrees with the two bytes per value in the size check
    // below.
    EXPECT_EQ(PartInfo<uint64_t>(b, 1, BUFFER_PART_INFO_DATA_FORMAT), 0x011000B8u);
    // The disparity image may be smaller than the intensity image by a whole factor.
    const long dw = static_cast<long>(PartInfo<size_t>(b, 1, BUFFER_PART_INFO_WIDTH));
    const long dh = static_cast<long>(PartInfo<size_t>(b, 1, BUFFER_PART_INFO_HEIGHT));
    ASSERT_GT(dw, 0);
    // The division needs the check for dw > 0 above. A width of 32 gives scale 2 and 32 * 2 = 64
    // passes; a width of 30 also gives 2, but 30 * 2 = 60 fails. The height must shrink by the
    // same factor.
    const long scale = kWidth / dw;
    ASSERT_EQ(dw * scale, kWidth);
    ASSERT_EQ(dh * scale, kHeight);
    ASSERT_EQ(PartInfo<size_t>(b, 1, BUFFER_PART_INFO_DATA_SIZE), size_t(2 * dw * dh));
    const auto* disparity = static_cast<const uint8_t*>(PartInfo<void*>(b, 1, BUFFER_PART_INFO_BASE));
    ASSERT_NE(disparity, nullptr);
    // Inside the image (away from the left border that has no match) the
    // disparity is the shift, in sixteenths of a pixel of the disparity image.
    const int expected = 16 * kShift / static_cast<int>(scale);
    // The expected value is 64 at scale 1 and 32 at scale 2, since a shift of 4 full pixels is
    // only 2 pixels of an image half as wide.
    long valid = 0, right = 0, inner = 0;
    // A left pixel at x shows up in the right image at x - 4, so the first 4 columns have no
    // partner. Leaving out 16 full-size columns keeps a margin; at scale 1 this gives 48 * 48 =
    // 2304 inner pixels, at scale 2 it gives 24 * 24 = 576.
    for (long y = 0; y < dh; ++y)
      for (long x = 16 / scale; x < dw; ++x) {
        const size_t i = size_t(y * dw + x);
        // The low byte comes first, unlike in the registers: the bytes 0x40 0x00 are 64, four
        // pixels.
        const int value = disparity[2 * i] | (disparity[2 * i + 1] << 8);
        ++inner;
        // Zero marks a pixel without a measurement; it counts against the density check but not
        // against the accuracy check.
        if (value != 0) {
          ++valid;
          // Eight sixteenths allow half a pixel of the disparity image either way, so 56 to 72 at
          // scale 1.
          if (value >= expected - 8 && value <= expected + 8)
            ++right;
        }
      }
    // More than 70 percent of the inner pixels need a value, and more than 90 percent of those
    // must be right. At scale 1 the first limit is 2304 * 7 / 10 = 1612. With no valid pixel both
    // checks fail.
    EXPECT_GT(valid, inner * 7 / 10);
    EXPECT_GT(right, valid * 9 / 10);
    size_t payloadType = 0;
    ASSERT_EQ(BufferInfo(b, BUFFER_INFO_PAYLOADTYPE, payloadType), GC_ERR_SUCCESS);
    EXPECT_EQ(payloadType, size_t(PAYLOAD_TYPE_MULTI_PART));
    size_t width = 0;
    // With several parts there is no single image width, so the buffer-wide question has no answer
    // and the sizes come from the parts.
    EXPECT_EQ(BufferInfo(b, BUFFER_INFO_WIDTH, width), GC_ERR_NO_DATA);
    // Queued only after the last look at the data, because the producer may fill the buffer again
    // from here on.
    ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  }
  StopStream();
  EXPECT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
}

TEST_F(CtiTest, SingleComponentIntensityAnswersAsAnImageBuffer)
{
  // Multi-part mode keeps its initial value, so unlike in the test above the questions about the
  // whole buffer are answered.
  WriteRegister(kComponentEnable, 0x01);
  ASSERT_NO_FATAL_FAILURE(StartStream(2));
  BUFFER_HANDLE b = NextBuffer(event);
  ASSERT_NE(b, nullptr);
  // BufferInfo passes the size of the variable it is given, so each variable needs the width GenTL
  // defines for its command: size_t for sizes and the payload type, uint64_t for the pixel format.
  size_t width = 0, height = 0;
  uint64_t format = 0;
  size_t payloadType = 0;
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_WIDTH, width), GC_ERR_SUCCESS);
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_HEIGHT, height), GC_ERR_SUCCESS);
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_PIXELFORMAT, format), GC_ERR_SUCCESS);
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_PAYLOADTYPE, payloadType), GC_ERR_SUCCESS);
  EXPECT_EQ(width, size_t(kWidth));
  EXPECT_EQ(height, size_t(kHeight));
  EXPECT_EQ(format, 0x01080001u);
  EXPECT_EQ(payloadType, size_t(PAYLOAD_TYPE_IMAGE));
  size_t filled = 0;
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_SIZE_FILLED, filled), GC_ERR_SUCCESS);
  // One byte per pixel and nothing appended: 64 * 48 = 3072.
  EXPECT_EQ(filled, size_t(kWidth * kHeight));
  StopStream();
}

TEST_F(CtiTest, StopRightAfterStartNeitherHangsNorLosesABuffer)
{
  WriteRegister(kComponentEnable, 0x01);
  // The device runs during all rounds, so pairs can arrive at the very moment the stream starts or
  // stops.
  WriteRegister(kAcquisitionEnabled, 0xFFFFFFFFu);
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  constexpr size_t kBuffers = 3;
  ASSERT_NO_FATAL_FAILURE(QueueBuffers(kBuffers));
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // Rounds 3, 7, 11, 15 and 19 wait; the others stop at once.
    if (round % 4 == 3)
      std::this_thread::sleep_for(std::chrono::milliseconds(60)); // let a pair or two arrive
    ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // Nobody takes buffers here, so after a stop each one is either queued or awaiting delivery. A
    // sum below 3 means that the pipeline still holds one.
    EXPECT_EQ(StreamInfo(STREAM_INFO_NUM_QUEUED) + StreamInfo(STREAM_INFO_NUM_AWAIT_DELIVERY), kBuffers)
        << "round " << round;
    // Moves the filled buffers back to the input pool; without this the later rounds would run out
    // of buffers to fill.
    ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(StreamInfo(STREAM_INFO_NUM_QUEUED), kBuffers) << "round " << round;
  }
  WriteRegister(kAcquisitionEnabled, 0);
}

TEST_F(CtiTest, DeviceListIsRediscoveredOnlyHalfASecondAfterTheLastDiscovery)
{
  // A second set appears; a request right after the last discovery still
  // answers the cached list, a later one finds it.
  const std::filesystem::path second = std::filesystem::path(*folder) / "second";
  std::filesystem::create_directories(second);
  for (const char* file : {"left.pgm", "right.pgm", "left_param.txt"})
    std::filesystem::copy_file(std::filesystem::path(*folder) / "pair" / file, second / file,
                               std::filesystem::copy_options::overwrite_existing);
  // SetUp ran the last discovery moments ago, so this call falls within the half second.
  ASSERT_EQ(p.IFUpdateDeviceList(iface, nullptr, 1000), GC_ERR_SUCCESS);
  uint32_t count = 0;
  ASSERT_EQ(p.IFGetNumDevices(iface, &count), GC_ERR_SUCCESS);
  const uint32_t cached = count;
  // 600 ms leaves 100 ms beyond the half second.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  ASSERT_EQ(p.IFUpdateDeviceList(iface, nullptr, 1000), GC_ERR_SUCCESS);
  ASSERT_EQ(p.IFGetNumDevices(iface, &count), GC_ERR_SUCCESS);
  // The folder is shared by the whole suite and SetUp expects exactly one device, so the second
  // set goes before the results are checked.
  std::filesystem::remove_all(second);
  EXPECT_EQ(cached, 1u);
  EXPECT_EQ(count, 2u);
}

TEST_F(CtiTest, UnknownSystemInfoCommandIsNotImplemented)
{
  char value[64] = {};
  size_t size = sizeof value;
  INFO_DATATYPE type = 0;
  // 1000 is not one of the named commands. The refusal must also be recorded as the thread's last
  // error, with the same code and a text.
  EXPECT_EQ(p.TLGetInfo(tl, TL_INFO_CMD(1000), &type, value, &size), GC_ERR_NOT_IMPLEMENTED);
  GC_ERROR code = 0;
  char text[256] = {};
  size = sizeof text;
  ASSERT_EQ(p.GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(code, GC_ERR_NOT_IMPLEMENTED);
  EXPECT_NE(std::string(text).find("Unknown system info command requested"), std::string::npos) << text;
}

TEST_F(CtiTest, ClosedAndReopenedDeviceStartsWithFreshRegisters)
{
  const uint32_t initial = ReadRegister(kComponentEnable);
  // If the initial value were 0x1D, the test could not tell a reset register from one that
  // survived the reopening.
  ASSERT_NE(initial, 0x1Du);
  WriteRegister(kComponentEnable, 0x1D);
  char id[256] = {};
  size_t size = sizeof id;
  ASSERT_EQ(p.IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DevClose(dev), GC_ERR_SUCCESS);
  // TearDown closes a device that is not null, so the handle is cleared at once in case the
  // reopening fails.
  dev = nullptr;
  ASSERT_EQ(p.IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &dev), GC_ERR_SUCCESS);
  // The old port belonged to the closed device; the register helpers use this member, so it is
  // fetched again before the next read.
  ASSERT_EQ(p.DevGetPort(dev, &port), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadRegister(kComponentEnable), initial);
  ASSERT_NO_FATAL_FAILURE(OpenStream());
}

TEST_F(CtiTest, ChunkModeAddsFrameScan3dAndImageInformation)
{
  WriteRegister(kComponentEnable, 0x01);
  WriteRegister(kChunkModeActive, 0xFFFFFFFFu);
  ASSERT_NO_FATAL_FAILURE(StartStream(2));
  BUFFER_HANDLE b = NextBuffer(event);
  ASSERT_NE(b, nullptr);
  bool8_t contains = 0;
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_CONTAINS_CHUNKDATA, contains), GC_ERR_SUCCESS);
  EXPECT_TRUE(contains);
  size_t chunkPayload = 0;
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE, chunkPayload), GC_ERR_SUCCESS);
  // The image size is rounded up to a multiple of four, here 3075 / 4 * 4 = 3072, and 500 bytes
  // follow, 3572 in total. The three information chunks checked below take 60 + 44 + 364 = 468 of
  // the 500.
  EXPECT_EQ(chunkPayload, size_t((kWidth * kHeight + 3) / 4 * 4 + 500));
  SINGLE_CHUNK_DATA chunks[8] = {};
  // Goes in as the room in the array and comes back as the number of chunks; room for 8 lets a
  // surplus chunk show up.
  size_t count = 8;
  ASSERT_EQ(p.DSGetBufferChunkData(ds, b, chunks, &count), GC_ERR_SUCCESS);
  ASSERT_EQ(count, 4u);

  // The records name the image data and the three information chunks, each
  // inside the filled part of the buffer; the fields hold this frame's values.
  uint8_t* base = nullptr;
  size_t filled = 0;
  uint64_t frameId = 0, timestamp = 0;
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_BASE, base), GC_ERR_SUCCESS);
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_SIZE_FILLED, filled), GC_ERR_SUCCESS);
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_FRAMEID, frameId), GC_ERR_SUCCESS);
  ASSERT_EQ(BufferInfo(b, BUFFER_INFO_TIMESTAMP, timestamp), GC_ERR_SUCCESS);
  // Listed in any order: image data, frame, Scan3d and image information.
  const uint64_t ids[] = {250, 1, 2, 3};
  const size_t lengths[] = {kWidth * kHeight, 60, 44, 7 * 52};
  // A null pointer means not found yet, which is how the loop notices both a chunk listed twice
  // and a missing one.
  const uint8_t* chunk[4] = {};
  for (size_t k = 0; k < 4; ++k) {
    for (size_t i = 0; i < count; ++i) {
      if (chunks[i].ChunkID != ids[k])
        continue;
      EXPECT_EQ(chunk[k], nullptr) << "chunk " << ids[k] << " twice";
      EXPECT_EQ(chunks[i].ChunkLength, lengths[k]) << ids[k];
      // Asserted before the pointer is formed, since the fields are read through it further down.
      ASSERT_LE(chunks[i].ChunkOffset + chunks[i].ChunkLength, filled) << ids[k];
      chunk[k] = base + chunks[i].ChunkOffset;
    }
    ASSERT_NE(chunk[k], nullptr) << "no chunk " << ids[k];
  }
  EXPECT_EQ(chunk[0], base);
  // Copies the bytes because a field need not be aligned for its type. The last argument only
  // supplies the type, and the value is read in the byte order of the host.
  auto field = [](const uint8_t* at, size_t offset, auto value) {
    std::memcpy(&value, at + offset, sizeof value);
    return value;
  };
  // Frame id and timestamp must equal the buffer's own, which ties the chunk to this very frame.
  EXPECT_EQ(field(chunk[1], 0x00, uint64_t()), frameId);
  EXPECT_EQ(field(chunk[1], 0x08, uint64_t()), timestamp);
  EXPECT_EQ(field(chunk[1], 0x18, int32_t()), 1); // the intensity component
  EXPECT_EQ(field(chunk[2], 0x10, uint32_t()), 1u); // invalid data flag
  // Image information of the intensity component: width, height, offsets, pixel format, purpose.
  EXPECT_EQ(field(chunk[3], 0, int32_t()), kWidth);
  // The chunk holds 7 records of 52 bytes; these offsets all lie in the first one, that of the
  // intensity component.
  EXPECT_EQ(field(chunk[3], 4, int32_t()), kHeight);
  EXPECT_EQ(field(chunk[3], 8, int32_t()), 0);
  EXPECT_EQ(field(chunk[3], 12, int32_t()), 0);
  EXPECT_EQ(field(chunk[3], 16, uint32_t()), 0x01080001u); // Mono8
  EXPECT_EQ(field(chunk[3], 40, int32_t()), 1);
  StopStream();
}

TEST_F(CtiTest, BufferTooLargeForMemoryRecordsItsOwnError)
{
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  BUFFER_HANDLE b = nullptr;
  // A failure first, whose error the announcement must not leave behind.
  EXPECT_EQ(p.DSAllocAndAnnounceBuffer(ds, 0, nullptr, &b), GC_ERR_BUFFER_TOO_SMALL);
  // More than any container holds (half of it takes the same branch, but the
  // sanitizer builds end the process on such an allocation).
  EXPECT_EQ(p.DSAllocAndAnnounceBuffer(ds, SIZE_MAX, nullptr, &b), GC_ERR_OUT_OF_MEMORY);
  GC_ERROR code = 0;
  char text[256] = {};
  size_t size = sizeof text;
  ASSERT_EQ(p.GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(code, GC_ERR_OUT_OF_MEMORY);
  EXPECT_STREQ(text, "AnnounceBuffer: the buffer could not be created (out of memory)");
  // Neither failed call may leave a buffer behind in the stream's list.
  EXPECT_EQ(StreamInfo(STREAM_INFO_NUM_ANNOUNCED), 0u);
}

TEST_F(CtiTest, AcquisitionStopOfTheDeviceStopsTheImages)
{
  WriteRegister(kComponentEnable, 0x01);
  // Starts the stream only; the device's acquisition register is not written yet.
  ASSERT_NO_FATAL_FAILURE(StartStream(3, false));
  // The stream is open, but the cameras follow the device's acquisition commands.
  EXPECT_EQ(NextBuffer(event, 300), nullptr);
  WriteRegister(kAcquisitionEnabled, 0xFFFFFFFFu);
  BUFFER_HANDLE b = NextBuffer(event);
  ASSERT_NE(b, nullptr);
  // Given back so that the silence checked later cannot come from a lack of free buffers.
  ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  WriteRegister(kAcquisitionEnabled, 0);
  // Pairs still on their way may arrive; then nothing more.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  // A timeout of 0 only polls, so the loop empties what has been delivered and ends at the first
  // miss.
  while ((b = NextBuffer(event, 0)) != nullptr)
    ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  EXPECT_EQ(NextBuffer(event, 400), nullptr);
  // StopStream is not needed, as the device has already been stopped above.
  EXPECT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

TEST_F(CtiTest, DeviceWhoseDriverCannotBeBuiltFailsToOpenAndCanBeOpenedLater)
{
  char id[256] = {};
  size_t size = sizeof id;
  ASSERT_EQ(p.IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DevClose(dev), GC_ERR_SUCCESS);
  dev = nullptr;
  // The set was complete when it was discovered; its right image is gone now.
  const std::filesystem::path right = std::filesystem::path(*folder) / "pair" / "right.pgm";
  // Kept outside the set's folder, so that the set really lacks its right image.
  const std::filesystem::path kept = std::filesystem::path(*folder) / "right.pgm.kept";
  std::filesystem::rename(right, kept);
  EXPECT_EQ(p.IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &dev), GC_ERR_ERROR);
  // The consumer learns why: the family's reason follows the device's text.
  const std::string prefix = "Cannot open stereo camera: ";
  const std::string text = LastError();
  EXPECT_THAT(text, ::testing::StartsWith(prefix));
  // Longer than the prefix means that some reason follows; its wording is left open.
  EXPECT_GT(text.size(), prefix.size());
  // Put back before the second attempt, which uses the same id without a new discovery; the other
  // tests of the suite need the image as well.
  std::filesystem::rename(kept, right);
  ASSERT_EQ(p.IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &dev), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DevGetPort(dev, &port), GC_ERR_SUCCESS);
  ASSERT_NO_FATAL_FAILURE(OpenStream());
}

// A matcher that cannot be built leaves the device without a data stream;
// the reason follows the framework's text.
TEST_F(CtiTest, DeviceWithoutADataStreamTellsWhy)
{
  char id[256] = {};
  size_t size = sizeof id;
  ASSERT_EQ(p.IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DevClose(dev), GC_ERR_SUCCESS);
  dev = nullptr;
  // Not a number. The library is already loaded at this point, so the test relies on the variable
  // being read when the device is opened.
  setenv("QZ_SGM_MAXMEM", "abc", 1);
  EXPECT_EQ(p.IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &dev), GC_ERR_OUT_OF_MEMORY);
  // The environment belongs to the whole process, so the variable is removed before the device is
  // opened again below and before other tests run.
  unsetenv("QZ_SGM_MAXMEM");
  const std::string prefix = "DeviceOpen: no data stream could be created for the device: ";
  const std::string text = LastError();
  EXPECT_THAT(text, ::testing::StartsWith(prefix));
  EXPECT_GT(text.size(), prefix.size());
  // The failed attempt must not block the device: with the variable gone the same id opens, and
  // TearDown closes it.
  ASSERT_EQ(p.IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &dev), GC_ERR_SUCCESS);
}

} // namespace
