// Streams: starting with announced and queued buffers, grabbing and giving
// buffers back, stopping and cleaning up on every failure path.
#include <support/simcam_stream_fixture.h>
#include <support/thrown_message.h>

#include <GenICam/GCException.h>

namespace qzgtest {
namespace {

using Streams = StreamTest;

TEST_F(Streams, BufferCounts)
{
  struct Case
  {
    int announceMin;
    int minBuffers; // -100: the overload without a minimum
    // The larger of the producer's and the caller's minimum, so 8 and 10 give 10. The overload
    // without a minimum behaves as if 4 were asked for: 8 stays 8, 2 becomes 4. Zero or negative
    // values on both sides end at 1.
    uint64_t announced;
  } cases[] = {
    {8, 4, 8}, {8, 10, 10}, {8, -100, 8}, {2, -100, 4},
    // At least one buffer, whatever the caller and the producer say.
    {0, 0, 1}, {0, -3, 1},
  };
  for (const Case& c : cases) {
    openStream("bufAnnounceMin = " + std::to_string(c.announceMin) + "\n");
    if (c.minBuffers == -100)
      stream->startStreaming(-1);
    else
      stream->startStreaming(-1, c.minBuffers);
    EXPECT_EQ(stream->getNumAnnounced(), c.announced) << c.announceMin << " " << c.minBuffers;
    EXPECT_NE(stream->grab(2000), nullptr) << c.announceMin << " " << c.minBuffers;
    stream->stopStreaming();
    EXPECT_EQ(stream->getNumAnnounced(), 0u);
    // The stream and the device go before clearSystems(), so that no reference keeps the old
    // producer loaded and the next case starts with its own configuration.
    stream.reset();
    dev.reset();
    qzg::System::clearSystems();
  }
}

TEST_F(Streams, NumberOfImages)
{
  openStream("frameInterval = 1\n");
  stream->startStreaming(3, 4);
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(stream->grab(2000), nullptr) << i;
  // The run was limited to three images, so a fourth grab runs into its timeout and returns null
  // without throwing.
  EXPECT_EQ(stream->grab(100), nullptr);
  EXPECT_EQ(stream->getNumDelivered(), 3u);

  // Zero and negative counts both mean no limit. Five grabs with two buffers succeed only if
  // buffers already grabbed go back into the queue.
  for (int images : {0, -1}) {
    stream->startStreaming(images, 2);
    for (int i = 0; i < 5; ++i)
      ASSERT_NE(stream->grab(2000), nullptr) << images << " " << i;
  }
}

TEST_F(Streams, PayloadSizeFromStreamOrCamera)
{
  openStream("value.Width = 32\nvalue.Height = 8\n");
  stream->startStreaming();
  EXPECT_TRUE(stream->getDefinesPayloadsize());
  const qzg::Buffer* buffer = stream->grab(2000);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->getBufferSize(), 256u);
  stream.reset();
  dev.reset();
  qzg::System::clearSystems();

  // The camera's PayloadSize when the stream defines none.
  openStream("value.Width = 32\nvalue.Height = 8\ndefinesPayloadSize = 0\nvalue.PixelFormat = RGB8\n");
  stream->startStreaming();
  EXPECT_FALSE(stream->getDefinesPayloadsize());
  buffer = stream->grab(2000);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->getBufferSize(), 32u * 8 * 3);
}

TEST_F(Streams, GrabGivesThePreviousBufferBack)
{
  // The interval is so long that only one frame arrives during the test, which makes the queue
  // counts below exact.
  openStream("frameInterval = 1000000\n");
  stream->startStreaming(-1, 3);
  EXPECT_EQ(count(path, "DSQueueBuffer"), 3);
  EXPECT_EQ(remoteInteger("TLParamsLocked"), 1);
  const qzg::Buffer* first = stream->grab(2000);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(count(path, "DSQueueBuffer"), 3);
  EXPECT_EQ(first->getFrameID(), 1u);
  // The camera sends its next frame much later: nothing waits.
  EXPECT_EQ(stream->grab(0), nullptr);
  // The buffer goes back before the wait, even if no new frame comes. Its view then has a null
  // handle, so first must not be used for image data any more.
  EXPECT_EQ(count(path, "DSQueueBuffer"), 4);
  EXPECT_EQ(first->getHandle(), nullptr);
  EXPECT_EQ(stream->getNumWaitingBuffers(), 0);
  EXPECT_EQ(stream->grab(0), nullptr);
  // Nothing is held after the empty grab, so the next one must not queue the same buffer twice.
  EXPECT_EQ(count(path, "DSQueueBuffer"), 4);
}

// A camera whose start command comes after the stream has looked for its
// first frame still sends that frame at once, whatever its frame interval.
TEST_F(Streams, FirstFrameFollowsTheStartCommandAtOnce)
{
  openStream("frameInterval = 1000000\n");
  // The order of the start command and the stream's first look for a frame can differ from run to
  // run, so one pass would prove little.
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    stream->startStreaming(-1, 3);
    const qzg::Buffer* first = stream->grab(2000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getFrameID(), 1u);
    stream->stopStreaming();
  }
}

TEST_F(Streams, FramesWaitForTheGrab)
{
  openStream("frameInterval = 1\n");
  stream->startStreaming(-1, 4);
  for (int i = 0; i < 500 && stream->getNumWaitingBuffers() < 4; ++i)
    usleep(2000);
  EXPECT_EQ(stream->getNumWaitingBuffers(), 4);
  const qzg::Buffer* buffer = stream->grab(0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->getFrameID(), 1u);
}

TEST_F(Streams, RestartStopsFirst)
{
  openStream("");
  stream->startStreaming(-1, 2);
  stream->startStreaming(-1, 3);
  EXPECT_EQ(count(path, "DSStopAcquisition"), 1);
  EXPECT_EQ(count(path, "DSRevokeBuffer"), 2);
  EXPECT_EQ(count(path, "DSAllocAndAnnounceBuffer"), 5);
  EXPECT_EQ(stream->getNumAnnounced(), 3u);
  EXPECT_NE(stream->grab(2000), nullptr);
}

TEST_F(Streams, FailedAnnouncementIsUndone)
{
  // Two announcements pass and the third fails, so exactly two buffers have to be revoked and the
  // camera unlocked before the exception leaves startStreaming().
  openStream("", "fault = DSAllocAndAnnounceBuffer -1021 after=2 once\n");
  EXPECT_EQ(qztest::thrownMessage([&] { stream->startStreaming(-1, 4); }),
            "Stream::startStreaming(): simcam: injected failure of DSAllocAndAnnounceBuffer (-1021)");
  EXPECT_EQ(count(path, "DSRevokeBuffer"), 2);
  EXPECT_EQ(stream->getNumAnnounced(), 0u);
  EXPECT_EQ(remoteInteger("TLParamsLocked"), 0);
  EXPECT_EQ(qztest::thrownMessage([&] { stream->grab(0); }), "Streaming::grab(): Streaming not started");
  // The stream is open and starts again.
  stream->startStreaming(-1, 4);
  EXPECT_NE(stream->grab(2000), nullptr);
}

TEST_F(Streams, FailedPayloadSizeReadUnlocksTheCamera)
{
  // With no payload size from the stream, startStreaming() reads the camera's, and a read of zero
  // bytes makes that throw before any buffer is announced.
  openStream("definesPayloadSize = 0\nshortRead = PayloadSize 0\n");
  EXPECT_EQ(qztest::thrownMessage([&] { stream->startStreaming(); }), "CPort::Read(): Returned size is 0");
  EXPECT_EQ(remoteInteger("TLParamsLocked"), 0);
  GenApi::CIntegerPtr width = dev->getRemoteNodeMap()->_GetNode("Width");
  ASSERT_TRUE(width.IsValid());
  // The node map must see the unlocking too, or features such as Width would stay read-only for
  // the user.
  EXPECT_TRUE(GenApi::IsWritable(width));
  EXPECT_EQ(count(path, "DSAllocAndAnnounceBuffer"), 0);
  EXPECT_EQ(qztest::thrownMessage([&] { stream->grab(0); }), "Streaming::grab(): Streaming not started");
}

TEST_F(Streams, ClosingAStreamingStream)
{
  openStream("");
  stream->attachChunkNodeMap(true);
  stream->startStreaming();
  ASSERT_NE(stream->getNodeMap(), nullptr);
  // close() stops the acquisition and unlocks the camera by itself. It also drops the node map,
  // which is available again, on the new handle, after open().
  stream->close();
  EXPECT_EQ(stream->getHandle(), nullptr);
  EXPECT_EQ(count(path, "DSStopAcquisition"), 1);
  EXPECT_EQ(count(path, "DSClose"), 1);
  EXPECT_EQ(remoteInteger("TLParamsLocked"), 0);
  EXPECT_EQ(stream->getNodeMap(), nullptr);
  stream->open();
  EXPECT_NE(stream->getHandle(), nullptr);
  EXPECT_NE(stream->getNodeMap(), nullptr);
  EXPECT_EQ(qzg::getString(stream->getNodeMap(), "StreamID", true), stream->getID());
}

TEST_F(Streams, StopWithoutStreamingLeavesTheCameraAlone)
{
  openStream("");
  // No write at all may reach the camera, neither a stop command nor an unlocking, when nothing
  // was started.
  stream->stopStreaming();
  EXPECT_EQ(count(path, "GCWritePort"), 0);
  EXPECT_EQ(count(path, "DSStopAcquisition"), 0);
}

TEST_F(Streams, OpenNeedsAnOpenDevice)
{
  openStream("");
  stream->close();
  dev->close();
  EXPECT_EQ(qztest::thrownMessage([&] { stream->open(); }),
            "Stream::open(): Device must be opened before open before opening a stream");
  EXPECT_EQ(qztest::thrownMessage([&] { stream->startStreaming(); }), "Stream::startStreaming(): Stream is not open");
}

TEST_F(Streams, CameraWithoutAcquisitionStopIsStoppedAnyway)
{
  openStream(bareCamera("AcquisitionStop"));
  stream->startStreaming(-1, 2);
  ASSERT_NE(stream->grab(2000), nullptr);
  // The error reaches the caller, but only after the clean-up, as the counts below show.
  EXPECT_THROW(stream->stopStreaming(), GenICam::LogicalErrorException);
  // The data stream stopped and gave its buffers back all the same.
  EXPECT_EQ(count(path, "DSStopAcquisition"), 1);
  EXPECT_EQ(stream->getNumAnnounced(), 0u);
  EXPECT_EQ(qztest::thrownMessage([&] { stream->grab(0); }), "Streaming::grab(): Streaming not started");

  // Released while streaming: closed all the same.
  stream->startStreaming(-1, 2);
  // The same error arises during destruction, where it must be swallowed, as an exception leaving
  // a destructor ends the process.
  stream.reset();
  EXPECT_EQ(count(path, "DSClose"), 1);
}

TEST_F(Streams, CameraWithoutAcquisitionStartIsUndone)
{
  openStream(bareCamera("AcquisitionStart"));
  EXPECT_THROW(stream->startStreaming(-1, 2), GenICam::LogicalErrorException);
  // The data stream is started before the camera's start command, so a failing command has to stop
  // it again and revoke the buffers.
  EXPECT_EQ(count(path, "DSStartAcquisition"), 1);
  EXPECT_EQ(count(path, "DSStopAcquisition"), 1);
  EXPECT_EQ(stream->getNumAnnounced(), 0u);
  EXPECT_EQ(qztest::thrownMessage([&] { stream->grab(0); }), "Streaming::grab(): Streaming not started");
}

TEST_F(Streams, StreamInformation)
{
  openStream("bufAnnounceMin = 3\n");
  EXPECT_EQ(stream->getBufAnnounceMin(), 3u);
  EXPECT_EQ(stream->getTLType(), "GEV");
  EXPECT_FALSE(stream->getIsGrabbing());
  stream->startStreaming();
  EXPECT_TRUE(stream->getIsGrabbing());
  EXPECT_EQ(stream->getPayloadSize(), 640u * 480);
  // Closed while grabbing: afterwards the count is zero and text information reads empty, without
  // an exception.
  stream->close();
  EXPECT_EQ(stream->getNumAnnounced(), 0u);
  EXPECT_EQ(stream->getTLType(), "");
}

} // namespace
} // namespace qzgtest
