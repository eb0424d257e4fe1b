/*
 * Builds property keys: "R" gives "camera.0.R" for id 0, "camera.R" for -1.
 */
#include <gmath/camera/camerakey.h>

namespace gmath
{

std::string getCameraKey(const char *key, int id)
{
  std::string ret="camera.";

  if (id >= 0)
  {
    ret+=std::to_string(id);
    ret+='.';
  }

  return ret+key;
}

}
