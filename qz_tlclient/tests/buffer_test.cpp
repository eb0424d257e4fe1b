// Buffer views of single, multi-part and chunk buffers, and images copied
// out of them.
#include <support/simcam_stream_fixture.h>

#include <qzg/image/image.h>
#include <qzg/image/pixel_formats.h>

namespace qzgtest {
namespace {

using Buffers = StreamTest;

TEST_F(Buffers, SingleImage)
{
  openStream("value.Width = 8\nvalue.Height = 4\nvalue.OffsetX = 2\n");
  stream->startStreaming();
  const qzg::Buffer* b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getNumberOfParts(), 1u);
  EXPECT_EQ(b->getWidth(0), 8u);
  EXPECT_EQ(b->getHeight(0), 4u);
  EXPECT_EQ(b->getXOffset(0), 2u);
  EXPECT_EQ(b->getPixelFormat(0), qzg::Mono8);
  EXPECT_EQ(b->getPayloadType(), static_cast<size_t>(GenTL::PAYLOAD_TYPE_IMAGE));
  EXPECT_TRUE(b->getImagePresent(0));
  EXPECT_FALSE(b->getIsIncomplete());
  EXPECT_FALSE(b->getContainsChunkdata());
  EXPECT_FALSE(b->isBigEndian());
  EXPECT_EQ(b->getSizeFilled(), 32u);
  EXPECT_EQ(b->getTLType(), "GEV");
  EXPECT_EQ(b->getDataType(0), 0u);
  // Pixel (x, y) of frame f is x + 2y + f.
  const uint8_t* pixels = static_cast<const uint8_t*>(b->getBase(0));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[3 * 8 + 5], 5 + 6 + 1);

  // A kept view shows the next buffer after the next grab.
  const qzg::Buffer* next = stream->grab(2000);
  ASSERT_EQ(next, b);
  EXPECT_EQ(b->getFrameID(), 2u);
  stream->stopStreaming();
  EXPECT_EQ(b->getHandle(), nullptr);
  EXPECT_EQ(b->getWidth(0), 0u);
  EXPECT_EQ(b->getNumberOfParts(), 1u);
}

TEST_F(Buffers, TimestampsInNanoseconds)
{
  struct Case
  {
    const char* lines;
    uint64_t ns;
  } cases[] = {
    {"timestampNs = 0\ntimestampFrequency = 125000000\ntimestampStart = 2500000123\n", 20000000984ull},
    // Unknown frequency: the raw value counts as nanoseconds.
    {"timestampNs = 0\ntimestampFrequency = 0\ntimestampStart = 2500000123\n", 2500000123ull},
    // The producer's own nanoseconds come first.
    {"timestampFrequency = 125000000\ntimestampStart = 250000000\n", 2000000000ull},
  };
  for (const Case& c : cases) {
    openStream(c.lines);
    stream->startStreaming();
    const qzg::Buffer* b = stream->grab(2000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTimestampNS(), c.ns) << c.lines;
    stream.reset();
    dev.reset();
    qzg::System::clearSystems();
  }
}

TEST_F(Buffers, MultiPart)
{
  openStream("payload = multipart\nparts = Mono8:1280x1920 Confidence8 Coord3D_C16\nvalue.Width = 64\n"
             "value.Height = 48\n");
  stream->startStreaming();
  const qzg::Buffer* b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getNumberOfParts(), 3u);
  EXPECT_EQ(b->getWidth(0), 1280u);
  EXPECT_EQ(b->getHeight(0), 1920u);
  EXPECT_EQ(b->getWidth(1), 64u);
  EXPECT_EQ(b->getDataType(1), static_cast<size_t>(GenTL::PART_DATATYPE_CONFIDENCE_MAP));
  EXPECT_EQ(b->getPixelFormat(2), qzg::Coord3D_C16);
  EXPECT_EQ(b->getSize(2), 64u * 48 * 2);
  EXPECT_EQ(b->getDataPurposeID(2), 2u);
  EXPECT_TRUE(b->getImagePresent(2));
  EXPECT_FALSE(b->getImagePresent(3));
  EXPECT_EQ(b->getYPadding(), 0u);
  EXPECT_EQ(static_cast<const uint8_t*>(b->getBase(1)) - static_cast<const uint8_t*>(b->getBase(0)),
            1280 * 1920);
}

TEST_F(Buffers, ChunkPayloads)
{
  // Chunk data alone has no parts.
  openStream("features = standard chunks\npayload = chunkonly\n");
  stream->startStreaming();
  const qzg::Buffer* b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getNumberOfParts(), 0u);
  EXPECT_FALSE(b->getImagePresent(0));
  EXPECT_THROW(qzg::Image(b, 0), qzg::GenTLException);
  stream.reset();
  dev.reset();
  qzg::System::clearSystems();

  // An image with chunks: without chunk values at hand the buffer's own answers count.
  openStream("features = standard chunks\npayload = chunk\nvalue.Width = 32\nvalue.Height = 2\n");
  stream->attachChunkNodeMap(true);
  stream->startStreaming();
  b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getNumberOfParts(), 1u);
  EXPECT_TRUE(b->getContainsChunkdata());
  EXPECT_TRUE(b->getImagePresent(0));
  EXPECT_EQ(b->getWidth(0), 32u);
  EXPECT_EQ(b->getPixelFormat(0), qzg::Mono8);
  EXPECT_GT(b->getDeliveredChunkPayloadSize(), 64u);
}

TEST_F(Buffers, IncompleteFrames)
{
  openStream("incompleteEvery = 2\nframeInterval = 1\n");
  stream->startStreaming();
  const qzg::Buffer* b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->getIsIncomplete());
  b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->getIsIncomplete());
}

TEST_F(Buffers, ImagesOutliveTheGrab)
{
  openStream("value.Width = 4\nvalue.Height = 2\ntimestampFrequency = 1000000000\ntimestampStart = 10\n"
             "timestampStep = 10\nframeInterval = 1\n");
  stream->startStreaming();
  qzg::ImageList list(2);
  std::shared_ptr<const qzg::Image> first;
  for (int i = 0; i < 3; ++i) {
    const qzg::Buffer* b = stream->grab(2000);
    ASSERT_NE(b, nullptr);
    if (i == 0)
      first = std::make_shared<const qzg::Image>(b, 0);
    list.add(b, 0);
  }
  ASSERT_EQ(first->getDataSize(), 8u);
  EXPECT_EQ(first->getPixels()[4 + 1], 1 + 2 + 1);
  EXPECT_EQ(first->getTimestampNS(), 10u);
  EXPECT_EQ(first->getFrameID(), 1u);

  // The list keeps the newest two.
  EXPECT_EQ(list.getOldestTime(), 20u);
  EXPECT_EQ(list.find(20)->getFrameID(), 2u);
  EXPECT_EQ(list.find(10), nullptr);
  EXPECT_EQ(list.find(26, 5)->getTimestampNS(), 30u);
  EXPECT_EQ(list.find(25, 5), nullptr); // 20 is as near as 30 and not nearer than 5
  EXPECT_EQ(list.find(24, 5)->getTimestampNS(), 20u);
  EXPECT_EQ(list.find(30, 0)->getTimestampNS(), 30u);
  list.removeOld(20);
  EXPECT_EQ(list.getOldestTime(), 30u);
  list.removeOld(30);
  EXPECT_EQ(list.getOldestTime(), 0u);

  // Block colours of the 4 by 2 Mono8 image of frame 1: rows 1 2 3 4 / 3 4 5 6.
  uint8_t rgb[3] = {0, 0, 0};
  qzg::getPixelColor(rgb, first, 2, 1, 0);
  EXPECT_EQ(rgb[0], (3 + 4 + 5 + 6) / 4);
  qzg::getPixelColor(rgb, first, 0, 0, 1);
  EXPECT_EQ(rgb[1], 3);
  // A block outside the image leaves the colour alone.
  rgb[0] = 99;
  qzg::getPixelColor(rgb, first, 2, 2, 0);
  EXPECT_EQ(rgb[0], 99);
  // A block reaching past the edge averages the pixels inside (column 3: 4 and 6).
  qzg::getPixelColor(rgb, first, 3, 1, 0);
  EXPECT_EQ(rgb[0], 5);
}

TEST_F(Buffers, ColourImages)
{
  openStream("value.Width = 4\nvalue.Height = 2\nvalue.PixelFormat = RGB8\n");
  stream->startStreaming();
  const qzg::Buffer* b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  auto image = std::make_shared<const qzg::Image>(b, 0);
  ASSERT_EQ(image->getDataSize(), 24u);
  // RGB8 pixel (x, y) of frame 1 is (x + 1, y + 1, x + y).
  uint8_t rgb[3];
  qzg::getPixelColor(rgb, image, 1, 3, 1);
  EXPECT_EQ(rgb[0], 4);
  EXPECT_EQ(rgb[1], 2);
  EXPECT_EQ(rgb[2], 4);
  std::vector<uint8_t> out(24), mono(8);
  ASSERT_TRUE(qzg::convertImage(out.data(), mono.data(), image->getPixels(), image->getPixelFormat(), 4, 2, 0));
  EXPECT_EQ(out[3 * 7], 4);
  EXPECT_EQ(mono[7], qzg::detail::luminance(4, 2, 4));
}

} // namespace
} // namespace qzgtest
