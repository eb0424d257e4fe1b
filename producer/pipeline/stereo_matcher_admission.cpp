// Which rectified pairs become match requests: trigger, exposure wait,
// projector on Out1, double shot and static-scene accumulation.
#include <pipeline/log_seconds.h>
#include <pipeline/stereo_matcher.h>

#include <gentlcore/os/log.h>

#include <cmath>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Turns rectified pairs, one at a time, into match requests. addImagePair runs admit under the
// mutex; admit drops pairs no depth is due for, checks the trigger and passes the rest to
// directPath or staticScenePath. These collect pairs in pending and the sums until handOver copies
// pending into the result and clears it. The request is queued and Out1 written once the mutex is
// released. averagedPair reads pending and the sums, so it has to run before handOver.
const char* const kLogTag = "SGM";
// Bits 2, 3 and 4 of componentMask: one of them is enough to make depth due.
constexpr uint32_t kDepthComponents = 0x1c;
constexpr uint64_t kStaticSceneWindow = 300000000ull; // ns
constexpr uint64_t kClockJump = 1000000000ull;

// Both images must have the same size, which staticScenePath ensures with sameSize and resetSum. A
// sum holds at most 256 images: 256 * 255 = 65280 still fits in 16 bits.
void addPixels(gimage::Image<unsigned short>& sum, const gimage::Image<unsigned char>& image)
{
  const long n = image.getWidth() * image.getHeight() * image.getDepth();
  if (n <= 0)
    return;
  unsigned short* s = sum[0][0];
  const unsigned char* p = image[0][0];
  for (long i = 0; i < n; ++i)
    s[i] = static_cast<unsigned short>(s[i] + p[i]);
}

bool sameSize(const gimage::Image<unsigned short>& a, const gimage::Image<unsigned char>& b)
{
  return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() && a.getDepth() == b.getDepth();
}

void resetSum(gimage::Image<unsigned short>& sum, const gimage::Image<unsigned char>& image)
{
  sum.setSize(image.getWidth(), image.getHeight(), image.getDepth());
  const long n = image.getWidth() * image.getHeight() * image.getDepth();
  if (n > 0)
    std::fill(sum[0][0], sum[0][0] + n, static_cast<unsigned short>(0));
}

// The division truncates: 10 + 11 over two images gives 21 / 2 = 10.
void average(gimage::Image<unsigned char>& target, const gimage::Image<unsigned short>& sum, int32_t count)
{
  target.setSize(sum.getWidth(), sum.getHeight(), sum.getDepth());
  const long n = sum.getWidth() * sum.getHeight() * sum.getDepth();
  if (n <= 0 || count <= 0)
    return;
  const unsigned short* s = sum[0][0];
  unsigned char* t = target[0][0];
  const unsigned c = static_cast<unsigned>(count);
  for (long i = 0; i < n; ++i)
    t[i] = static_cast<unsigned char>(s[i] / c);
}

} // namespace

PairAdmission StereoMatcher::addImagePair(const std::shared_ptr<const RectifiedImagePair>& pair)
{
  if (!pair || !pair->raw)
    return PairAdmission::NotMatched;
  Admitted result;
  {
    std::lock_guard<std::mutex> lock(mutex);
    admit(pair, result);
  }
  // Outside the mutex: a push that waits for the thread must not keep the
  // register callbacks waiting (the thread writes registers).
  if (result.request.pair)
    pushImagePair(result.request);
  applyOut1Write(result.out1);
  return result.use;
}

void StereoMatcher::admit(const std::shared_ptr<const RectifiedImagePair>& pair, Admitted& result)
{
  const RawImagePair& raw = *pair->raw;
  // Returning here leaves result.use at NotMatched, so the camera counts the pair as a frame of
  // its own.
  if (raw.waitImage || !pair->left || pair->left->getWidth() == 0 || (componentMask & kDepthComponents) == 0)
    return;
  // Pairs of an acquisition that is over are not matched, and a double shot
  // or an accumulation never joins pairs of two acquisitions.
  if (!acquisitions->isCurrent(raw.acquisition))
    return;
  if (raw.acquisition != pendingAcquisition) {
    clearAccumulation();
    pendingAcquisition = raw.acquisition;
  }

  const bool continuous = acquisitionMode == 1;
  if (!continuous) {
    // A trigger whose acquisition is over takes no pair of the next one.
    if (triggerTime == 0 || (triggerAcquisition != 0 && triggerAcquisition != acquisitions->current()))
      return;
    // A match is awaited: pairs passed over are not frames of their own.
    result.use = PairAdmission::Held;
    if (triggerPtp) {
      const uint64_t ts = raw.timestamp;
      // The jump is added to ts rather than subtracted from triggerTime, as the unsigned
      // difference could wrap. With a trigger at 10 s, a pair of 9.5 s is passed over as taken
      // before it, while one of 8 s moves the trigger back to 8 s and goes on.
      if (ts + kClockJump < triggerTime) {
        QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN,
                  "Images are much older than trigger time (possible backjump of system clock)");
        triggerTime = ts;
      } else if (ts < triggerTime) {
        return;
      }
    }
    const float timeout = exposureAdaptTimeout;
    if (timeout > 0.0f && pair->autoExposureAdapting) {
      // Converted to double before subtracting, so a clock behind the trigger gives a negative
      // value instead of a huge one. A negative value ends the wait just as the timeout does.
      const double elapsed = (static_cast<double>(now()) - static_cast<double>(triggerTime.load())) / 1e9;
      if (elapsed >= 0.0 && elapsed < timeout)
        return;
      QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Maximum wait time reached, while auto exposure is adjusting (" << elapsed
                                                                                                      << ")");
    }
  }

  const uint32_t m = raw.lineSource & 0xff;
  const bool b = (raw.lineStatusAll & 1) != 0;
  // With m == 3 the status bit decides: set makes the pair a main one, clear a second one. With m
  // == 0 and no control of Out1, a pair with the bit clear can be either.
  const bool usableAsMain = (m == 0 && !controlOut1) ? true : b;
  const bool usableAsSecond = m == 1 ? true : (!b || m == 2);

  // While the matcher controls Out1, pairs whose line source is not yet 3 are passed over; they
  // were already marked Held above.
  if (!continuous && controlOut1 && m != 3)
    return;

  // From here on the pair either ends a match or belongs to one to come.
  result.use = PairAdmission::Held;
  // Double shot takes precedence: with both modes on, nothing is accumulated.
  if (staticScene && !doubleShot)
    staticScenePath(pair, usableAsMain, result);
  else
    directPath(pair, usableAsMain, usableAsSecond, result);
}

void StereoMatcher::directPath(const std::shared_ptr<const RectifiedImagePair>& pair, bool usableAsMain,
                               bool usableAsSecond, Admitted& result)
{
  pending.secondPair.reset();
  // A pair that cannot be the second replaces the waiting main pair if it is usable as one. For
  // pairs A and B with the bit set and C with it clear, all with m == 3, the request is B with C.
  // The noise stays that of the main pair.
  if (doubleShot && pending.pair && usableAsSecond) {
    pending.secondPair = pair;
  } else {
    if (!usableAsMain)
      return;
    pending.noise = pair->raw->noise;
    pending.pair = pair;
    if (doubleShot)
      return;
  }
  handOver(false, result);
}

void StereoMatcher::staticScenePath(const std::shared_ptr<const RectifiedImagePair>& pair, bool usableAsMain,
                                    Admitted& result)
{
  const uint64_t ts = pair->raw->timestamp;
  if (pending.pair) {
    const uint64_t t0 = pending.pair->raw->timestamp;
    // The window is measured from its first pair, and a time stamp running backwards closes it
    // too. For pairs 0.1 s apart starting at 1.1 s, those up to 1.4 s are summed and the one at
    // 1.5 s closes the window without being part of it.
    if (ts > t0 + kStaticSceneWindow || ts < t0) {
      // Root mean square of the noise values: 3 and 4 give sqrt(25 / 2), about 3.54.
      pending.noise = accumulatedCount > 0 ? std::sqrt(accumulatedNoise / static_cast<float>(accumulatedCount))
                                           : 0.0f;
      pending.pair = averagedPair();
      pending.secondPair.reset();
      handOver(true, result);
    }
  }
  // In continuous mode the pair that closed a window goes on to open the next one. In the
  // triggered modes handOver has just reset triggerTime, so that pair is left out.
  if (!(acquisitionMode == 1 || triggerTime != 0))
    return;

  const gimage::Image<unsigned char>& left = *pair->left;
  const gimage::Image<unsigned char>& right = *pair->right;
  // Also true for the first pair after a hand-over, since handOver sets the sums to size 0. A full
  // sum or a change of size in mid-window discards what was collected and starts over with this
  // pair.
  if (accumulatedCount > 255 || !sameSize(accumulatedLeft, left) || !sameSize(accumulatedRight, right)) {
    accumulatedCount = 0;
    accumulatedNoise = 0.0f;
    resetSum(accumulatedLeft, left);
    resetSum(accumulatedRight, right);
    pending.pair.reset();
    pending.secondPair.reset();
  }
  if (!pending.pair) {
    if (!usableAsMain)
      return;
    pending.pair = pair;
  } else if (!usableAsMain) {
    return;
  }
  ++accumulatedCount;
  accumulatedNoise += pair->raw->noise * pair->raw->noise;
  addPixels(accumulatedLeft, left);
  addPixels(accumulatedRight, right);
}

std::shared_ptr<const RectifiedImagePair> StereoMatcher::averagedPair() const
{
  const RectifiedImagePair& first = *pending.pair;
  // The averaged pair shares the raw record of the window's first pair, and with it the time stamp
  // and acquisition number that the matcher thread checks.
  auto averaged = std::make_shared<RectifiedImagePair>(pool, first.raw);
  averaged->focalLength = first.focalLength;
  averaged->baseline = first.baseline;
  averaged->principalPointU = first.principalPointU;
  averaged->principalPointV = first.principalPointV;
  averaged->calibrationDataCollected = first.calibrationDataCollected;
  averaged->calibrationError = first.calibrationError;
  averaged->brightness = first.brightness;
  averaged->out1Reduction = first.out1Reduction;
  average(*averaged->left, accumulatedLeft, accumulatedCount);
  average(*averaged->right, accumulatedRight, accumulatedCount);
  return averaged;
}

void StereoMatcher::handOver(bool staticScenePath, Admitted& result)
{
  const bool singleFrame = acquisitionMode != 1;
  if (singleFrame) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG,
              "Matching images " << LogSeconds{pending.pair->raw->timestamp} << ". Trigger time "
                                 << LogSeconds{triggerTime.load()} << ", control projector " << (controlOut1 ? 1 : 0)
                                 << ", out1_mode " << (pending.pair->raw->lineSource & 0xff));
  }
  result.use = PairAdmission::Matched;
  // Copied before the resets below, which leave pending empty for the next match.
  result.request = pending;
  // Uses up the trigger: in the triggered modes admit refuses further pairs until a new one is
  // given.
  triggerTime = 0;
  pending.noise = 0.0f;
  pending.pair.reset();
  pending.secondPair.reset();
  if (staticScenePath) {
    accumulatedCount = 0;
    accumulatedNoise = 0.0f;
    accumulatedLeft.setSize(0, 0, 0);
    accumulatedRight.setSize(0, 0, 0);
  }
  if (singleFrame) {
    if (controlOut1) {
      // Only the decision is made here, under the mutex; addImagePair passes it to applyOut1Write
      // after unlocking. The number records the order in which writes were decided.
      ++out1Sequence;
      out1Value = 0;
      result.out1.due = true;
      result.out1.value = 0;
      result.out1.sequence = out1Sequence;
    }
    controlOut1 = false;
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
