#ifndef GMATH_CAMERAKEY_H
#define GMATH_CAMERAKEY_H

#include <string>

namespace gmath
{

/** Property key of a camera's parameter: "camera.", then for id >= 0 the id
    in decimal and ".", then key. */
std::string getCameraKey(const char *key, int id);

}

#endif
