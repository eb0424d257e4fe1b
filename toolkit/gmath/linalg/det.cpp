/*
 * Multiplies the pivots of an in-place elimination, one column per pass, and flips the sign for
 * each row swap.
 */
#include <gmath/linalg/det.h>

#include <cmath>
#include <utility>

namespace gmath
{

double det(Matrix<double> &A)
{
  const int r=A.getRows();
  const int c=A.getCols();
  const int n=std::min(r, c);

  if (n < 1)
  {
    return 1;
  }

  double rowmax=0;

  for (int i=0; i<r; i++)
  {
    double sum=0;
    for (int j=0; j<c; j++) sum+=std::abs(A(i, j));
    rowmax=std::max(rowmax, sum);
  }

  // Taken before the elimination changes the row sums; a 2x2 matrix with rowmax 3 gives 6*2^-52.
  const double threshold=rowmax*std::max(r, c)*std::ldexp(1.0, -52);

  double d=1;

  for (int k=0; k<n; k++)
  {
    int pr=k;

    for (int i=k+1; i<r; i++)
    {
      if (std::abs(A(i, k)) > std::abs(A(pr, k)))
      {
        pr=i;
      }
    }

    const double p=A(pr, k);

    // a zero pivot also counts as singular (the threshold of an all-zero
    // matrix is 0)

    if (threshold > std::abs(p) || p == 0)
    {
      return 0;
    }

    if (pr != k)
    {
      for (int j=k; j<c; j++) std::swap(A(k, j), A(pr, j));
      // [0 2; 3 4] swaps once and has the pivots 3 and 2, so the result is -6.
      d=-d;
    }

    for (int j=k; j<c; j++) A(k, j)/=p;

    for (int i=0; i<r; i++)
    {
      if (i != k)
      {
        const double f=A(i, k);
        for (int j=k; j<c; j++) A(i, j)-=f*A(k, j);
      }
    }

    d*=p;
  }

  return d;
}

double det(const Matrix<double> &A)
{
  // B is not const, so the call selects the overwriting overload and not this one again.
  Matrix<double> B(A);
  return det(B);
}

}
