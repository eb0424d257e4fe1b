// Reusable images of one pixel type, lent to the records of the pipeline.
#pragma once

#include <gimage/image.h>

#include <memory>
#include <mutex>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// Every producer of pairs owns one pool; a record takes its images from it
// and gives them back when the record ends, in whichever thread that is.
// Free images are handed out last in first out, so the image returned most
// recently (usually already of the right size) is used again first. The pool
// keeps every image given back until it is destroyed itself.
template <class T>
class ImagePool
{
public:
  // The most recently returned free image, or a new empty one (1 plane,
  // 0 x 0) when none is free.
  std::shared_ptr<gimage::Image<T>> getImage()
  {
    {
      std::lock_guard<std::mutex> guard(mutex);
      if (!images.empty()) {
        std::shared_ptr<gimage::Image<T>> image = std::move(images.back());
        images.pop_back();
        return image;
      }
    }
    return std::make_shared<gimage::Image<T>>();
  }

  // Takes the image back; null is ignored.
  void putImage(const std::shared_ptr<gimage::Image<T>>& image)
  {
    if (!image)
      return;
    std::lock_guard<std::mutex> guard(mutex);
    images.push_back(image);
  }

private:
  std::vector<std::shared_ptr<gimage::Image<T>>> images;
  std::mutex mutex;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
