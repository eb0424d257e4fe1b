/*
 * Parses a 3x3 matrix text straight into a, so a failure midway can leave a partly overwritten.
 */
#include <gmath/linalg/smatrix.h>

namespace gmath
{

std::istream &operator>>(std::istream &in, SMatrix<double, 3, 3> &a)
{
  char c=0;

  if (!(in >> c) || c != '[')
  {
    in.setstate(std::ios::failbit);
    return in;
  }

  for (int i=0; i<3 && in.good(); i++)
  {
    for (int j=0; j<3 && (in >> a[i][j]); j++)
    { }

    // Cleared so that a failed read cannot pass off the previous row's separator as this one.
    c=0;
    in >> c;

    if (i < 2 && c != ';')
    {
      in.setstate(std::ios::failbit);
    }
  }

  if (in.fail() || c != ']')
  {
    in.setstate(std::ios::failbit);
  }

  return in;
}

}
