// Streams depth from the producer as any GenTL consumer would: loads the
// producer, opens its first device, enables intensity and disparity in one
// multi-part buffer, grabs a few buffers (keeping copies of their parts) and
// then writes the parts as images (the disparity also in false colour), with
// the frame rate of the grabbing, the sizes of the parts and the share of
// valid disparities.
//
//   qz_depth_stream <producer.cti> <output folder> [buffers]
#include <gimage/imageio.h>
#include <qzg/qzg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The grab loop compares these with each part's purpose ID; parts with another ID are skipped.
constexpr uint64_t kPurposeIntensity = 1;
constexpr uint64_t kPurposeDisparity = 8;

// The colour of a disparity between 0 and the largest one: blue far, red near.
void falseColour(float t, unsigned char rgb[3])
{
  // The three ramps are the same trapezoid, shifted by a quarter of the range. At t = 0 only blue
  // is lit, at half strength (0, 0, 127); t = 0.5 gives (127, 255, 127) and t = 1 gives (127, 0,
  // 0).
  t = std::min(std::max(t, 0.0f), 1.0f);
  const float r = std::min(std::max(1.5f - std::abs(4.0f * t - 3.0f), 0.0f), 1.0f);
  const float g = std::min(std::max(1.5f - std::abs(4.0f * t - 2.0f), 0.0f), 1.0f);
  const float b = std::min(std::max(1.5f - std::abs(4.0f * t - 1.0f), 0.0f), 1.0f);
  rgb[0] = static_cast<unsigned char>(255.0f * r);
  rgb[1] = static_cast<unsigned char>(255.0f * g);
  rgb[2] = static_cast<unsigned char>(255.0f * b);
}

// A copy of one image part of a grabbed buffer.
struct Part
{
  long width = 0;
  long height = 0;
  uint64_t pixelFormat = 0;
  // Stays empty when a buffer has no such part, which is how the writing loop knows to skip it.
  std::vector<unsigned char> data;
};

// Takes as many bytes as the part reports, without looking at the format. The writers interpret
// them later, when the stream is already closed, so the copy must own its data.
Part copyPart(const qzg::Buffer& buffer, uint32_t part)
{
  Part copy;
  copy.width = static_cast<long>(buffer.getWidth(part));
  copy.height = static_cast<long>(buffer.getHeight(part));
  copy.pixelFormat = buffer.getPixelFormat(part);
  const auto* data = static_cast<const unsigned char*>(buffer.getBase(part));
  copy.data.assign(data, data + buffer.getSize(part));
  return copy;
}

// Writes the disparity part (1/16 pixels, 0 invalid) as a 16-bit image and in
// false colour; returns the share of valid pixels.
double writeDisparity(const Part& part, const std::string& stem)
{
  const long w = part.width;
  const long h = part.height;
  const unsigned char* data = part.data.data();
  gimage::ImageU16 raw(w, h, 1);
  long valid = 0;
  // Starting at 1 keeps the divisor below above zero and changes no result, as a valid value is at
  // least 1.
  unsigned largest = 1;
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y * w + x);
      // The low byte comes first: the bytes 0x28 0x01 give 296, which is 18.5 pixels.
      const unsigned value = data[2 * i] | (data[2 * i + 1] << 8);
      raw[0][y][x] = static_cast<unsigned short>(value);
      if (value) {
        ++valid;
        largest = std::max(largest, value);
      }
    }
  gimage::ImageU8 colour(w, h, 3);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      // Invalid pixels keep this black, which falseColour() does not give for any valid value. The
      // others are scaled by the largest value of this image, so the same colour can mean
      // different disparities in two frames.
      unsigned char rgb[3] = {0, 0, 0};
      if (raw[0][y][x])
        falseColour(static_cast<float>(raw[0][y][x]) / static_cast<float>(largest), rgb);
      for (int p = 0; p < 3; ++p)
        colour[p][y][x] = rgb[p];
    }
  gimage::getImageIO().save(raw, (stem + "_disparity16.png").c_str());
  gimage::getImageIO().save(colour, (stem + "_disparity.png").c_str());
  return w * h > 0 ? static_cast<double>(valid) / static_cast<double>(w * h) : 0.0;
}

void writeIntensity(const Part& part, const std::string& stem)
{
  const long w = part.width;
  const long h = part.height;
  // This one format is read as three interleaved bytes per pixel, any other as a single byte per
  // pixel.
  const bool rgb = part.pixelFormat == 0x02180014;
  const int planes = rgb ? 3 : 1;
  const unsigned char* data = part.data.data();
  // The image is addressed by plane, the part by pixel. In a colour image 640 wide, plane 1 of the
  // pixel x = 2, y = 1 comes from byte (640 + 2) * 3 + 1 = 1927.
  gimage::ImageU8 image(w, h, planes);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      for (int p = 0; p < planes; ++p)
        image[p][y][x] = data[(static_cast<size_t>(y * w + x)) * static_cast<size_t>(planes) + static_cast<size_t>(p)];
  gimage::getImageIO().save(image, (stem + "_intensity.png").c_str());
}

// The inner return ends both loops at the first device found, so interfaces without devices are
// passed over. Null means that no interface has one.
std::shared_ptr<qzg::Device> firstDevice(const std::shared_ptr<qzg::System>& system)
{
  for (const auto& iface : system->getInterfaces())
    for (const auto& device : iface->getDevices())
      return device;
  return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: qz_depth_stream <producer.cti> <output folder> [buffers]\n");
    return 2;
  }
  const std::string output = argv[2];
  // atoi() gives 0 for text that is no number, which the lower bound turns into one buffer. At
  // least one is needed because grabbed.back() is read after the loop.
  const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  try {
    std::filesystem::create_directories(output);
    // Has to come before getSystems(), which looks for producers in the path set here.
    qzg::System::setSystemsPath(argv[1], "");
    std::shared_ptr<qzg::System> system;
    for (const auto& s : qzg::System::getSystems())
      if (!system)
        system = s;
    if (!system)
      throw std::runtime_error("no producer loaded");
    system->open();
    std::printf("producer: %s %s %s\n", system->getVendor().c_str(), system->getModel().c_str(),
                system->getVersion().c_str());
    std::shared_ptr<qzg::Device> device = firstDevice(system);
    if (!device)
      throw std::runtime_error("no device found (is QZ_SGM_TEST_INTERFACE_DIR set?)");
    // Control access is needed because the component settings and the acquisition commands below
    // change the device's state.
    device->open(qzg::Device::CONTROL);
    const qzg::NodeMapPtr features = device->getRemoteNodeMap();
    std::printf("device: %s %s, serial %s, %lldx%lld\n", qzg::getString(features, "DeviceVendorName").c_str(),
                qzg::getString(features, "DeviceModelName").c_str(),
                qzg::getString(features, "DeviceSerialNumber").c_str(),
                static_cast<long long>(qzg::getInteger(features, "Width")),
                static_cast<long long>(qzg::getInteger(features, "Height")));

    qzg::setEnum(features, "AcquisitionMultiPartMode", "SynchronizedComponents", true);
    // The selector decides which component the next ComponentEnable applies to, so the two calls
    // must stay in this order. Unwanted components are switched off explicitly, so the result does
    // not depend on how the device was left.
    for (const char* component : {"Intensity", "IntensityCombined", "Disparity", "Confidence", "Error"}) {
      qzg::setEnum(features, "ComponentSelector", component, true);
      const std::string name = component;
      qzg::setBoolean(features, "ComponentEnable", name == "Intensity" || name == "Disparity", true);
    }

    std::vector<std::shared_ptr<qzg::Stream>> streams = device->getStreams();
    if (streams.empty())
      throw std::runtime_error("device has no data stream");
    std::shared_ptr<qzg::Stream> stream = streams.front();
    stream->open();
    // The host side is streaming before the device is told to send; the shutdown below goes the
    // opposite way.
    stream->startStreaming();
    qzg::callCommand(features, "AcquisitionStart", true);

    // Only grabbing and copying are timed; the images are written afterwards.
    struct Grabbed
    {
      Part intensity;
      Part disparity;
    };
    std::vector<Grabbed> grabbed;
    auto first = std::chrono::steady_clock::now();
    auto last = first;
    while (static_cast<int>(grabbed.size()) < count) {
      // The timeout, in milliseconds, applies to each grab and not to the whole run.
      const qzg::Buffer* buffer = stream->grab(20000);
      if (!buffer)
        throw std::runtime_error("no buffer within 20 s");
      // An incomplete buffer is neither counted nor timed, so the loop still collects the
      // requested number of complete ones.
      if (buffer->getIsIncomplete())
        continue;
      last = std::chrono::steady_clock::now();
      // The clock starts at the first complete buffer, which leaves the start-up delay out of the
      // frame rate.
      if (grabbed.empty())
        first = last;
      const uint32_t parts = buffer->getNumberOfParts();
      std::printf("buffer %zu: frame %llu, %u parts\n", grabbed.size(),
                  static_cast<unsigned long long>(buffer->getFrameID()), parts);
      Grabbed copy;
      for (uint32_t part = 0; part < parts; ++part) {
        const uint64_t purpose = buffer->getDataPurposeID(part);
        if (purpose == kPurposeIntensity)
          copy.intensity = copyPart(*buffer, part);
        else if (purpose == kPurposeDisparity)
          copy.disparity = copyPart(*buffer, part);
      }
      grabbed.push_back(std::move(copy));
    }
    qzg::callCommand(features, "AcquisitionStop", true);
    stream->stopStreaming();
    stream->close();
    device->close();
    system->close();
    qzg::System::clearSystems();
    const double seconds = std::chrono::duration<double>(last - first).count();
    // n buffers span n - 1 intervals: 5 buffers over 0.16 s are 4 / 0.16 = 25 Hz. A single buffer
    // gives no rate.
    if (grabbed.size() > 1 && seconds > 0.0)
      std::printf("frame rate: %.2f Hz (grabbing only)\n", static_cast<double>(grabbed.size() - 1) / seconds);
    const Grabbed& sizes = grabbed.back();
    std::printf("intensity: %ldx%ld, disparity: %ldx%ld\n", sizes.intensity.width, sizes.intensity.height,
                sizes.disparity.width, sizes.disparity.height);

    // Overwritten by each frame with a disparity part, so the share printed is that of the last
    // such frame, not an average.
    double validShare = 0.0;
    for (size_t i = 0; i < grabbed.size(); ++i) {
      const std::string stem = output + "/frame" + std::to_string(i);
      if (!grabbed[i].intensity.data.empty())
        writeIntensity(grabbed[i].intensity, stem);
      if (!grabbed[i].disparity.data.empty())
        validShare = writeDisparity(grabbed[i].disparity, stem);
    }
    std::printf("valid disparities: %.1f %%\n", 100.0 * validShare);
    std::printf("images written to %s\n", output.c_str());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "qz_depth_stream: %s\n", ex.what());
    // The stream, device and system pointers of the try block are already released by unwinding
    // when this runs.
    qzg::System::clearSystems();
    return 1;
  }
  return 0;
}
