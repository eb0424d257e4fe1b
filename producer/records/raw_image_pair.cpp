/*
 * Fills the two images of a pair, which are lent by a pool for the lifetime of the pair. A grabbed
 * buffer is first described by imagePart and then converted by convertBufferToImage, the left
 * image from the upper half of a combined part and the right one from the lower; finished images
 * go through copyPairImage instead. Each side is set by its own call, so success on one says
 * nothing about the other.
 */
#include <records/raw_image_pair.h>

#include <qzg/modules/buffer.h>

#include <utility>

namespace GenTLCore {
namespace qz_depth_engine {

RawImagePair::RawImagePair(std::shared_ptr<ImagePool<unsigned char>> imagePool) : pool(std::move(imagePool))
{
  // Uses the member, because the parameter is empty after the move.
  left = pool->getImage();
  right = pool->getImage();
}

RawImagePair::~RawImagePair()
{
  pool->putImage(left);
  pool->putImage(right);
}

bool RawImagePair::setLeftFromBuffer(const RawBufferPart& part, bool combined, bool monochrome, int downscale)
{
  return convertBufferToImage(*left, part, combined, true, monochrome, downscale);
}

bool RawImagePair::setRightFromBuffer(const RawBufferPart& part, bool combined, bool monochrome, int downscale)
{
  return convertBufferToImage(*right, part, combined, false, monochrome, downscale);
}

bool RawImagePair::setLeftFromBuffer(const qzg::Buffer& buffer, bool combined, bool monochrome, int downscale)
{
  return setLeftFromBuffer(imagePart(buffer), combined, monochrome, downscale);
}

bool RawImagePair::setRightFromBuffer(const qzg::Buffer& buffer, bool combined, bool monochrome, int downscale)
{
  return setRightFromBuffer(imagePart(buffer), combined, monochrome, downscale);
}

RawBufferPart imagePart(const qzg::Buffer& buffer)
{
  RawBufferPart part;
  // Only the pointer is taken and no pixels are copied, so the part is usable only while the
  // buffer's memory is valid.
  part.base = static_cast<const uint8_t*>(buffer.getBase(0));
  part.size = buffer.getSize(0);
  part.width = buffer.getWidth(0);
  part.height = buffer.getHeight(0);
  part.xPadding = buffer.getXPadding(0);
  part.pixelFormat = buffer.getPixelFormat(0);
  return part;
}

void RawImagePair::setLeftFromImage(const gimage::Image<unsigned char>& image, bool keepColour)
{
  copyPairImage(*left, image, keepColour);
}

void RawImagePair::setRightFromImage(const gimage::Image<unsigned char>& image, bool keepColour)
{
  copyPairImage(*right, image, keepColour);
}

void copyPairImage(gimage::Image<unsigned char>& target, const gimage::Image<unsigned char>& image, bool keepColour)
{
  if (image.getDepth() == 3 && !keepColour)
    gimage::convertToGrey(target, image);
  else
    target = image;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
