// The producer's buffer: part layout, pixel conversions, the answers to the
// consumer's queries and the copy of an auxiliary buffer.
#include <buffer_qzst.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

// Exercises GenTLBufferQZST in memory, with null pointers in place of the objects it is otherwise
// given; makeBuffer also calls initBuffer before a test uses the buffer. The tests add image and
// depth parts, which are laid out one after the other, and then compare the raw bytes, the part
// list and the query answers. The copy tests fill an auxiliary buffer and copy it into a plain
// one. Lack of room is reported by a false return and a too-small state that later queries answer
// with, while unusable arguments raise an exception.
std::unique_ptr<GenTLBufferQZST> makeBuffer(size_t size, bool auxiliary = false)
{
  auto buffer = std::make_unique<GenTLBufferQZST>(nullptr, size, nullptr, auxiliary, nullptr);
  buffer->initBuffer();
  return buffer;
}

// Pixels count up in row order from `base`, modulo 256, so the expected value of a byte follows
// from its index. With base 3, byte 99 of a 16 x 16 image holds 102.
gimage::Image<unsigned char> grey(long w, long h, unsigned char base)
{
  gimage::Image<unsigned char> image(w, h, 1);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      image[0][y][x] = static_cast<unsigned char>(base + y * w + x);
  return image;
}

// Each plane is constant: plane 0 holds the disparity, plane 1 the confidence and plane 2 the
// error, which is where the depth tests expect addDisparityPart to find them.
gimage::Image<float> depth(long w, long h, float d, float c, float e)
{
  gimage::Image<float> image(w, h, 3);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      image[0][y][x] = d;
      image[1][y][x] = c;
      image[2][y][x] = e;
    }
  return image;
}

TEST(BufferQZST, PayloadSizeHoldsEveryComponentAndTheChunkArea)
{
  // A grey pair needs 7 bytes a pixel and a colour pair 13, plus a fixed 500 bytes for the chunk
  // area.
  EXPECT_EQ(GenTLBufferQZST::computePayloadSize(640, 480, false), 500u + 7u * 640u * 480u);
  EXPECT_EQ(GenTLBufferQZST::computePayloadSize(640, 480, true), 500u + 13u * 640u * 480u);
  EXPECT_EQ(GenTLBufferQZST::computePayloadSize(3, 1, false), 500u + 24u); // 21 rounded up to 4
}

TEST(BufferQZST, PayloadSizeThatDoesNotFitIn32BitsIsRefused)
{
  struct Case
  {
    uint32_t width, height;
    bool colour;
    uint64_t payload; // 0: refused
  } cases[] = {
    {1, 613566684, false, 500 + 7ull * 613566684}, // the largest grey size that fits
    {1, 613566685, false, 0},                      // 2^32 exactly
    {1, 330382060, true, 500 + 13ull * 330382060}, // the largest colour size
    {1, 330382061, true, 0},
    {17536, 2 * 17536, false, 0},   // a grey pair of 307.5 Mpx
    {65536, 65536, false, 0},        // the pixel count alone wraps 32 bits
    {0xFFFFFFFFu, 0xFFFFFFFFu, true, 0},   // 13 bytes a pixel would wrap even 64 bits
    {0x80000000u, 2, false, 0},
  };
  // The rounding to 4 bytes decides both limits. For grey, 7 * 613566684 + 500 is 4294967288 and
  // fits; one row more gives 4294966795 bytes of image data, rounded up to 4294966796, and with
  // the 500 exactly 2^32. The first refused colour size reaches 2^32 in the same way.
  for (const Case& c : cases) {
    if (c.payload != 0) {
      EXPECT_EQ(GenTLBufferQZST::computePayloadSize(c.width, c.height, c.colour), c.payload) << c.height;
      continue;
    }
    // The exception is caught by hand because its text is checked as well as its type. A call that
    // returns normally runs into ADD_FAILURE.
    try {
      GenTLBufferQZST::computePayloadSize(c.width, c.height, c.colour);
      ADD_FAILURE() << c.width << " x " << c.height << " accepted";
    } catch (const std::length_error& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("Images of " + std::to_string(c.width) + " x " + std::to_string(c.height), 0), 0u)
        << text;
      EXPECT_NE(text.find("need a payload of more than the 4294967295 bytes that a buffer of this device can have"),
                std::string::npos)
        << text;
    }
  }
}

TEST(BufferQZST, CombinedIntensityStacksTheRightImageBelowTheLeft)
{
  auto buffer = makeBuffer(4096);
  const auto left = grey(8, 6, 0);
  const auto right = grey(8, 6, 100);
  // Two 8 x 6 images become one part of 8 x 12. The right image starts at byte 8 * 6 = 48, and its
  // base of 100 makes the seam visible: 47 is the last left pixel, 100 the first right one.
  ASSERT_TRUE(buffer->addImagePart(PurposeIntensityCombined, left, &right, true, 1));
  const BufferPart& part = buffer->getParts().at(0);
  EXPECT_EQ(part.width, 8u);
  EXPECT_EQ(part.height, 12u);
  EXPECT_EQ(part.size, 96u);
  EXPECT_EQ(part.pixelFormat, PixelFormatMono8);
  const uint8_t* data = buffer->GetBase();
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[47], 47);
  EXPECT_EQ(data[48], 100);
  EXPECT_EQ(buffer->getUsedSize(), 96u);

  // One row less is enough for a refusal. The buffer has plenty of room left, so the exception
  // comes from the comparison of the sizes and not from a lack of space.
  const auto other = grey(8, 5, 0);
  try {
    buffer->addImagePart(PurposeIntensityCombined, left, &other, true, 1);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& ex) {
    EXPECT_STREQ(ex.what(), "Combined images must have same size and depth: 8x6x1 != 8x5x1");
  }
}

TEST(BufferQZST, ColourImagesBecomeRgbOrGreyByTheIntegerWeights)
{
  gimage::Image<unsigned char> colour(2, 1, 3);
  const unsigned char px[2][3] = {{255, 255, 255}, {10, 200, 30}};
  for (int x = 0; x < 2; ++x)
    for (int p = 0; p < 3; ++p)
      colour[p][0][x] = px[x][p];
  auto mono = makeBuffer(64);
  ASSERT_TRUE(mono->addImagePart(PurposeIntensity, colour, nullptr, true, 1));
  EXPECT_EQ(mono->GetBase()[0], 255);
  // The weights add up to 32768, so the shift by 15 keeps white at 255, and 16384 is the half that
  // rounds to nearest. This pixel gives (4056860 + 16384) >> 15 = 124.
  EXPECT_EQ(mono->GetBase()[1], (10 * 9798 + 200 * 19234 + 30 * 3736 + 16384) >> 15);
  auto rgb = makeBuffer(64);
  ASSERT_TRUE(rgb->addImagePart(PurposeIntensity, colour, nullptr, false, 1));
  EXPECT_EQ(rgb->getParts().at(0).pixelFormat, PixelFormatRGB8);
  // The source image keeps one plane per colour, whereas RGB8 stores the three values of a pixel
  // side by side.
  const std::vector<uint8_t> bytes(rgb->GetBase(), rgb->GetBase() + 6);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 255, 255, 10, 200, 30}));
}

TEST(BufferQZST, DepthPartsInSixteenthsWithInvalidAsZero)
{
  // The inputs are disparity, confidence and error; the expected bytes are the low and high byte
  // of the 16-bit disparity, then one byte each for confidence and error. For the first case,
  // 10.25 * 16 = 164 = 0xA4, confidence 1.0 becomes 255 and 0.5 * 16 = 8.
  struct Case
  {
    float d, c, e;
    uint8_t d0, d1, conf, err;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& k : {Case{10.25f, 1.0f, 0.5f, 0xA4, 0x00, 255, 8}, Case{inf, 0.0f, 0.0f, 0, 0, 0, 0},
                        Case{nan, nan, nan, 0, 0, 0, 0}}) {
    // Parts accumulate, so each case needs a fresh buffer for its fixed offsets: four pixels take
    // 8 bytes of disparity, then 4 of confidence from byte 8 and 4 of error from byte 12.
    auto buffer = makeBuffer(64);
    const auto image = depth(2, 2, k.d, k.c, k.e);
    ASSERT_TRUE(buffer->addDisparityPart(PurposeDisparity, image, 1));
    ASSERT_TRUE(buffer->addDisparityPart(PurposeConfidence, image, 1));
    ASSERT_TRUE(buffer->addDisparityPart(PurposeError, image, 1));
    const uint8_t* data = buffer->GetBase();
    EXPECT_EQ(data[0], k.d0) << k.d;
    EXPECT_EQ(data[1], k.d1) << k.d;
    EXPECT_EQ(data[8], k.conf) << k.c;
    EXPECT_EQ(data[12], k.err) << k.e;
    EXPECT_EQ(buffer->getParts().at(1).offset, 8u);
    EXPECT_EQ(buffer->getParts().at(2).offset, 12u);
  }
  auto buffer = makeBuffer(64);
  // An intensity purpose selects no plane of a depth image; it is refused by an exception, not by
  // the false return that stands for a full buffer.
  EXPECT_THROW(buffer->addDisparityPart(PurposeIntensity, depth(2, 2, 1, 1, 1), 1), std::invalid_argument);
}

TEST(BufferQZST, SinglePartAnswersAndMultiPartPayload)
{
  auto buffer = makeBuffer(4096);
  size_t width = 0;
  // Without a part the width is not available. Once there are two parts, the same query answers
  // GC_ERR_NO_DATA instead, because no single width describes the buffer.
  EXPECT_EQ(buffer->GetWidth(width), GenTL::GC_ERR_NOT_AVAILABLE);
  ASSERT_TRUE(buffer->addImagePart(PurposeIntensity, grey(8, 6, 0), nullptr, true, 1));
  ASSERT_EQ(buffer->GetWidth(width), GenTL::GC_ERR_SUCCESS);
  EXPECT_EQ(width, 8u);
  int32_t type = -1;
  ASSERT_EQ(buffer->GetPayloadType(type), GenTL::GC_ERR_SUCCESS);
  EXPECT_EQ(type, GenTL::PAYLOAD_TYPE_IMAGE);
  ASSERT_TRUE(buffer->addDisparityPart(PurposeDisparity, depth(4, 3, 1, 1, 1), 2));
  EXPECT_EQ(buffer->GetWidth(width), GenTL::GC_ERR_NO_DATA);
  ASSERT_EQ(buffer->GetPayloadType(type), GenTL::GC_ERR_SUCCESS);
  EXPECT_EQ(type, GenTL::PAYLOAD_TYPE_MULTI_PART);
  uint32_t count = 0;
  ASSERT_EQ(buffer->GetNumParts(count), GenTL::GC_ERR_SUCCESS);
  EXPECT_EQ(count, 2u);
  void* base = nullptr;
  ASSERT_EQ(buffer->GetPartBase(1, base), GenTL::GC_ERR_SUCCESS);
  // The first part fills 8 * 6 = 48 bytes, so the second begins right behind it.
  EXPECT_EQ(static_cast<uint8_t*>(base), buffer->GetBase() + 48);
  uint64_t purpose = 0;
  // Part indexes start at 0, so 2 is the first one past the end here.
  EXPECT_EQ(buffer->GetPartDataPurposeID(2, purpose), GenTL::GC_ERR_INVALID_PARAMETER);
}

TEST(BufferQZST, APartThatDoesNotFitMakesTheBufferTooSmallAndIncomplete)
{
  // The image needs 48 bytes, 8 more than the buffer has.
  auto buffer = makeBuffer(40);
  EXPECT_FALSE(buffer->addImagePart(PurposeIntensity, grey(8, 6, 0), nullptr, true, 1));
  buffer->updateLayout();
  uint32_t count = 0;
  // The failed part is remembered: even queries that need no image data, such as the timestamp,
  // now report the small buffer.
  EXPECT_EQ(buffer->GetNumParts(count), GenTL::GC_ERR_BUFFER_TOO_SMALL);
  uint64_t ts = 0;
  EXPECT_EQ(buffer->GetTimestampNs(ts), GenTL::GC_ERR_BUFFER_TOO_SMALL);
  const BufferDataInfo info = buffer->GetDataInfo();
  EXPECT_FALSE(info.complete);
  EXPECT_TRUE(info.data_larger_than_buffer);
}

TEST(BufferQZST, CopyOfAnAuxiliaryBufferIsCutToTheDestination)
{
  auto source = makeBuffer(4096, true);
  source->setTimestamp(1234);
  source->setFrameID(7);
  ASSERT_TRUE(source->addImagePart(PurposeIntensity, grey(16, 16, 3), nullptr, true, 1));
  source->updateLayout();
  auto small = makeBuffer(100);
  // The copy returns false but still fills the destination: the first 100 of the 256 image bytes
  // arrive, the last of them being 3 + 99 = 102.
  EXPECT_FALSE(GenTLBufferQZST::copyFrom(*small, *source));
  EXPECT_EQ(small->getUsedSize(), 100u);
  EXPECT_TRUE(small->isTooSmall());
  EXPECT_EQ(small->GetBase()[99], 3 + 99);
  auto large = makeBuffer(4096);
  EXPECT_TRUE(GenTLBufferQZST::copyFrom(*large, *source));
  uint64_t frame = 0;
  ASSERT_EQ(large->GetFrameID(frame), GenTL::GC_ERR_SUCCESS);
  // A copy that fits carries the frame ID, the part list and the filled size along with the
  // pixels.
  EXPECT_EQ(frame, 7u);
  EXPECT_EQ(large->getParts().size(), 1u);
  EXPECT_EQ(large->GetDataInfo().size_filled, 256u);
}

TEST(BufferQZST, ChunkDataFollowsTheRoundedImageDataAndTravelsWithACopy)
{
  auto source = makeBuffer(4096, true);
  ASSERT_TRUE(source->addImagePart(PurposeIntensity, grey(5, 3, 0), nullptr, true, 1));
  ASSERT_TRUE(source->writeChunkData());
  source->updateLayout();
  // The 5 x 3 image has 15 bytes, rounded up to 16 so that the chunk data starts on a multiple of
  // 4.
  EXPECT_EQ(source->getUsedSize(), 16u + 500u);
  size_t chunkPayload = 0;
  ASSERT_EQ(source->GetDeliveredChunkPayloadSize(chunkPayload), GenTL::GC_ERR_SUCCESS);
  // The delivered chunk payload counts the image data too, hence 516 and not 500.
  EXPECT_EQ(chunkPayload, 516u);
  std::vector<SINGLE_CHUNK_DATA> chunks;
  ASSERT_EQ(source->ParseChunkData(chunks), GenTL::GC_ERR_SUCCESS);
  // Only a lower bound, so further chunks do not break the test.
  EXPECT_GE(chunks.size(), 3u);

  auto consumer = makeBuffer(4096);
  ASSERT_TRUE(GenTLBufferQZST::copyFrom(*consumer, *source));
  bool contains = false;
  ASSERT_EQ(consumer->GetContainsChunkData(contains), GenTL::GC_ERR_SUCCESS);
  EXPECT_TRUE(contains);
  auto framework = makeBuffer(4096);
  // CopyDataFrom is a second way to copy a buffer and must carry the chunk data state just as
  // copyFrom does.
  framework->CopyDataFrom(*source);
  ASSERT_EQ(framework->GetContainsChunkData(contains), GenTL::GC_ERR_SUCCESS);
  EXPECT_TRUE(contains);

  auto tight = makeBuffer(100);
  // The image alone fits into 100 bytes; it is the 500-byte chunk area that does not, so the
  // too-small state must come from writeChunkData.
  ASSERT_TRUE(tight->addImagePart(PurposeIntensity, grey(5, 3, 0), nullptr, true, 1));
  EXPECT_FALSE(tight->writeChunkData());
  EXPECT_TRUE(tight->isTooSmall());
}

} // namespace
