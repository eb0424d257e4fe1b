// A buffer for the unit tests whose info hooks answer zeros (and frame 77).
#pragma once

#include <gentlcore/stream/buffer.h>

#include <vector>

namespace qztest {

using namespace GenTLCore;
using namespace GenTL;

// Concrete GenTLBuffer with the base constructors inherited. The numeric and bool hooks go through
// Zero, except the frame ID, while the two public counters record calls to the void hooks, which
// have no return value a test could check.
class PlainBuffer : public GenTLBuffer
{
public:
  using GenTLBuffer::GenTLBuffer;
  int resized = 0;
  int copiedInfo = 0;

  GC_ERROR GetTimestampNs(uint64_t& v) override { return Zero(v); }
  GC_ERROR GetTimestamp(uint64_t& v) override { return Zero(v); }
  GC_ERROR GetWidth(size_t& v) override { return Zero(v); }
  GC_ERROR GetHeight(size_t& v) override { return Zero(v); }
  GC_ERROR GetXOffset(size_t& v) override { return Zero(v); }
  GC_ERROR GetYOffset(size_t& v) override { return Zero(v); }
  GC_ERROR GetXPadding(size_t& v) override { return Zero(v); }
  GC_ERROR GetYPadding(size_t& v) override { return Zero(v); }
  GC_ERROR GetDeliveredImageHeight(size_t& v) override { return Zero(v); }
  GC_ERROR GetFrameID(uint64_t& v) override
  {
    // Differs from the zero of the other hooks, so a value that came through here can be told from
    // a cleared output.
    v = 77;
    return GC_ERR_SUCCESS;
  }
  GC_ERROR GetImagePresent(bool& v) override { return Zero(v); }
  GC_ERROR GetImageOffset(size_t& v) override { return Zero(v); }
  GC_ERROR GetPayloadType(int32_t& v) override { return Zero(v); }
  GC_ERROR GetPixelFormat(uint64_t& v) override { return Zero(v); }
  GC_ERROR GetPixelFormatNamespace(int32_t& v) override { return Zero(v); }
  GC_ERROR GetDeliveredChunkPayloadSize(size_t& v) override { return Zero(v); }
  GC_ERROR GetChunkLayoutID(uint64_t& v) override { return Zero(v); }
  // The string stays as the caller passed it, although the call succeeds.
  GC_ERROR GetFileName(std::string&) override { return GC_ERR_SUCCESS; }
  GC_ERROR GetPixelEndianness(int32_t& v) override { return Zero(v); }
  GC_ERROR GetContainsChunkData(bool& v) override { return Zero(v); }
  // The list is not touched either: an empty vector stays empty.
  GC_ERROR ParseChunkData(std::vector<SINGLE_CHUNK_DATA>&) override { return GC_ERR_SUCCESS; }
  // Counts the call and takes nothing from the other buffer.
  void CopyProducerInfoFrom(GenTLBuffer&) override { ++copiedInfo; }
  void OnStorageResized() override { ++resized; }

private:
  // T is deduced from the hook's output argument, so one helper serves the integers and bool
  // alike.
  template <class T>
  static GC_ERROR Zero(T& v)
  {
    v = T{};
    return GC_ERR_SUCCESS;
  }
};

} // namespace qztest
