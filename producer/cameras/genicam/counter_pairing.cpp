/*
 * Brings the buffers of two cameras to the same frame: the left stream is drained to its newest
 * image, the right one grabbed until its counter reaches the left one, and the counters compared.
 * The functions keep no state of their own; the right counter and the last counter live with the
 * caller and are updated through references.
 */
#include <cameras/genicam/counter_pairing.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/buffer.h>
#include <qzg/modules/stream.h>

#include <chrono>

namespace GenTLCore {
namespace qz_depth_engine {
namespace pairing {

double monotonicSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t chunkCounter(const qzg::NodeMapPtr& camera, const char* counter)
{
  // The value read next belongs to the selected counter, so the order matters.
  qzg::setEnum(camera, "ChunkCounterSelector", counter, true);
  return qzg::getInteger(camera, "ChunkCounterValue", nullptr, nullptr, true);
}

const qzg::Buffer* grabNewestLeft(qzg::Stream& left, int64_t timeoutMs, const char* tag, int32_t& skipped)
{
  const qzg::Buffer* buffer = left.grab(timeoutMs);
  skipped = left.getNumWaitingBuffers();
  if (skipped > 0) {
    QZ_TL_LOG(tag, LOG_LEVEL_DEBUG, "Skipping " << skipped << " images from left camera");
    // The number of grabs is fixed beforehand, so the loop ends even if images keep arriving.
    for (int32_t i = 0; i < skipped; ++i) {
      const qzg::Buffer* next = left.grab(0);
      if (next)
        buffer = next;
    }
  } else {
    skipped = 0;
  }
  // Only the buffer kept is checked; if it is incomplete, there is no return to an older one.
  if (buffer && buffer->getIsIncomplete()) {
    QZ_TL_LOG(tag, LOG_LEVEL_ERROR, "Skipping incomplete buffer from left camera");
    return nullptr;
  }
  return buffer;
}

const qzg::Buffer* catchUpRight(qzg::Stream& right, const qzg::NodeMapPtr& rightCamera, const qzg::Buffer* pending,
                                int32_t timeoutMs, int64_t d, int64_t& f, const char* tag)
{
  const double start = monotonicSeconds();
  // With d = 7 and f = 5, complete buffers with counters 6 and 7 end the loop after two grabs. A
  // timed-out grab leaves f alone, and the loop goes on.
  while (d > f) {
    pending = right.grab(timeoutMs);
    if (pending && pending->getIsIncomplete()) {
      QZ_TL_LOG(tag, LOG_LEVEL_ERROR, "Skipping incomplete buffer from right camera");
      pending = nullptr;
    } else if (pending) {
      f = chunkCounter(rightCamera, "Counter1");
    }
    // Checked after the grab, so a lagging camera gets at least one, and the total can exceed 1 s
    // by about one time-out.
    if (monotonicSeconds() - start > 1.0)
      break;
  }
  return pending;
}

bool bothGrabbed(const char* tag, const qzg::Buffer* left, const qzg::Buffer* right, bool quiet)
{
  if (left && right)
    return true;
  if (!quiet) {
    if (!left)
      QZ_TL_LOG(tag, LOG_LEVEL_ERROR, "Cannot grab buffer from left camera.");
    if (!right)
      QZ_TL_LOG(tag, LOG_LEVEL_ERROR, "Cannot grab buffer from right camera.");
  }
  return false;
}

bool countersAgree(const char* tag, int64_t d, int64_t f, int64_t& lastCounter)
{
  // The counters are compared as given, so the caller must have evened out any fixed shift between
  // them.
  if (d != f) {
    QZ_TL_LOG(tag, LOG_LEVEL_ERROR,
              "Left buffer has frame counter " << d << " and right buffer has frame counter " << f
                                               << ". Trying to restart streaming.");
    return false;
  }
  // Lost frames do not fail the pair: after counter 4, a frame with 7 on both sides is logged and
  // accepted.
  if (d != lastCounter + 1)
    QZ_TL_LOG(tag, LOG_LEVEL_DEBUG, "Last frame had counter " << lastCounter << " and this frame " << d);
  lastCounter = d;
  return true;
}

} // namespace pairing
} // namespace qz_depth_engine
} // namespace GenTLCore
