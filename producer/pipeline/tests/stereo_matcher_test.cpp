// Which pairs the matcher turns into disparity images: modes, trigger,
// projector on Out1, double shot, static scene; and its thread's failures.
#include "depth_fixture.h"

#include <support/own_process.h>

#include <functional>

using namespace qztest;

namespace {

constexpr uint64_t kSecond = 1000000000ull;
// 100 s in nanoseconds. Offsets such as kStart + 2 only give the pairs distinct timestamps; tests
// that depend on elapsed time use fractions or multiples of kSecond.
const uint64_t kStart = 100 * kSecond; // the fixture's clock

PairValues at(uint64_t ns)
{
  PairValues v;
  v.timestamp = ns;
  return v;
}

// Runs the action at the end of its scope, also at the return of a failed
// assertion: a callback that refers to locals goes before them.
struct AtScopeEnd
{
  std::function<void()> action;
  // The action must not be empty: calling an empty std::function throws, and an exception leaving
  // a destructor ends the process.
  ~AtScopeEnd() { action(); }
};

} // namespace

using StereoMatcherAdmission = DepthTest;

TEST_F(StereoMatcherAdmission, ContinuousModeMatchesEveryPairWithADepthComponent)
{
  openMatcher();
  for (int i = 0; i < 3; ++i) {
    feed(at(kStart + i));
    // Waiting after each pair keeps them from piling up before the matcher, so the count shows
    // that each one was matched by itself.
    ASSERT_TRUE(sink.waitForCount(i + 1));
  }
  EXPECT_EQ(sink.at(2)->pair->raw->timestamp, kStart + 2);
  EXPECT_EQ(sink.at(2)->disparity.getWidth(), 8); // DepthQuality High: half size

  PairValues waiting = at(kStart + 3);
  // From here on three pairs are fed that must not be matched, each for another reason: a wait
  // image, an image without columns, and no depth component enabled. The count therefore stays at
  // 3.
  waiting.waitImage = true;
  feed(waiting);
  PairValues empty = at(kStart + 4);
  empty.width = 0;
  feed(empty);
  map->setUInt32(Reg::ComponentEnableReg, 0x63, false); // intensity, raw and calibration only
  feed(at(kStart + 5));
  settle();
  EXPECT_EQ(sink.count, 3);
  for (uint32_t component : {0x8u, 0x10u}) { // confidence or error alone
    map->setUInt32(Reg::ComponentEnableReg, component, false);
    const int before = sink.count;
    feed(at(kStart + 6));
    EXPECT_TRUE(sink.waitForCount(before + 1));
  }
}

TEST_F(StereoMatcherAdmission, SingleFrameMatchesTheFirstPairAfterATrigger)
{
  openMatcher();
  setMode(0);
  feed(at(kStart));
  // Writing 0 also reaches the register's callbacks but must not count as a trigger, so the pair
  // fed next stays unmatched.
  map->setUInt32(Reg::DepthAcquisitionTriggerReg, 0, false); // no trigger
  feed(at(kStart + 1));
  trigger();
  EXPECT_EQ(map->getUInt32(Reg::DepthAcquisitionTriggerReg), 0u);
  // Three pairs follow one trigger. The first uses it up, so only the timestamp kStart + 2 may
  // appear in the sink.
  feed(at(kStart + 2));
  feed(at(kStart + 3));
  feed(at(kStart + 4));
  ASSERT_TRUE(sink.waitForCount(1));
  settle();
  EXPECT_EQ(sink.count, 1);
  EXPECT_EQ(sink.at(0)->pair->raw->timestamp, kStart + 2);
  EXPECT_EQ(out1(), 0u);
}

TEST_F(StereoMatcherAdmission, SingleFrameOut1SwitchesTheProjectorForOneMatch)
{
  std::vector<uint32_t> writes;
  map->addCallback(Reg::LineSourceOut1Reg, [&](RegisterMap* m, unsigned a) { writes.push_back(m->getUInt32(a)); },
                   &writes);
  // Declared after writes and therefore run before writes is destroyed. The address of writes
  // serves as the key under which the callback is registered and removed.
  const AtScopeEnd removal{[&] { map->removeCallbacks(&writes); }};
  openMatcher();
  setMode(2);
  LogFile log("5");
  trigger();
  // The trigger itself switches Out1, before any pair has arrived. The pairs exposed earlier are
  // still on their way and have to be told apart by their own line state.
  EXPECT_EQ(out1(), 3u);
  PairValues before = at(kStart + 1); // Out1 not switched yet
  // Of the three pairs only the last has both the switched line source and an active line. The
  // first lacks the source, the second the active line, and neither may use up the trigger.
  before.lineStatusAll = 1;
  feed(before);
  PairValues dark = at(kStart + 2);
  dark.lineSource = 3; // without the pattern
  feed(dark);
  PairValues lit = at(kStart + 3);
  lit.lineSource = 3;
  lit.lineStatusAll = 1;
  feed(lit);
  ASSERT_TRUE(sink.waitForCount(1));
  EXPECT_EQ(sink.at(0)->pair->raw->timestamp, kStart + 3);
  EXPECT_EQ(out1(), 0u);
  // Exactly one write on and one write off: the pairs that were passed over must not touch the
  // register.
  EXPECT_EQ(writes, (std::vector<uint32_t>{3, 0}));
  EXPECT_EQ(countLogLines(log.text(), "DEBUG", "SGM",
                          "Matching images 100.000000003. Trigger time 100.000000000, control projector 1, "
                          "out1_mode 3"),
            1);
  feed(lit);
  settle();
  EXPECT_EQ(sink.count, 1);
}

// Five triggers, each with its own outcome: refused in Continuous mode, refused without a depth
// component, taken, refused 1 s later because the third is still pending, and taken at 6 s in
// place of the pending one. Hence two lines for taken triggers and one for each warning.
TEST_F(StereoMatcherAdmission, TriggersThatCannotBeTakenAreIgnoredWithAWarning)
{
  LogFile log("6");
  openMatcher();
  trigger(); // Continuous
  setMode(0);
  map->setUInt32(Reg::ComponentEnableReg, 0x1, false);
  trigger();
  map->setUInt32(Reg::ComponentEnableReg, 0x4, false);
  trigger();
  clock += kSecond;
  trigger();
  clock += 5 * kSecond; // 6 s after the first
  trigger();
  const std::string text = log.text();
  EXPECT_EQ(countLogLines(text, "WARN", "SGM", "Trigger ignored, because acquisiton mode is not single shot"), 1);
  EXPECT_EQ(countLogLines(text, "WARN", "SGM",
                          "Triggering is not possible if disparity, confidence or error images are not requested"),
            1);
  EXPECT_EQ(countLogLines(text, "WARN", "SGM", "Trigger ignored, becasue trigger is pending"), 1);
  EXPECT_EQ(countLogLines(text, "WARN", "SGM", "Resetting trigger that was pending for: 6 s "), 1);
  EXPECT_EQ(countLogLines(text, "TRACE", "SGM", "Triggering stereo matching"), 2);
  // The new trigger is pending: the next pair is matched.
  feed(at(kStart));
  EXPECT_TRUE(sink.waitForCount(1));
}

TEST_F(StereoMatcherAdmission, WithPtpPairsOlderThanTheTriggerAreIgnored)
{
  LogFile log("5");
  map->setBool(Reg::PtpEnableReg, true, true);
  openMatcher();
  setMode(0);
  trigger();
  // The trigger was at 100 s and this pair is from 99.5 s: older, but by less than a second, so it
  // is taken for a pair exposed before the trigger.
  feed(at(kStart - kSecond / 2));
  settle();
  EXPECT_EQ(sink.count, 0);
  // More than a second older: the system clock jumped back.
  feed(at(kStart - 2 * kSecond));
  ASSERT_TRUE(sink.waitForCount(1));
  EXPECT_EQ(sink.at(0)->pair->raw->timestamp, kStart - 2 * kSecond);
  EXPECT_EQ(countLogLines(log.text(), "WARN", "SGM",
                          "Images are much older than trigger time (possible backjump of system clock)"),
            1);
  // The trigger time moved to the pair's timestamp.
  EXPECT_EQ(countLogLines(log.text(), "DEBUG", "SGM",
                          "Matching images 98.000000000. Trigger time 98.000000000, control projector 0, "
                          "out1_mode 0"),
            1);
}

TEST_F(StereoMatcherAdmission, TriggeredMatchWaitsForTheAutoExposureUpToTheTimeout)
{
  LogFile log("4");
  map->setFloat32(Reg::DepthExposureAdaptTimeoutReg, 0.5f, false);
  openMatcher();
  setMode(0);
  trigger();
  PairValues adapting = at(kStart);
  adapting.autoExposureAdapting = true;
  // The wait is measured with the fixture's clock, not with the pairs' timestamps, which stay the
  // same. 0.2 s after the trigger is below the timeout of 0.5 s, so the pair is passed over.
  clock += kSecond / 5;
  feed(adapting);
  settle();
  EXPECT_EQ(sink.count, 0);
  // 0.2 s + 0.5 s = 0.7 s after the trigger, beyond the timeout: the pair is matched although the
  // exposure still adapts. The log line shows the same 0.7.
  clock += kSecond / 2;
  feed(adapting);
  ASSERT_TRUE(sink.waitForCount(1));
  EXPECT_EQ(countLogLines(log.text(), "INFO", "SGM", "Maximum wait time reached, while auto exposure is adjusting (0.7)"),
            1);

  trigger();
  feed(at(kStart)); // not adapting: at once
  EXPECT_TRUE(sink.waitForCount(2));
}

TEST_F(StereoMatcherAdmission, DoubleShotPairsAPatternExposureWithTheNextOneWithout)
{
  map->setBool(Reg::DepthDoubleShotReg, true, false);
  openMatcher();
  std::vector<std::shared_ptr<const RectifiedImagePair>> fed;
  for (int i = 0; i < 4; ++i) {
    PairValues v = at(kStart + i);
    v.lineSource = 3;
    // Even pairs have the pattern, odd ones do not, so the requests are 0 with 1 and 2 with 3. An
    // image is due after each odd pair: i = 1 waits for 1, i = 3 for 2.
    v.lineStatusAll = i % 2 == 0 ? 1 : 0;
    fed.push_back(feed(v));
    if (i % 2 == 1) {
      ASSERT_TRUE(sink.waitForCount(i / 2 + 1));
    }
  }
  // The image refers to the first pair of its request, the one with the pattern. The pointers are
  // compared, so it must be the very object that was fed.
  EXPECT_EQ(sink.at(0)->pair, fed[0]);
  EXPECT_EQ(sink.at(1)->pair, fed[2]);

  // Two pattern exposures in a row: the second replaces the first as the
  // first pair of the request.
  std::shared_ptr<const RectifiedImagePair> replaced;
  for (int i = 0; i < 3; ++i) {
    PairValues v = at(kStart + 5 + i);
    v.lineSource = 3;
    // Pattern, pattern, none: the request consists of the pairs 1 and 2, and pair 0 is never
    // matched.
    v.lineStatusAll = i < 2 ? 1 : 0;
    auto p = feed(v);
    if (i == 1)
      replaced = p;
  }
  ASSERT_TRUE(sink.waitForCount(3));
  EXPECT_EQ(sink.at(2)->pair, replaced);

  for (int i = 0; i < 2; ++i) { // without the pattern nothing can be the first pair
    PairValues v = at(kStart + 10 + i);
    v.lineSource = 3;
    feed(v);
  }
  settle();
  EXPECT_EQ(sink.count, 3);

  // No projector: any two consecutive pairs.
  auto first = feed(at(kStart + 20));
  feed(at(kStart + 21));
  ASSERT_TRUE(sink.waitForCount(4));
  // A pair used as the second of a request does not become the first of the next one: 20 goes with
  // 21 and 22 with 23, not 21 with 22.
  auto third = feed(at(kStart + 22));
  feed(at(kStart + 23));
  ASSERT_TRUE(sink.waitForCount(5));
  EXPECT_EQ(sink.at(3)->pair, first);
  EXPECT_EQ(sink.at(4)->pair, third);
}

TEST_F(StereoMatcherAdmission, StaticSceneAveragesTheImagesOfAWindow)
{
  map->setBool(Reg::DepthStaticSceneReg, true, false);
  openMatcher();
  const unsigned char values[] = {10, 11, 11, 13};
  const float noises[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    PairValues v = at(kStart + i * kSecond / 10);
    v.value = values[i];
    v.noise = noises[i];
    feed(v);
  }
  map->setUInt32(Reg::DepthQualityReg, 1, false); // keeps the accumulation
  // All four pairs lie within 0.3 s. The window ends only with the arrival of a later pair, not by
  // a timer, so nothing may come out yet.
  settle();
  EXPECT_EQ(sink.count, 0);
  PairValues fifth = at(kStart + 4 * kSecond / 10); // 0.4 s after the first: closes the window
  // Far from the other values, to show that the closing pair is left out of the average: with it
  // the left image would be 245 / 5 = 49 instead of 11.
  fifth.value = 200;
  feed(fifth);
  ASSERT_TRUE(sink.waitForCount(1));
  auto image = sink.at(0);
  EXPECT_EQ(image->pair->raw->timestamp, kStart);
  EXPECT_EQ((*image->pair->left)[0][3][4], 11);  // 45 / 4
  EXPECT_EQ((*image->pair->right)[0][3][4], 12); // 49 / 4
  // The quality written during the window applies to its match: full size.
  EXPECT_EQ(image->scale, 1);
  // The root mean square of the noises divided by the square root of their number: the squares 1 +
  // 4 + 9 + 16 give 30, and for four images the factor is 1 / 2, together about 1.37.
  EXPECT_NEAR(image->noise, 0.5f * std::sqrt(30.0f / 4.0f), 1e-5);

  // The fifth pair started the next window; a pair of another size restarts it.
  PairValues larger = at(kStart + 5 * kSecond / 10);
  larger.width = 20;
  larger.value = 40;
  // Discards the window that the fifth pair began at 0.4 s and starts one at 0.5 s. The closing
  // pair at 0.9 s is again 0.4 s later, so the average holds this pair alone, with value 40.
  feed(larger);
  PairValues closing = at(kStart + 9 * kSecond / 10);
  closing.width = 20;
  feed(closing);
  ASSERT_TRUE(sink.waitForCount(2));
  EXPECT_EQ(sink.at(1)->pair->left->getWidth(), 20);
  EXPECT_EQ((*sink.at(1)->pair->left)[0][0][0], 40);

  // A pair older than the window's first one closes the window as well.
  PairValues older = at(kStart + kSecond / 2);
  older.width = 20;
  // The window now holds just the closing pair from 0.9 s. This one is from 0.5 s, and since its
  // size is the same, only the step back in time can end the window.
  feed(older);
  ASSERT_TRUE(sink.waitForCount(3));
  EXPECT_EQ(sink.at(2)->pair->raw->timestamp, kStart + 9 * kSecond / 10);
}

TEST_F(StereoMatcherAdmission, StaticSceneWithDoubleShotFollowsTheDoubleShot)
{
  map->setBool(Reg::DepthStaticSceneReg, true, false);
  map->setBool(Reg::DepthDoubleShotReg, true, false);
  openMatcher();
  auto first = feed(at(kStart));
  // One nanosecond apart, both pairs would fall into a single averaging window and give no image
  // yet. That one arrives at once shows that the double shot takes precedence.
  feed(at(kStart + 1));
  ASSERT_TRUE(sink.waitForCount(1));
  EXPECT_EQ(sink.at(0)->pair, first); // not an averaged pair
}

using StereoMatcherThread = DepthTest;

TEST_F(StereoMatcherThread, FirstSuccessClearsQzErrorAndAFailingListenerEndsOnlyItsImage)
{
  LogFile log("2");
  map->setUInt32(Reg::QzErrorReg, 1, true);
  openMatcher();
  std::atomic<int> calls{0};
  // Removes the fixture's sink too, so the throwing listener is the only one.
  matcher->clearListeners();
  matcher->addListener([&](const std::shared_ptr<DisparityImage>&) {
    if (++calls == 1)
      throw std::runtime_error("listener failed");
  });
  // The matcher belongs to the fixture and outlives this function, while the listener refers to
  // the local counter. Declared after the counter, this runs before the counter is gone, also when
  // an assertion returns early.
  const AtScopeEnd clear{[&] { matcher->clearListeners(); }};
  feed(at(kStart));
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return calls == 1; }));
  // The register was preset to 1. It must return to 0 although the listener threw: the match
  // counts as a success, whatever happens to its delivery. The wait leaves open which of the two
  // comes first.
  EXPECT_TRUE(FakeStereoDevice::waitFor([&] { return map->getUInt32(Reg::QzErrorReg) == 0u; }));
  feed(at(kStart + 1));
  EXPECT_TRUE(FakeStereoDevice::waitFor([&] { return calls == 2; }));
  EXPECT_EQ(countLogLines(log.text(), "ERROR", "SGM", "listener failed"), 1);
}

TEST_F(StereoMatcherThread, UnusableDepthSettingsFailTheMatch)
{
  LogFile log("2");
  map->setFloat32(Reg::DepthMinDepthReg, -1.0f, false);
  openMatcher();
  PairValues flat = at(kStart);
  // The nearest depth is never below 2.5 baselines, which would cover a negative minimum. With a
  // baseline of 0 that limit is 0 as well, and no search range can be computed.
  flat.baseline = 0.0f;
  feed(flat);
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] {
    return countLogLines(log.text(), "ERROR", "SGM",
                         "Matching failed on images with resolution 8x6 with disparity range 0-0") == 1;
  }));
  map->setFloat32(Reg::DepthMinDepthReg, std::numeric_limits<float>::infinity(), false);
  // The baseline is usable again; now the infinite minimum depth alone prevents the match. The
  // second log line also shows that the matcher's thread survived the first failure.
  feed(at(kStart + 1));
  EXPECT_TRUE(FakeStereoDevice::waitFor([&] {
    return countLogLines(log.text(), "ERROR", "SGM",
                         "Matching failed on images with resolution 8x6 with disparity range 0-0") == 2;
  }));
  EXPECT_EQ(sink.count, 0);
}

TEST_F(StereoMatcherThread, DestroyedMatcherReceivesNoRegisterWritesNorPairs)
{
  openMatcher();
  setMode(0);
  matcher = HandlePtr<StereoMatcher>();
  // These writes would reach a destroyed object if the matcher had left its callbacks in the
  // register map. Out1 stays 0, as nothing is left that could switch it.
  trigger();
  setMode(2);
  map->setBool(Reg::DepthStaticSceneReg, true, false);
  EXPECT_EQ(out1(), 0u);
}

// The cases below run in processes of their own with QZ_SGM_MAXMEM set
// (the environment is read when a matcher is made; it is never changed
// while the camera's threads run).
using StereoMatcherEnvironment = DepthTest;

// Runs in a process of its own with QZ_SGM_MAXMEM=1 (1 MiB).
TEST_F(StereoMatcherEnvironment, OwnProcess_MemoryFailureSetsQzErrorUntilTheNextSuccess)
{
  QZ_OWN_PROCESS_ONLY();
  LogFile log("2");
  // Full size, so that even the smallest search range needs more than the 1 MiB allowed. The range
  // 1-33 in the log is that minimum of 32 disparities.
  map->setUInt32(Reg::DepthQualityReg, 1, false);
  openMatcher();
  PairValues big = at(kStart);
  big.width = 1280;
  big.height = 960;
  big.focalLength = 1000.0f;
  big.baseline = 0.125f;
  feed(big);
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return map->getUInt32(Reg::QzErrorReg) == 1u; }));
  // Waits for the log line separately, so the test does not depend on whether the register or the
  // log is written first.
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] {
    return countLogLines(log.text(), "ERROR", "SGM",
                         "Matching failed on images with resolution 1280x960 with disparity range 1-33") == 1;
  }));
  EXPECT_EQ(countLogLines(log.text(), "ERROR", "SGM", "GPU exception: No memory: ", true), 1);
  EXPECT_EQ(sink.count, 0);

  // At a sixth of the size the small pair is matched as 10 x 8 pixels, which fits into the same
  // limit.
  map->setUInt32(Reg::DepthQualityReg, 6, false);
  PairValues small = big;
  small.width = 60;
  small.height = 48;
  feed(small);
  ASSERT_TRUE(sink.waitForCount(1));
  // Read without a wait, so the matcher has to clear the register before it delivers the image.
  EXPECT_EQ(map->getUInt32(Reg::QzErrorReg), 0u);
}

// QZ_TEST_EXPECTED_ERROR names the exception: invalid_argument or out_of_range.
TEST_F(StereoMatcherEnvironment, OwnProcess_UnusableMemoryLimitFailsTheConstruction)
{
  QZ_OWN_PROCESS_ONLY();
  // The process that sets the memory limit also names the exception it should cause. Without the
  // variable the test fails instead of guessing; a value other than out_of_range is taken as
  // invalid_argument.
  const char* expected = std::getenv("QZ_TEST_EXPECTED_ERROR");
  ASSERT_TRUE(expected);
  if (std::string(expected) == "out_of_range")
    EXPECT_THROW(StereoMatcher(map, camera), std::out_of_range);
  else
    EXPECT_THROW(StereoMatcher(map, camera), std::invalid_argument);
}
