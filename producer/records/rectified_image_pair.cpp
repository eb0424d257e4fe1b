#include <records/rectified_image_pair.h>

#include <utility>

namespace GenTLCore {
namespace qz_depth_engine {

RectifiedImagePair::RectifiedImagePair(std::shared_ptr<ImagePool<unsigned char>> imagePool,
                                       std::shared_ptr<const RawImagePair> rawPair)
    : pool(std::move(imagePool)), raw(std::move(rawPair))
{
  left = pool->getImage();
  right = pool->getImage();
}

RectifiedImagePair::~RectifiedImagePair()
{
  pool->putImage(left);
  pool->putImage(right);
  // raw is released before pool (reverse order of the members).
}

} // namespace qz_depth_engine
} // namespace GenTLCore
