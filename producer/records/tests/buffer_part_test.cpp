// Pair images from buffers grabbed from the simulated camera producer.
#include <support/simcam_stream_fixture.h>

#include <records/raw_image_pair.h>

#include <qzg/modules/buffer.h>

using namespace GenTLCore::qz_depth_engine;

namespace {

using BufferPart = qzgtest::StreamTest;

} // namespace

TEST_F(BufferPart, CombinedBufferGivesBothImages)
{
  openStream("value.Width = 8\nvalue.Height = 5\n");
  stream->startStreaming();
  const qzg::Buffer* buffer = stream->grab(2000);
  ASSERT_NE(buffer, nullptr);
  const RawBufferPart part = imagePart(*buffer);
  EXPECT_EQ(part.width, 8u);
  EXPECT_EQ(part.height, 5u);
  EXPECT_EQ(part.pixelFormat, qzg::Mono8);
  EXPECT_GE(part.size, 40u);

  RawImagePair pair(std::make_shared<ImagePool<unsigned char>>());
  ASSERT_TRUE(pair.setLeftFromBuffer(*buffer, true, false, 1));
  ASSERT_TRUE(pair.setRightFromBuffer(*buffer, true, false, 1));
  ASSERT_EQ(pair.left->getHeight(), 2);
  ASSERT_EQ(pair.right->getHeight(), 2);
  // Pixel (x, y) of frame 1 is x + 2y + 1; the right image begins at row 2.
  EXPECT_EQ((*pair.left)[0][1][3], 3 + 2 + 1);
  EXPECT_EQ((*pair.right)[0][0][3], 3 + 4 + 1);
  stream->stopStreaming();

  // A buffer that is no longer bound reports nothing to convert.
  EXPECT_FALSE(pair.setLeftFromBuffer(*buffer, false, false, 1));
}

TEST_F(BufferPart, ColourBufferInColourOrGrey)
{
  openStream("value.Width = 4\nvalue.Height = 2\nvalue.PixelFormat = RGB8\n");
  stream->startStreaming();
  const qzg::Buffer* buffer = stream->grab(2000);
  ASSERT_NE(buffer, nullptr);
  RawImagePair pair(std::make_shared<ImagePool<unsigned char>>());
  ASSERT_TRUE(pair.setLeftFromBuffer(*buffer, false, false, 1));
  ASSERT_EQ(pair.left->getDepth(), 3);
  // RGB8 pixel (x, y) of frame 1 is (x + 1, y + 1, x + y).
  EXPECT_EQ((*pair.left)[0][1][2], 3);
  EXPECT_EQ((*pair.left)[1][1][2], 2);
  EXPECT_EQ((*pair.left)[2][1][2], 3);
  ASSERT_TRUE(pair.setRightFromBuffer(*buffer, false, true, 1));
  EXPECT_EQ(pair.right->getDepth(), 1);
  stream->stopStreaming();
}
