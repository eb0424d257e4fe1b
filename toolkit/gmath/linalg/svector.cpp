/*
 * Accepts a bracketed triple by formatted extraction; elements read before a failure stay stored
 * in the vector.
 */
#include <gmath/linalg/svector.h>

namespace gmath
{

std::istream &operator>>(std::istream &in, SVector<double, 3> &a)
{
  char c=0;

  if (!(in >> c) || c != '[')
  {
    in.setstate(std::ios::failbit);
    return in;
  }

  for (int i=0; i<3 && (in >> a[i]); i++)
  { }

  if (in.fail() || !(in >> c) || c != ']')
  {
    in.setstate(std::ios::failbit);
  }

  return in;
}

}
