/*
 * Constructs a disparity record that shares ownership of its rectified pair and allocates the
 * three float planes.
 */
#include <records/disparity_image.h>

#include <utility>

namespace GenTLCore {
namespace qz_depth_engine {

DisparityImage::DisparityImage(std::shared_ptr<const RectifiedImagePair> rectifiedPair, long width, long height)
    : pair(std::move(rectifiedPair)), disparity(width, height, 3)
{
}

} // namespace qz_depth_engine
} // namespace GenTLCore
