// The data stream's delivery of pipeline images into buffers, driven
// directly through its hooks and listener callbacks.
#include <data_stream_qzst.h>

#include <registers/chunk_data_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

// Drives a data stream without a camera: the test class makes the inherited hooks public, and the
// fixture builds the stream on an in-memory register map with empty camera and filter handles. A
// test sets registers, queues buffers, starts the stream, pushes image pairs through the listener
// callbacks and collects the filled buffers with WaitForFilledBuffer. Images are pushed from the
// test's own thread, so the results come in a fixed order. Two further tests call static functions
// of the stream class and need no running stream.
class TestStream : public GenTLDataStreamQZST
{
public:
  using GenTLDataStreamQZST::GenTLDataStreamQZST;
  using GenTLDataStreamQZST::CreateBufferObject;
  using GenTLDataStreamQZST::EngineQueueBuffer;
  using GenTLDataStreamQZST::GetEngineCounter;
  using GenTLDataStreamQZST::StartStreaming;
  using GenTLDataStreamQZST::StopStreaming;
  using GenTLDataStreamQZST::WaitForFilledBuffer;
  using GenTLDataStreamQZST::AbortWait;
};

// Each test gets its own register map and a stream that is built but not started; settings and
// buffers are up to the test.
class DataStreamTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The maximum size has to be in the registers before the stream is built, because the
    // constructor derives the payload size from it.
    registers->setUInt32(StereoRegister::WidthMaxReg, 8, true);
    registers->setUInt32(StereoRegister::HeightMaxReg, 6, true);
    stream.reset(new TestStream(StreamTagQZST::create("dev"), registers, HandlePtr<StereoCamera>(),
                                HandlePtr<StereoFilter>()));
  }

  // Creates a buffer but does not queue it. The returned pointer is not owning: the handle stored
  // in the vector keeps the buffer alive until the fixture goes.
  GenTLBufferQZST* buffer(bool auxiliary = false, size_t size = 4096)
  {
    HandlePtr<GenTLBuffer> b;
    stream->CreateBufferObject(b, nullptr, size, nullptr, auxiliary);
    buffers.push_back(b);
    return static_cast<GenTLBufferQZST*>(b.Get());
  }

  // The rectified pair shares its images with the raw pair, so no rectification takes place. With
  // the default size of 8 x 6 the principal point (4, 3) is the image centre. The pixels are not
  // set, as the tests look only at sizes, parts and metadata.
  std::shared_ptr<RectifiedImagePair> pair(uint64_t timestamp, long width = 8, long height = 6)
  {
    auto raw = std::make_shared<RawImagePair>(pool);
    raw->timestamp = timestamp;
    raw->left = std::make_shared<gimage::Image<unsigned char>>(width, height, 1);
    raw->right = std::make_shared<gimage::Image<unsigned char>>(width, height, 1);
    auto p = std::make_shared<RectifiedImagePair>(pool, raw);
    p->left = raw->left;
    p->right = raw->right;
    p->focalLength = 100.0f;
    p->principalPointU = 4.0f;
    p->principalPointV = 3.0f;
    return p;
  }

  // Blocks until a buffer is filled, so call it only when a delivery is certain; one call too many
  // would hang the test.
  GenTLBufferQZST* next()
  {
    GenTLBuffer* out = nullptr;
    EXPECT_EQ(stream->WaitForFilledBuffer(&out), EngineBufferFilled);
    return static_cast<GenTLBufferQZST*>(out);
  }

  // Members are destroyed in reverse order: the buffer handles first, then the stream, and the
  // register map it was built on last.
  HandlePtr<RegisterMapStereo> registers{new RegisterMapStereo()};
  std::shared_ptr<ImagePool<unsigned char>> pool = std::make_shared<ImagePool<unsigned char>>();
  std::unique_ptr<TestStream> stream;
  std::vector<HandlePtr<GenTLBuffer>> buffers;
};

TEST_F(DataStreamTest, PayloadSizeIsWrittenToTheDeviceRegister)
{
  // The maximum of 8 x 6 gives 48 pixels; at 7 bytes each plus the fixed 500 bytes this makes 836.
  EXPECT_EQ(registers->getUInt32(StereoRegister::PayloadSizeReg), 500u + 7u * 48u);
}

TEST_F(DataStreamTest, ImagesTooLargeForA32BitPayloadSizeAreRefused)
{
  // A grey pair of 17536 x 17536 pixels: 14 bytes a pixel do not fit in 32 bits.
  registers->setUInt32(StereoRegister::PayloadSizeReg, 0, true);
  // 17536 x 17536 x 14 is 4305158144, which is 10190848 more than 32 bits can count. A truncated
  // size would look like a plausible small payload.
  registers->setUInt32(StereoRegister::WidthMaxReg, 17536, true);
  // The maximum height covers both images of a pair stacked on each other, hence the factor 2. The
  // 14 bytes a pixel of one image are thus the 7 bytes a pixel of the test above.
  registers->setUInt32(StereoRegister::HeightMaxReg, 2 * 17536, true);
  EXPECT_THROW(TestStream(StreamTagQZST::create("dev"), registers, HandlePtr<StereoCamera>(), HandlePtr<StereoFilter>()),
               std::length_error);
  // The fixture's own stream had already written a size here, so the register was cleared first.
  // Still finding 0 shows that the failing constructor wrote nothing before it threw.
  EXPECT_EQ(registers->getUInt32(StereoRegister::PayloadSizeReg), 0u);
}

TEST_F(DataStreamTest, NewestConsumerBufferFirstAndAuxiliaryOnlyWhenNoneIsLeft)
{
  // With intensity alone enabled each pair fills exactly one buffer, so three pairs use up the
  // three buffers.
  registers->setUInt32(StereoRegister::ComponentEnableReg, ComponentIntensity, false);
  GenTLBufferQZST* aux = buffer(true);
  GenTLBufferQZST* a = buffer();
  GenTLBufferQZST* b = buffer();
  stream->EngineQueueBuffer(aux);
  stream->EngineQueueBuffer(a);
  stream->EngineQueueBuffer(b);
  ASSERT_EQ(stream->StartStreaming(), GenTL::GC_ERR_SUCCESS);
  // A second start is refused while the first one is in effect, and the running acquisition goes
  // on undisturbed.
  EXPECT_EQ(stream->StartStreaming(), GenTL::GC_ERR_RESOURCE_IN_USE);
  // Pair 1 goes into b, the buffer queued last, pair 2 into a, and pair 3 finds no consumer buffer
  // left and falls back to the auxiliary one.
  for (uint64_t t = 1; t <= 3; ++t)
    stream->onRectifiedImagePair(pair(t));
  EXPECT_EQ(next(), b);
  EXPECT_EQ(next(), a);
  GenTLBufferQZST* third = next();
  EXPECT_EQ(third, aux);
  EXPECT_EQ(third->getTimestamp(), 3u);
  // Counter 0 goes up for each pair the stream takes on. Counter 1 goes up when an image is lost,
  // so it stays 0 here.
  EXPECT_EQ(stream->GetEngineCounter(0), 3u);
  EXPECT_EQ(stream->GetEngineCounter(1), 0u);
}

TEST_F(DataStreamTest, AuxiliaryContentGoesIntoAConsumerBufferQueuedLater)
{
  registers->setUInt32(StereoRegister::ComponentEnableReg, ComponentIntensity, false);
  GenTLBufferQZST* aux = buffer(true);
  // Only the auxiliary buffer is available when the pair arrives, so the image has to be held
  // there.
  stream->EngineQueueBuffer(aux);
  ASSERT_EQ(stream->StartStreaming(), GenTL::GC_ERR_SUCCESS);
  stream->onRectifiedImagePair(pair(42));
  GenTLBufferQZST* consumer = buffer();
  // Queueing a consumer buffer is what moves the held image on: the consumer receives its own
  // buffer with the timestamp and part of pair 42, and not the auxiliary buffer.
  stream->EngineQueueBuffer(consumer);
  GenTLBufferQZST* delivered = next();
  ASSERT_EQ(delivered, consumer);
  EXPECT_EQ(delivered->getTimestamp(), 42u);
  EXPECT_EQ(delivered->getParts().size(), 1u);
  EXPECT_EQ(stream->GetEngineCounter(1), 0u);
}

TEST_F(DataStreamTest, BufferTakenForAnImageIsKeptWhenAddingThePartThrows)
{
  registers->setUInt32(StereoRegister::ComponentEnableReg, ComponentRawCombined, false);
  GenTLBufferQZST* consumer = buffer();
  // A single buffer is queued on purpose: if the failure below lost it, the second pair would have
  // nowhere to go.
  stream->EngineQueueBuffer(consumer);
  ASSERT_EQ(stream->StartStreaming(), GenTL::GC_ERR_SUCCESS);
  auto broken = pair(1);
  // The rectified pair refers to its raw pair as const, so the cast is needed to change an image
  // afterwards.
  auto raw = std::const_pointer_cast<RawImagePair>(broken->raw);
  // The right image is 4 pixels wide and the left one 8, so the two cannot be stacked into one
  // combined part. The stream finds this out only after it has taken a buffer.
  raw->right = std::make_shared<gimage::Image<unsigned char>>(4, 6, 1);
  EXPECT_THROW(stream->onRectifiedImagePair(broken), std::invalid_argument);
  // The broken pair counts as lost although its buffer is kept for the next one.
  EXPECT_EQ(stream->GetEngineCounter(1), 1u);
  stream->onRectifiedImagePair(pair(2));
  GenTLBufferQZST* delivered = next();
  ASSERT_EQ(delivered, consumer);
  // Timestamp 2 shows that the reused buffer carries nothing over from the failed pair.
  EXPECT_EQ(delivered->getTimestamp(), 2u);
}

TEST_F(DataStreamTest, SynchronizedIntensityAndDisparityTravelInOneBuffer)
{
  registers->setUInt32(StereoRegister::ComponentEnableReg, ComponentIntensity | ComponentDisparity, false);
  // In this mode the intensity is not delivered when the pair arrives but is held back for the
  // disparity that belongs to it.
  registers->setUInt32(StereoRegister::AcquisitionMultiPartModeReg, 1, false);
  // One buffer is enough only because both components share it.
  stream->EngineQueueBuffer(buffer());
  ASSERT_EQ(stream->StartStreaming(), GenTL::GC_ERR_SUCCESS);
  auto p = pair(5);
  stream->onRectifiedImagePair(p);
  // The disparity image is built from the same pair object, which ties it to the intensity pushed
  // before.
  auto image = std::make_shared<DisparityImage>(p, 8, 6);
  stream->onDisparityImage(image);
  GenTLBufferQZST* delivered = next();
  ASSERT_EQ(delivered->getParts().size(), 2u);
  EXPECT_EQ(delivered->getParts()[0].purposeId, PurposeIntensity);
  EXPECT_EQ(delivered->getParts()[1].purposeId, PurposeDisparity);
}

TEST_F(DataStreamTest, SingleComponentGivesEveryComponentOfAPairItsOwnBuffer)
{
  // The multi-part mode is left as the register map starts out, and each component then travels
  // alone. One pair therefore needs two buffers.
  registers->setUInt32(StereoRegister::ComponentEnableReg, ComponentIntensity | ComponentIntensityCombined, false);
  stream->EngineQueueBuffer(buffer());
  stream->EngineQueueBuffer(buffer());
  ASSERT_EQ(stream->StartStreaming(), GenTL::GC_ERR_SUCCESS);
  stream->onRectifiedImagePair(pair(9));
  GenTLBufferQZST* first = next();
  GenTLBufferQZST* second = next();
  ASSERT_EQ(first->getParts().size(), 1u);
  ASSERT_EQ(second->getParts().size(), 1u);
  EXPECT_EQ(first->getParts()[0].purposeId, PurposeIntensity);
  EXPECT_EQ(second->getParts()[0].purposeId, PurposeIntensityCombined);
  EXPECT_EQ(first->getTimestamp(), second->getTimestamp());
  uint64_t a = 0, b = 0;
  ASSERT_EQ(first->GetFrameID(a), GenTL::GC_ERR_SUCCESS);
  ASSERT_EQ(second->GetFrameID(b), GenTL::GC_ERR_SUCCESS);
  // Frame ids count delivered buffers and not pairs: both buffers have the timestamp of the pair,
  // but the second has the next id.
  EXPECT_EQ(b, a + 1);
}

// The frame information a consumer reads from the chunk data of a delivered
// buffer is what the cameras reported for its pair: exposure time in
// microseconds, gain, line status and sources, noise, test flag, brightness
// and Out1 reduction, with the buffer's frame id and timestamp.
TEST_F(DataStreamTest, ChunkFieldsCarryWhatTheCamerasReported)
{
  namespace Layout = ChunkLayout;
  registers->setUInt32(StereoRegister::ComponentEnableReg, ComponentIntensity, false);
  // Chunk data is switched on before the start, since the test reads all its values from the
  // chunks of the delivered buffers.
  registers->setBool(StereoRegister::ChunkModeActiveReg, true, false);
  // The two rows differ in every field, so a value left over from the first frame or a field read
  // at a wrong offset shows up in the second. The second row also covers zeros and the negative
  // brightness and reduction, which have to pass through unchanged.
  const struct
  {
    uint64_t timestamp;
    float exposure; // seconds
    float gain;
    uint32_t status, sources;
    float noise;
    bool test;
    float brightness, reduction;
    bool adapting;
  } reported[] = {{1000, 0.004f, 6.5f, 0x5, 0x0302, 1.25f, true, 0.75f, 0.5f, true},
                  {2000, 0.0005f, 0.0f, 0xA, 0x0203, 0.0f, false, -1.0f, -1.0f, false}};
  // The id is looked up in the layout table by the kind of chunk, so the test does not depend on
  // its number.
  uint64_t frameInfoId = 0;
  for (const Layout::Chunk& c : Layout::kChunks)
    if (c.kind == 1)
      frameInfoId = c.id;
  for (int i = 0; i < 2; ++i)
    stream->EngineQueueBuffer(buffer());
  ASSERT_EQ(stream->StartStreaming(), GenTL::GC_ERR_SUCCESS);
  for (const auto& r : reported) {
    SCOPED_TRACE(r.timestamp);
    auto p = pair(r.timestamp);
    // The values are written through the raw pair before the callback runs, because the stream
    // copies them into the buffer during delivery.
    auto raw = std::const_pointer_cast<RawImagePair>(p->raw);
    raw->exposureTime = r.exposure;
    raw->gain = r.gain;
    raw->lineStatusAll = r.status;
    raw->lineSource = r.sources;
    raw->noise = r.noise;
    raw->test = r.test;
    p->brightness = r.brightness;
    p->out1Reduction = r.reduction;
    p->autoExposureAdapting = r.adapting;
    stream->onRectifiedImagePair(p);
    GenTLBufferQZST* delivered = next();
    ASSERT_NE(delivered, nullptr);
    std::vector<SINGLE_CHUNK_DATA> chunks;
    ASSERT_EQ(delivered->ParseChunkData(chunks), GenTL::GC_ERR_SUCCESS);
    // Stays null if the buffer has no chunk with the id found above, which the assertion after the
    // loop reports before anything is read.
    const uint8_t* frame = nullptr;
    for (const SINGLE_CHUNK_DATA& c : chunks)
      if (c.ChunkID == frameInfoId)
        frame = static_cast<const uint8_t*>(delivered->GetFirstSegmentBase()) + c.ChunkOffset;
    ASSERT_NE(frame, nullptr);
    // The second argument only selects the type to read; its value is overwritten. Copying the
    // bytes avoids an access through a pointer that may not be aligned for that type.
    auto field = [&](const auto& at, auto value) {
      std::memcpy(&value, frame + at.offset, sizeof value);
      return value;
    };
    uint64_t frameId = 0;
    ASSERT_EQ(delivered->GetFrameID(frameId), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(field(Layout::ChunkFrameIDVal, uint64_t()), frameId);
    EXPECT_EQ(field(Layout::ChunkTimeStampVal, uint64_t()), r.timestamp);
    // Seconds become microseconds: 0.004 s is read as 4000 and 0.0005 s as 500.
    EXPECT_FLOAT_EQ(field(Layout::ChunkExposureTimeVal, float()), r.exposure * 1e6f);
    EXPECT_FLOAT_EQ(field(Layout::ChunkGainVal, float()), r.gain);
    EXPECT_EQ(field(Layout::ChunkLineStatusAllVal, uint32_t()), r.status);
    EXPECT_EQ(field(Layout::ChunkLineSourceVal, uint32_t()), r.sources);
    EXPECT_FLOAT_EQ(field(Layout::ChunkQzNoiseVal, float()), r.noise);
    // Flags are stored as 32 bit integers in the chunk, so true is compared as 1 and false as 0.
    EXPECT_EQ(field(Layout::ChunkQzTestVal, uint32_t()), r.test ? 1u : 0u);
    EXPECT_FLOAT_EQ(field(Layout::ChunkQzBrightnessVal, float()), r.brightness);
    EXPECT_FLOAT_EQ(field(Layout::ChunkQzOut1ReductionVal, float()), r.reduction);
    EXPECT_EQ(field(Layout::ChunkQzAutoExposureAdaptingVal, uint32_t()), r.adapting ? 1u : 0u);
    // The value is a mask of the components in this buffer, here the single enabled one.
    EXPECT_EQ(field(Layout::ChunkComponentsVal, uint32_t()), ComponentIntensity);
  }
}

// The image information of a combined part (the left image above the
// right one) describes one of its images: the principal point lies in the
// upper image.
TEST_F(DataStreamTest, ImageInformationOfACombinedPartDescribesOneImage)
{
  namespace Layout = ChunkLayout;
  registers->setUInt32(StereoRegister::ComponentEnableReg, ComponentIntensityCombined, false);
  registers->setBool(StereoRegister::ChunkModeActiveReg, true, false);
  stream->EngineQueueBuffer(buffer());
  ASSERT_EQ(stream->StartStreaming(), GenTL::GC_ERR_SUCCESS);
  stream->onRectifiedImagePair(pair(7)); // 8 x 6 images, principal point (4, 3)
  GenTLBufferQZST* delivered = next();
  ASSERT_NE(delivered, nullptr);
  std::vector<SINGLE_CHUNK_DATA> chunks;
  ASSERT_EQ(delivered->ParseChunkData(chunks), GenTL::GC_ERR_SUCCESS);
  const uint8_t* info = nullptr;
  // The chunk holds one entry for each component, all of the same length, so an entry is found by
  // multiples of this value.
  uint32_t entryBytes = 0;
  for (const Layout::Chunk& c : Layout::kChunks)
    if (c.kind == 3)
      for (const SINGLE_CHUNK_DATA& d : chunks)
        if (d.ChunkID == c.id) {
          info = static_cast<const uint8_t*>(delivered->GetFirstSegmentBase()) + d.ChunkOffset;
          entryBytes = c.entryBytes;
        }
  ASSERT_NE(info, nullptr);
  const uint8_t* combined = info + entryBytes; // the entry of IntensityCombined
  auto field = [&](const auto& at, auto value) {
    std::memcpy(&value, combined + at.offset, sizeof value);
    return value;
  };
  EXPECT_EQ(field(Layout::ChunkWidthVal, int32_t()), 8);
  // The part is two images of 6 rows high, so its height is 12 although the camera values refer to
  // one image.
  EXPECT_EQ(field(Layout::ChunkHeightVal, int32_t()), 12);
  EXPECT_FLOAT_EQ(field(Layout::ChunkScan3dFocalLengthVal, float()), 100.0f);
  EXPECT_FLOAT_EQ(field(Layout::ChunkScan3dPrincipalPointUVal, float()), 4.0f);
  // Row 3 is the middle of the upper image. Scaling by the 12 rows of the part instead of the 6
  // rows of one image would give 6.
  EXPECT_FLOAT_EQ(field(Layout::ChunkScan3dPrincipalPointVVal, float()), 3.0f);
}

TEST_F(DataStreamTest, StopWakesTheWaitingThreadThroughTheNullEntry)
{
  ASSERT_EQ(stream->StartStreaming(), GenTL::GC_ERR_SUCCESS);
  std::promise<std::pair<int32_t, GenTLBuffer*>> result;
  std::future<std::pair<int32_t, GenTLBuffer*>> done = result.get_future();
  std::thread waiter([&] {
    // Starts as a pointer that is not null, so a null result proves that the stream has written
    // it.
    GenTLBuffer* out = reinterpret_cast<GenTLBuffer*>(uintptr_t{1});
    const int32_t rc = stream->WaitForFilledBuffer(&out);
    result.set_value({rc, out});
  });
  // Nothing is delivered: the thread waits until the stop wakes it.
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  ASSERT_TRUE(stream->StopStreaming());
  // The stop alone ends the acquisition; this call then releases the thread that is still waiting
  // for a buffer.
  stream->AbortWait();
  // The time limit turns a missed wake-up into a test failure, where a plain join would block the
  // whole run.
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the stop did not wake the waiting thread";
    // It waits for ever: leave it and the stream behind.
    waiter.detach();
    stream.release();
    return;
  }
  waiter.join();
  const std::pair<int32_t, GenTLBuffer*> r = done.get();
  // The waiter gets a return code of its own for the stop, so it can tell the null buffer from a
  // delivery.
  EXPECT_EQ(r.first, EngineStopped);
  EXPECT_EQ(r.second, nullptr);
}

TEST_F(DataStreamTest, RegisterWritesAfterTheStreamWentReachNoStream)
{
  // The fixture's stream is listening to the same registers and has to go first, so that no living
  // stream takes part in the writes below.
  stream.reset();
  // A stream in memory that stays after its destruction, filled with a
  // pattern there: a callback left behind would write its fields into it.
  using Storage = std::aligned_storage_t<sizeof(TestStream), alignof(TestStream)>;
  // The storage is plain memory: releasing it frees the bytes without running the stream's
  // destructor a second time.
  std::unique_ptr<Storage> storage(new Storage);
  auto* gone = new (storage.get()) TestStream(StreamTagQZST::create("dev"), registers, HandlePtr<StereoCamera>(),
                                              HandlePtr<StereoFilter>());
  // Ends the object but keeps its memory allocated, so the bytes can still be inspected
  // afterwards.
  gone->~TestStream();
  unsigned char* bytes = reinterpret_cast<unsigned char*>(storage.get());
  std::memset(bytes, 0x5A, sizeof(Storage));
  // Each write would run a callback still registered for that register.
  registers->setUInt32(StereoRegister::ComponentEnableReg, ComponentIntensity, false);
  registers->setBool(StereoRegister::ChunkModeActiveReg, true, false);
  registers->setUInt32(StereoRegister::IntensityPixelFormatReg, PixelFormatRGB8, false);
  registers->setUInt32(StereoRegister::IntensityCombinedPixelFormatReg, PixelFormatRGB8, false);
  registers->setUInt32(StereoRegister::AcquisitionAlternateFilterReg, 1, false);
  registers->setUInt32(StereoRegister::AcquisitionMultiPartModeReg, 1, false);
  // A single byte other than 0x5A means that a write reached the place of the destroyed stream.
  EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(Storage), [](unsigned char b) { return b == 0x5A; }));
}

// The camera asks the stream before it rectifies a pair: the stream wants
// exactly the pairs it delivers on their own.
TEST_F(DataStreamTest, WantsExactlyThePairsItDeliversOnTheirOwn)
{
  struct Case
  {
    const char* name;
    // The first three values go into registers; the last two are what the camera reports in the
    // raw pair.
    uint32_t components, multiPartMode, filter, lineSource, lineStatus;
    bool acquiring, wanted;
  };
  const uint32_t intensityAndDisparity = ComponentIntensity | ComponentDisparity;
  // A pair is wanted if at least one enabled component can leave without waiting for a disparity.
  // Intensity with disparity is thus refused in multi-part mode 1 and wanted in mode 0. In the
  // last two rows filter 1 meets line source 3, and status 0 blocks the pair while status 1 lets
  // it through.
  const Case cases[] = {
      {"intensity", ComponentIntensity, 0, 0, 0, 0, true, true},
      {"raw combined", ComponentRawCombined, 0, 0, 0, 0, true, true},
      {"disparity only", ComponentDisparity, 0, 0, 0, 0, true, false},
      {"intensity with the disparity", intensityAndDisparity, 1, 0, 0, 0, true, false},
      {"intensity beside the disparity", intensityAndDisparity, 0, 0, 0, 0, true, true},
      {"not acquiring", ComponentIntensity, 0, 0, 0, 0, false, false},
      {"filtered out", ComponentIntensity, 0, 1, 3, 0, true, false},
      {"passes the filter", ComponentIntensity, 0, 1, 3, 1, true, true},
  };
  // The loop never takes a filled buffer out or queues it again, so enough for all cases are
  // queued beforehand.
  for (int i = 0; i < 16; ++i)
    stream->EngineQueueBuffer(buffer());
  uint64_t timestamp = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registers->setUInt32(StereoRegister::ComponentEnableReg, c.components, false);
    registers->setUInt32(StereoRegister::AcquisitionMultiPartModeReg, c.multiPartMode, false);
    registers->setUInt32(StereoRegister::AcquisitionAlternateFilterReg, c.filter, false);
    // Most cases find the stream already started. The refusal this gives is harmless, so the
    // result is not checked.
    if (c.acquiring)
      stream->StartStreaming();
    else
      stream->StopStreaming();
    auto p = pair(++timestamp);
    // A fresh raw pair carries the line state of the case and replaces the one made by the helper,
    // so the question and the delivery below see the same data.
    auto raw = std::make_shared<RawImagePair>(pool);
    raw->timestamp = timestamp;
    raw->left = p->left;
    raw->right = p->right;
    raw->lineSource = c.lineSource;
    raw->lineStatusAll = c.lineStatus;
    p->raw = raw;
    // The counter runs on over the cases, so only its increase says what this pair did.
    const uint64_t started = stream->GetEngineCounter(0);
    // The answer is checked first against the table and then against what the stream really does
    // with the pair; the two must not drift apart, or the camera would skip pairs that are needed.
    EXPECT_EQ(stream->wantsRectifiedPair(*raw), c.wanted);
    stream->onRectifiedImagePair(p);
    EXPECT_EQ(stream->GetEngineCounter(0) - started, c.wanted ? 1u : 0u);
  }
}

TEST(DataStreamFilter, AlternateFilterFollowsOut1Only)
{
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  RawImagePair raw(pool);
  struct Case
  {
    // Filter 0 passes everything. With 3 in the lowest byte of the source, filter 1 needs status
    // bit 0 set and filter 2 needs it clear. Source 0x0300 has 0 in that byte, so filter 1 passes
    // it even with status 0. The unknown filter value 7 passes nothing here.
    uint32_t filter, source, status;
    bool passes;
  };
  // Line source of Out1 in the lowest byte; 3 follows the alternating exposure.
  for (const Case& c : {Case{1, 0x0003, 0, false}, Case{1, 0x0003, 1, true}, Case{2, 0x0003, 1, false},
                        Case{1, 0x0303, 0, false}, Case{2, 0x0303, 0, true}, Case{1, 0x0300, 0, true},
                        Case{0, 0x0003, 0, true}, Case{7, 0x0003, 0, false}}) {
    raw.lineSource = c.source;
    raw.lineStatusAll = c.status;
    EXPECT_EQ(GenTLDataStreamQZST::passesAlternateFilter(c.filter, &raw), c.passes)
        << c.filter << " " << c.source << " " << c.status;
  }
}

TEST(DataStreamFrameInfo, PairWithoutRectifiedImagesKeepsFiniteCameraFactors)
{
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  auto raw = std::make_shared<RawImagePair>(pool);
  RectifiedImagePair pair(pool, raw);
  pair.focalLength = 100.0f;
  pair.principalPointU = 4.0f;
  pair.principalPointV = 3.0f;
  // An image made without a size has no width or height to divide by, so the factors must not
  // become infinite or NaN.
  pair.left = std::make_shared<gimage::Image<unsigned char>>();
  GenTLBufferQZST buffer(nullptr, 64, nullptr, false, nullptr);
  buffer.initBuffer();
  GenTLDataStreamQZST::setBufferFrameInfo(buffer, pair, 1, false, 0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(std::isfinite(buffer.getFocalLengthFactor()));
  EXPECT_TRUE(std::isfinite(buffer.getPrincipalPointUFactor()));
  EXPECT_TRUE(std::isfinite(buffer.getPrincipalPointVFactor()));
  pair.left = std::make_shared<gimage::Image<unsigned char>>(10, 5, 1);
  GenTLDataStreamQZST::setBufferFrameInfo(buffer, pair, 2, false, 0.0f, 0.0f, 0.0f);
  // The focal length is divided by the image width: 100 / 10 = 10.
  EXPECT_FLOAT_EQ(buffer.getFocalLengthFactor(), 10.0f);
  // The vertical principal point is divided by the height and not the width: 3 / 5 = 0.6, where
  // the width would give 0.3.
  EXPECT_FLOAT_EQ(buffer.getPrincipalPointVFactor(), 0.6f);
}

} // namespace
