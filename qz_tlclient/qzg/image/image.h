// A copy of one image part of a grabbed buffer that outlives the next grab,
// and a bounded list of such copies found by timestamp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace qzg {

class Buffer;

class Image
{
public:
  // GenTLException "Image::Image(): Now image available." when the part holds no image.
  Image(const Buffer* buffer, uint32_t part);

  const uint8_t* getPixels() const { return m_pixels.data(); }
  // Bytes copied: the smaller of the buffer's filled size and the part's size.
  size_t getDataSize() const { return m_pixels.size(); }
  uint64_t getTimestampNS() const { return m_timestamp; }
  size_t getWidth() const { return m_width; }
  size_t getHeight() const { return m_height; }
  size_t getXOffset() const { return m_xoffset; }
  size_t getYOffset() const { return m_yoffset; }
  size_t getXPadding() const { return m_xpadding; }
  size_t getYPadding() const { return m_ypadding; }
  uint64_t getFrameID() const { return m_frameid; }
  uint64_t getPixelFormat() const { return m_pixelformat; }
  bool isBigEndian() const { return m_bigendian; }

private:
  std::vector<uint8_t> m_pixels;
  uint64_t m_timestamp = 0;
  size_t m_width = 0;
  size_t m_height = 0;
  size_t m_xoffset = 0;
  size_t m_yoffset = 0;
  size_t m_xpadding = 0;
  size_t m_ypadding = 0;
  uint64_t m_frameid = 0;
  uint64_t m_pixelformat = 0;
  bool m_bigendian = false;
};

// The newest images, at most `maxsize` (at least 1), oldest first.
class ImageList
{
public:
  explicit ImageList(size_t maxsize);

  void add(const std::shared_ptr<const Image>& image);
  // Copies the buffer's part; the image constructor's failure leaves the list as it is.
  void add(const Buffer* buffer, uint32_t part);
  // Removes every image with a timestamp up to `timestamp`.
  void removeOld(uint64_t timestamp);
  // The first image's timestamp, 0 when empty.
  uint64_t getOldestTime() const;
  // The first image of exactly that timestamp.
  std::shared_ptr<const Image> find(uint64_t timestamp) const;
  // The image nearest to it (the earlier one of two as near), when nearer than
  // `tolerance`; tolerance 0 asks for the exact timestamp.
  std::shared_ptr<const Image> find(uint64_t timestamp, uint64_t tolerance) const;

private:
  size_t m_maxsize;
  std::deque<std::shared_ptr<const Image>> m_list;
};

} // namespace qzg
