/*
 * Copies one image part out of a grabbed buffer, keeps such copies in a bounded list and averages
 * pixel blocks of a copy. The Image constructor reads every field from the buffer once, so later
 * use of the copy no longer touches the buffer. ImageList appends at the back and drops from the
 * front, and its searches start at the front, so arrival order decides between equal candidates.
 * getPixelColor limits its rows by the number of bytes copied as well as by the height.
 */
#include "image.h"

#include "pixel_formats.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/modules/buffer.h>

#include <algorithm>
#include <cstring>

namespace qzg {

Image::Image(const Buffer* buffer, uint32_t part)
{
  if (!buffer || !buffer->getImagePresent(part))
    throw GenTLException("Image::Image(): Now image available.");
  m_timestamp = buffer->getTimestampNS();
  m_width = buffer->getWidth(part);
  m_height = buffer->getHeight(part);
  m_xoffset = buffer->getXOffset(part);
  m_yoffset = buffer->getYOffset(part);
  m_xpadding = buffer->getXPadding(part);
  m_ypadding = buffer->getYPadding();
  m_frameid = buffer->getFrameID();
  m_pixelformat = buffer->getPixelFormat(part);
  m_bigendian = buffer->isBigEndian();
  // A frame cut short copies fewer bytes than its size suggests: 1000 filled of 4000 gives 1000,
  // while width and height keep the reported values.
  const size_t size = std::min(buffer->getSizeFilled(), buffer->getSize(part));
  const uint8_t* base = static_cast<const uint8_t*>(buffer->getBase(part));
  if (base && size > 0)
    m_pixels.assign(base, base + size);
}

ImageList::ImageList(size_t maxsize) : m_maxsize(maxsize > 0 ? maxsize : 1) {}

void ImageList::add(const std::shared_ptr<const Image>& image)
{
  m_list.push_back(image);
  while (m_list.size() > m_maxsize)
    m_list.pop_front();
}

void ImageList::add(const Buffer* buffer, uint32_t part) { add(std::make_shared<const Image>(buffer, part)); }

void ImageList::removeOld(uint64_t timestamp)
{
  // Each entry is tested, since the list is in order of arrival and nothing here sorts it by
  // timestamp.
  m_list.erase(std::remove_if(m_list.begin(), m_list.end(),
                              [&](const std::shared_ptr<const Image>& i) { return i->getTimestampNS() <= timestamp; }),
               m_list.end());
}

uint64_t ImageList::getOldestTime() const { return m_list.empty() ? 0 : m_list.front()->getTimestampNS(); }

std::shared_ptr<const Image> ImageList::find(uint64_t timestamp) const
{
  for (const std::shared_ptr<const Image>& i : m_list)
    if (i->getTimestampNS() == timestamp)
      return i;
  return nullptr;
}

std::shared_ptr<const Image> ImageList::find(uint64_t timestamp, uint64_t tolerance) const
{
  if (tolerance == 0)
    return find(timestamp);
  std::shared_ptr<const Image> nearest;
  uint64_t best = 0;
  for (const std::shared_ptr<const Image>& i : m_list) {
    const uint64_t t = i->getTimestampNS();
    const uint64_t d = t > timestamp ? t - timestamp : timestamp - t;
    // The strict comparison keeps the first of two equal distances: for 100, an entry of 90 stays
    // ahead of a later one of 110.
    if (!nearest || d < best) {
      nearest = i;
      best = d;
    }
  }
  // The tolerance itself is excluded: a distance of 10 fails a tolerance of 10.
  return nearest && best < tolerance ? nearest : nullptr;
}

namespace {

// Bytes of one row of the format before the padding; 0 for formats without a colour.
size_t rowBytes(uint64_t format, size_t width)
{
  switch (format) {
  case Mono8: return width;
  case RGB8: return 3 * width;
  case YCbCr411_8: return width / 4 * 6;
  case YCbCr422_8:
  case YUV422_8: return width / 4 * 8;
  default: return 0;
  }
}

} // namespace

void getPixelColor(uint8_t rgb[3], const std::shared_ptr<const Image>& image, uint32_t ds, uint32_t i, uint32_t k)
{
  if (!image)
    return;
  const uint64_t format = image->getPixelFormat();
  const size_t width = image->getWidth();
  // Packed images narrower than four pixels also end here, because they have no whole group.
  if (rowBytes(format, width) == 0)
    return;
  if (ds == 0)
    ds = 1;
  const size_t stride = rowBytes(format, width) + image->getXPadding();
  // Only pixels inside the image and inside the copied bytes count; packed
  // rows end with their last whole group.
  const size_t columns = format == Mono8 || format == RGB8 ? width : width / 4 * 4;
  size_t rows = image->getHeight();
  // The division drops a row that was copied only in part: 1000 bytes with a stride of 640 leave
  // one row.
  if (stride > 0)
    rows = std::min(rows, image->getDataSize() / stride);
  // Widened before multiplying, as the product of two 32-bit values may not fit in 32 bits. With
  // ds 2, block 3 covers columns 6 and 7.
  const uint64_t x0 = uint64_t{i} * ds, y0 = uint64_t{k} * ds;
  uint32_t sum[3] = {0, 0, 0};
  uint32_t count = 0;
  for (uint64_t y = y0; y < y0 + ds && y < rows; ++y) {
    const uint8_t* row = image->getPixels() + y * stride;
    for (uint64_t x = x0; x < x0 + ds && x < columns; ++x) {
      uint8_t c[3];
      if (format == Mono8) {
        c[0] = c[1] = c[2] = row[x];
      } else if (format == RGB8) {
        std::memcpy(c, row + 3 * x, 3);
      } else if (format == YCbCr411_8) {
        convertYCbCr411PixelToRgb(c, row, static_cast<int>(x));
      } else {
        convertYCbCr422PixelToRgb(c, row, static_cast<int>(x));
      }
      for (int j = 0; j < 3; ++j)
        sum[j] += c[j];
      ++count;
    }
  }
  // No pixel was inside, so the output stays as it was and the division by zero below is avoided.
  if (count == 0)
    return;
  for (int j = 0; j < 3; ++j)
    rgb[j] = static_cast<uint8_t>(sum[j] / count);
}

} // namespace qzg
