/*
 * Compares the GPU fusion with the CPU one in steps. The host references, which compute on the CPU
 * what the kernels compute, are first checked against the CPU code, and this needs no device. The
 * fixture tests then run the kernels on a device, demand results equal to the host references, and
 * finally compare whole fusions. So a failure in the first group points to the formulas and one in
 * the kernel test to the device side. Without a usable GPU the fixture skips its tests.
 */
#include "hdrtestimages.h"

#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpustream.h>
#include <qzimage/gpu/pyramidkernels.h>
#include <qzimage/hdr/hdrfusioncpu.h>
#include <qzimage/hdr/hdrfusiongpu.h>
#include <qzimage/hdr/hdrfusionkernels.h>
#include <qzimage/hdr/pyramidcpu.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using hdrtest::constantImage;
using hdrtest::exposure;
using hdrtest::makeImage;

namespace
{

gimage::Image<float> textureFloat(long w, long h, int planes)
{
  // The remainder runs from 0 to 996, so values lie between -40 and about 281.3, and the negative
  // ones exercise signs and absolute values. At (1, 0) in plane 0 it is 7919 % 997 = 940, giving
  // 263.2.
  return makeImage<float>(w, h, planes, [](long x, long y, int p) {
    return static_cast<double>((x * 7919 + y * 104729 + p * 31337) % 997) / 3.1 - 40.0;
  });
}

// Relies on all rows and planes lying in one block from image[0][0] on, plane after plane, which
// is also the layout handed to the kernels.
std::vector<float> dense(const gimage::Image<float>& image)
{
  const long n = image.getWidth() * image.getHeight() * image.getDepth();
  return std::vector<float>(image[0][0], image[0][0] + n);
}

template <class T>
std::vector<T> denseOf(const gimage::Image<T>& image)
{
  const long n = image.getWidth() * image.getHeight() * image.getDepth();
  return std::vector<T>(image[0][0], image[0][0] + n);
}

// The ASSERT macros return from this function alone, so the calling test goes on after a mismatch.
void expectNear(const std::vector<float>& a, const std::vector<float>& b, double tolerance, const char* what)
{
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); i++)
  {
    ASSERT_NEAR(a[i], b[i], tolerance) << what << " at " << i;
  }
}

// The fine level with every row expanded from coarse by the CPU rows.
std::vector<float> expandByRows(const gimage::Image<float>& coarse, long fw, long fh)
{
  std::vector<float> out(fw * fh * coarse.getDepth());
  const int cw = static_cast<int>(coarse.getWidth());
  const int ch = static_cast<int>(coarse.getHeight());
  for (int p = 0; p < coarse.getDepth(); p++)
  {
    for (long y = 0; y < fh; y++)
    {
      // Rows outside the coarse level are replaced by the border row. With ch = 2 and fh = 4, row
      // 3 lies after coarse row 1, whose successor is missing, so it gets row 1 twice.
      const int r = static_cast<int>(y / 2);
      float* row = out.data() + (p * fh + y) * fw;
      if (y % 2 == 0)
      {
        qzimage::convolveGaussExpandRow3CPU(row, static_cast<int>(fw), coarse[p][r > 0 ? r - 1 : 0], coarse[p][r],
                                            coarse[p][r + 1 < ch ? r + 1 : ch - 1], cw);
      }
      else
      {
        qzimage::convolveGaussExpandRow2CPU(row, static_cast<int>(fw), coarse[p][r], coarse[p][r + 1 < ch ? r + 1 : ch - 1],
                                            cw);
      }
    }
  }
  return out;
}

class HdrFusionDevice : public ::testing::Test
{
  protected:

    void SetUp() override
    {
      // Skipping in SetUp() keeps the test body from running, so the bodies can use stream without
      // a null check.
      if (!qzimage::checkGPU())
      {
        GTEST_SKIP() << "no usable GPU";
      }
      stream.reset(new qzimage::GpuStream(0));
    }

    template <class T>
    std::unique_ptr<qzimage::DeviceBuffer> upload(const std::vector<T>& v)
    {
      std::unique_ptr<qzimage::DeviceBuffer> b(new qzimage::DeviceBuffer(v.size() * sizeof(T), "test"));
      qzimage::copyToDevice(b->get(), v.data(), v.size() * sizeof(T), stream->get());
      return b;
    }

    template <class T>
    std::vector<T> download(const qzimage::DeviceBuffer& b)
    {
      std::vector<T> v(b.size() / sizeof(T));
      qzimage::copyToHost(v.data(), b.get(), b.size(), stream->get());
      qzimage::checkGPUError("test", __LINE__);
      return v;
    }

    std::unique_ptr<qzimage::GpuStream> stream;
};

}

TEST(HdrFusionGPUReference, ReductionTableAgreesWithTheSeparableReduction)
{
  // The sizes cover odd and even lengths and ones shorter than the five taps, where border
  // clamping takes part in each sample.
  for (long w : {2L, 5L, 16L, 37L})
  {
    for (long h : {3L, 8L, 21L})
    {
      const gimage::Image<float> in = textureFloat(w, h, 2);
      gimage::Image<float> cpu;
      qzimage::convolveGaussReduceCPU(cpu, in);
      std::vector<float> host(dense(cpu).size(), -1.0f);
      // The four corners are each 0.00000005 too light, which for values up to 281 adds up to
      // about 0.00006, well inside the tolerance of 0.001.
      qzimage::convolveGaussReduceHost(host.data(), in[0][0], static_cast<int>(w), static_cast<int>(h), 2);
      // The corner taps weigh 0.0039062 instead of 1/256.
      expectNear(host, dense(cpu), 1e-3, "reduce");
    }
  }
}

TEST(HdrFusionGPUReference, ExpansionAgreesWithTheRows)
{
  for (long cw : {1L, 3L, 8L})
  {
    for (long ch : {1L, 2L, 5L})
    {
      const gimage::Image<float> coarse = textureFloat(cw, ch, 2);
      // These are the two fine widths that reduce to cw, 5 and 6 for cw = 3. They differ in
      // whether the last column is at an even or an odd position.
      for (long fw : {2 * cw - 1, 2 * cw})
      {
        for (long fh : {2 * ch - 1, 2 * ch})
        {
          if (fw < 1 || fh < 1)
          {
            continue;
          }
          const std::vector<float> rows = expandByRows(coarse, fw, fh);
          // The start value 7 separates the modes: writing replaces it, adding gives 7 + row,
          // subtracting 7 - row.
          const std::vector<float> base(rows.size(), 7.0f);

          std::vector<float> v = base;
          qzimage::convolveGaussExpandHost(v.data(), fw, fh, coarse[0][0], cw, ch, 2, qzimage::gaussExpandWrite);
          expectNear(v, rows, 1e-3, "write");

          v = base;
          qzimage::convolveGaussExpandHost(v.data(), fw, fh, coarse[0][0], cw, ch, 2, qzimage::gaussExpandAdd);
          for (size_t i = 0; i < v.size(); i++)
          {
            ASSERT_NEAR(7.0f + rows[i], v[i], 1e-3);
          }

          v = base;
          qzimage::convolveGaussExpandHost(v.data(), fw, fh, coarse[0][0], cw, ch, 2, qzimage::gaussExpandSubtract);
          for (size_t i = 0; i < v.size(); i++)
          {
            ASSERT_NEAR(7.0f - rows[i], v[i], 1e-3);
          }

          v = base;
          // 3 is none of the three modes, and the fine level must then stay untouched.
          qzimage::convolveGaussExpandHost(v.data(), fw, fh, coarse[0][0], cw, ch, 2, 3);
          EXPECT_EQ(base, v);
        }
      }
    }
  }
}

TEST(HdrFusionGPUReference, WeightKernelsAgreeWithTheCPUWeights)
{
  for (int planes : {1, 3})
  {
    const gimage::Image<unsigned char> image = exposure(19, 11, planes, 0.5);
    const gimage::Image<float> lap = textureFloat(19, 11, planes);
    const int w = 19, h = 11;

    gimage::Image<float> cpu(w, h, 1);
    std::vector<float> host(w * h);
    // The weights build up in one map: contrast sets it and the next two steps multiply into it,
    // so contrast has to come first.
    qzimage::HighDynamicRangeFusionCPUBase::setContrastWeightCPU(cpu, lap, 255.0f);
    qzimage::setContrastWeightHost(host.data(), lap[0][0], w, h, planes);
    EXPECT_EQ(dense(cpu), host);

    qzimage::HighDynamicRangeFusionCPUBase::mulWellExposednessWeightCPU(cpu, image);
    qzimage::mulWellExposednessWeightHost(host.data(), image[0][0], w, h, planes);
    EXPECT_EQ(dense(cpu), host);

    if (planes > 1)
    {
      qzimage::HighDynamicRangeFusionCPUBase::mulSaturationWeightCPU(cpu, image, 1.0f / 255);
      qzimage::mulSaturationWeightHost(host.data(), image[0][0], w, h, planes);
      expectNear(host, dense(cpu), 1e-6, "saturation");
    }

    qzimage::setConstValueHost(host.data(), w, h, 2.5f);
    EXPECT_EQ(std::vector<float>(w * h, 2.5f), host);

    // Blending: product as on the CPU, the sum fused.
    gimage::Image<float> a = lap, b = lap;
    std::vector<float> da = dense(lap), db = dense(lap);
    const gimage::Image<float> weight = textureFloat(w, h, 1);
    qzimage::HighDynamicRangeFusionCPUBase::mulWeightCPU(a, weight);
    qzimage::mulWeightHost(da.data(), weight[0][0], w, h, planes);
    EXPECT_EQ(dense(a), da);
    // Products reach about 79000, where neighbouring floats are 0.0078 apart. A fused sum rounds
    // once instead of twice, so the last digit may differ, and 0.01 covers one such step.
    qzimage::HighDynamicRangeFusionCPUBase::addMulWeightCPU(b, lap, weight);
    qzimage::addMulWeightHost(db.data(), lap[0][0], weight[0][0], w, h, planes);
    expectNear(db, dense(b), 1e-2, "addMulWeight");
  }

  // Normalisation over a table of maps.
  std::vector<float> w0 = {2.0f, 0.0f, 1.0f}, w1 = {6.0f, 0.0f, 3.0f};
  float* table[2] = {w0.data(), w1.data()};
  qzimage::normalizeWeightsHost(table, 2, 3, 1, 1.0f);
  EXPECT_FLOAT_EQ(0.25f, w0[0]);
  EXPECT_FLOAT_EQ(0.75f, w1[0]);
  EXPECT_EQ(0.0f, w0[1]);
  EXPECT_EQ(0.0f, w1[1]);
  EXPECT_FLOAT_EQ(0.25f, w0[2]);
}

TEST(HdrFusionGPUObject, RefusesImagesSmallerThanTwoPixelsBeforeAnyDeviceWork)
{
  // Uses no fixture, so add() has to refuse the image without relying on a device.
  qzimage::HighDynamicRangeFusionGPU gpu;
  gimage::Image<unsigned char> tiny(1, 7, 1);
  try
  {
    gpu.add(tiny, -1, 0, true);
    FAIL() << "no exception";
  }
  catch (const std::invalid_argument& e)
  {
    EXPECT_STREQ("HighDynamicRangeFusionGPU::add(): Images must be at least 2 x 2 pixels", e.what());
  }
  EXPECT_EQ(0u, gpu.getCount());

  gimage::Image<unsigned char> out = constantImage<unsigned char>(2, 2, 1, 4);
  EXPECT_EQ(0u, gpu.fuse(out, 1.0f));
  EXPECT_EQ(4, out[0][1][1]);
}

TEST_F(HdrFusionDevice, KernelsMatchTheirHostReferences)
{
  const int w = 37, h = 21, planes = 3;
  const gimage::Image<float> in = textureFloat(w, h, planes);
  const std::vector<float> v = dense(in);

  auto dIn = upload(v);
  qzimage::DeviceBuffer dOut(sizeof(float) * ((w + 1) / 2) * ((h + 1) / 2) * planes, "test");
  qzimage::convolveGaussReduceGPU(dOut.as<float>(), dIn->as<float>(), w, h, planes, stream->get());
  std::vector<float> host(dOut.size() / sizeof(float));
  qzimage::convolveGaussReduceHost(host.data(), v.data(), w, h, planes);
  // Compared without tolerance, so a change to a formula or its rounding must be made in both the
  // kernel and the host reference.
  EXPECT_EQ(host, download<float>(dOut));

  const gimage::Image<float> coarse = textureFloat(19, 11, planes);
  for (int type = 0; type < 3; type++)
  {
    // Uploaded anew for each mode because the expansion works in place, and adding and subtracting
    // depend on the old content.
    auto dFine = upload(v);
    auto dCoarse = upload(dense(coarse));
    qzimage::convolveGaussExpandGPU(dFine->as<float>(), w, h, dCoarse->as<float>(), 19, 11, planes, type,
                                    stream->get());
    std::vector<float> fine = v;
    qzimage::convolveGaussExpandHost(fine.data(), w, h, dense(coarse).data(), 19, 11, planes, type);
    EXPECT_EQ(fine, download<float>(*dFine)) << type;
  }

  const gimage::Image<unsigned char> image = exposure(w, h, planes, 0.5);
  const std::vector<unsigned char> bytes = denseOf(image);
  auto dImage = upload(bytes);
  auto dWeight = upload(std::vector<float>(w * h, 0.0f));
  std::vector<float> weight(w * h);
  qzimage::setContrastWeightGPU(dWeight->as<float>(), dIn->as<float>(), w, h, planes, stream->get());
  qzimage::mulWellExposednessWeightGPU(dWeight->as<float>(), dImage->as<unsigned char>(), w, h, planes, stream->get());
  qzimage::mulSaturationWeightGPU(dWeight->as<float>(), dImage->as<unsigned char>(), w, h, planes, stream->get());
  qzimage::setContrastWeightHost(weight.data(), v.data(), w, h, planes);
  qzimage::mulWellExposednessWeightHost(weight.data(), bytes.data(), w, h, planes);
  qzimage::mulSaturationWeightHost(weight.data(), bytes.data(), w, h, planes);
  EXPECT_EQ(weight, download<float>(*dWeight));

  auto dSum = upload(v);
  // The device goes on with its own weight map, just compared with the host's. Both sides then
  // compute (v + v * weight) * weight.
  qzimage::addMulWeightGPU(dSum->as<float>(), dIn->as<float>(), dWeight->as<float>(), w, h, planes, stream->get());
  qzimage::mulWeightGPU(dSum->as<float>(), dWeight->as<float>(), w, h, planes, stream->get());
  std::vector<float> sum = v;
  qzimage::addMulWeightHost(sum.data(), v.data(), weight.data(), w, h, planes);
  qzimage::mulWeightHost(sum.data(), weight.data(), w, h, planes);
  EXPECT_EQ(sum, download<float>(*dSum));
}

TEST_F(HdrFusionDevice, FusionAgreesWithTheCPU)
{
  for (int planes : {1, 3})
  {
    // 129 and 67 are odd, so the finest level is one sample short of twice the next one: 129
    // against 2 * 65.
    const std::vector<gimage::Image<unsigned char>> in = {exposure(129, 67, planes, 0.8), exposure(129, 67, planes, 0.25),
                                                          exposure(129, 67, planes, 0.06)};
    qzimage::HighDynamicRangeFusionGPU gpu;
    qzimage::HighDynamicRangeFusionCPU cpu;
    gimage::Image<unsigned char> outGPU, outCPU;
    for (const auto& image : in)
    {
      gpu.add(image, -1, 0, true);
      cpu.add(image, 255.0f);
    }
    gpu.fuse(outGPU, 1.0f);
    cpu.fuse(outCPU, 1.0f);
    EXPECT_LE(hdrtest::maxDifference(outGPU, outCPU), 2.0) << planes;
  }
}

TEST_F(HdrFusionDevice, SeriesRules)
{
  const auto a = exposure(16, 16, 1, 0.8);
  const auto b = exposure(16, 16, 1, 0.1);
  qzimage::HighDynamicRangeFusionGPU gpu;
  gimage::Image<unsigned char> out;

  // Images under the same number 3 share one place: neither a second add() with false nor one with
  // true raises the count. With -1 each call counts as an image of its own.
  gpu.add(a, 3, 7, false);
  gpu.add(b, 3, 5, false);
  EXPECT_EQ(1u, gpu.getCount());
  gpu.add(b, 3, 5, true);
  EXPECT_EQ(1u, gpu.getCount());
  gpu.add(a, -1, 9, true);
  gpu.add(a, -1, 9, true);
  EXPECT_EQ(3u, gpu.getCount());
  // 5 is the smallest of the third arguments passed to add() in this series.
  EXPECT_EQ(5u, gpu.fuse(out, 1.0f));
  EXPECT_EQ(0u, gpu.getCount());

  gpu.add(a, -1, 0, true);
  EXPECT_THROW(gpu.add(exposure(16, 8, 1, 0.1), -1, 0, true), std::invalid_argument);
  gpu.fuse(out, 1.0f);
  // The size 16 x 8 is accepted now because fuse() ended the 16 x 16 series.
  gpu.add(exposure(16, 8, 1, 0.1), -1, 0, true);

  // One image without contrast and saturation weights comes back.
  gpu.reset(false, false, true);
  // The reset also dropped the pending 16 x 8 image, which this one would not match. The remaining
  // weight is at least 1 / 128, so normalising it over a single image gives 1.
  gpu.add(a, -1, 0, true);
  gpu.fuse(out, 1.0f);
  EXPECT_LE(hdrtest::maxDifference(a, out), 1.0);

  // 2 x 2: one level, a weighted sum per pixel.
  gpu.reset(false, false, false);
  // With equal weights, 10 and 30 give (10 + 30) / 2 = 20.
  gpu.add(constantImage<unsigned char>(2, 2, 3, 10), -1, 0, true);
  gpu.add(constantImage<unsigned char>(2, 2, 3, 30), -1, 0, true);
  gpu.fuse(out, 1.0f);
  EXPECT_TRUE(hdrtest::sameImage(constantImage<unsigned char>(2, 2, 3, 20), out));
}
