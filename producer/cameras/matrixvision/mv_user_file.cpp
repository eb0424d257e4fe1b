/*
 * Moves the pair's calibration between the left camera's user file and the properties the driver
 * works with. The file holds the calibration for full-size images, while a driver with downscaling
 * works with a reduced one. Reading therefore shrinks camera matrices and sizes, and before
 * writing the caller enlarges them again with fullSizeCalibration(). Reading reports failures
 * through the log and an empty result, writing through exceptions.
 */
#include <cameras/matrixvision/mv_user_file.h>

#include <gentlcore/os/log.h>
#include <gmath/linalg/smatrix.h>
#include <gutil/exception.h>

#include <GenApi/FileProtocolAdapter.h>
#include <GenApi/Filestream.h>
#include <GenApi/NodeMapRef.h>

#include <sstream>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {
namespace mvpair {

namespace {

const char* const kUserFile = "UserFile";
// Larger files hold something else than a calibration.
const int64_t kMaxCalibrationSize = 8192;

// Every element of the camera matrix but the last one multiplied by `factor`
// (a division when it is below 1), the last one 1.
void scaleCameraMatrix(gutil::Properties& calibration, const char* key, double factor)
{
  if (calibration.find(key) == calibration.end())
    return;
  gmath::SMatrix<double, 3, 3> a;
  calibration.getValue(key, a);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      a[i][j] *= factor;
  // The loop has scaled this element too. Halving turns a focal length of 1100 into 550, but the
  // last element must be 1 again for the matrix to stay a valid projection.
  a[2][2] = 1;
  calibration.putValue(key, a);
}

bool hasSize(const gutil::Properties& calibration)
{
  return calibration.find("camera.0.width") != calibration.end() &&
         calibration.find("camera.0.height") != calibration.end();
}

void reduce(gutil::Properties& calibration, int downscale)
{
  scaleCameraMatrix(calibration, "camera.0.A", 1.0 / downscale);
  scaleCameraMatrix(calibration, "camera.1.A", 1.0 / downscale);
  // Without both sizes of camera 0 only the matrices are reduced. Otherwise camera 0's size is
  // used for both cameras.
  if (!hasSize(calibration))
    return;
  int width = 0;
  int height = 0;
  calibration.getValue("camera.0.width", width);
  calibration.getValue("camera.0.height", height);
  // Rounds up like the driver's getWidth() and getHeight(): 1281 pixels at downscale 2 become 641.
  width = (width + downscale - 1) / downscale;
  height = (height + downscale - 1) / downscale;
  for (const char* key : {"camera.0.width", "camera.1.width"})
    calibration.putValue(key, width);
  for (const char* key : {"camera.0.height", "camera.1.height"})
    calibration.putValue(key, height);
}

} // namespace

gutil::Properties readUserFileCalibration(const qzg::NodeMapPtr& left, const char* logTag, int downscale)
{
  gutil::Properties calibration;
  try {
    GenApi::FileProtocolAdapter adapter;
    // The null check comes first, as the node map is dereferenced right after it.
    if (!left || !adapter.attach(left->_Ptr()) || !adapter.openFile(kUserFile, std::ios::in)) {
      QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, "Cannot open user file");
      return calibration;
    }
    // Closes the file whatever happens while it is read.
    struct Closer
    {
      GenApi::FileProtocolAdapter& adapter;
      // Declared after the adapter, so it is destroyed first and the adapter still exists when the
      // file is closed.
      ~Closer() { adapter.closeFile(kUserFile); }
    } closer{adapter};
    // Read from the camera and not from the cache, since the file may have been rewritten
    // meanwhile.
    const int64_t size = qzg::getInteger(left, "FileSize", nullptr, nullptr, true, true);
    if (size >= kMaxCalibrationSize) {
      QZ_TL_LOG(logTag, LOG_LEVEL_WARN, "User file does not contain calibration data");
      return calibration;
    }
    std::vector<char> data(static_cast<size_t>(size > 0 ? size : 0), '\0');
    // An empty file needs no transfer and parses as empty text. A short read skips the parsing,
    // which leaves the calibration empty.
    if (data.empty() || adapter.read(data.data(), 0, static_cast<std::streamsize>(data.size()), kUserFile) ==
                            static_cast<std::streamsize>(data.size())) {
      std::istringstream in(std::string(data.begin(), data.end()));
      calibration.load(in);
      if (downscale > 1)
        reduce(calibration, downscale);
      QZ_TL_LOG(logTag, LOG_LEVEL_INFO, "Calibration data loaded");
    }
  } catch (const std::exception& e) {
    QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, e.what());
    // The exception may come after some of the keys were loaded or reduced; a partial calibration
    // must not be returned.
    calibration.clear();
  }
  return calibration;
}

void writeUserFileCalibration(const qzg::NodeMapPtr& left, const gutil::Properties& calibration)
{
  GenApi::ODevFileStream out;
  if (left)
    out.open(left->_Ptr(), kUserFile, std::ios::out | std::ios::trunc);
  // A file that cannot be opened would leave the calibration where it was
  // while the caller believes it stored.
  if (!left || !out.is_open() || !out)
    throw gutil::IOException("Cannot open user file");
  calibration.save(out);
  // Closing sends what is still buffered, so a failed transfer may show only in the check after
  // it.
  out.close();
  if (!out)
    throw gutil::IOException("Cannot write user file");
}

gutil::Properties fullSizeCalibration(const gutil::Properties& calibration, int downscale, int64_t width,
                                      int64_t height)
{
  gutil::Properties full = calibration;
  if (downscale < 2)
    return full;
  scaleCameraMatrix(full, "camera.0.A", downscale);
  scaleCameraMatrix(full, "camera.1.A", downscale);
  // The sizes come from the caller because the reduction rounds up: 641 * 2 would give 1282 for an
  // image 1281 pixels wide.
  if (hasSize(full)) {
    for (const char* key : {"camera.0.width", "camera.1.width"})
      full.putValue(key, width);
    for (const char* key : {"camera.0.height", "camera.1.height"})
      full.putValue(key, height);
  }
  return full;
}

} // namespace mvpair
} // namespace qz_depth_engine
} // namespace GenTLCore
