#ifndef GMATH_DET_H
#define GMATH_DET_H

#include <gmath/linalg/matrix.h>

namespace gmath
{

/**
  Determinant by Gauss-Jordan elimination with partial pivoting; A is
  overwritten by the elimination. A pivot below (largest absolute row sum) *
  max(rows, cols) * 2^-52, or a zero pivot, gives 0. A matrix without rows or
  columns gives 1. For a non-square matrix the result is the signed product
  of the first min(rows, cols) pivots.
*/
double det(Matrix<double> &A);

/** As det(Matrix<double>&) on a copy; A is not changed. */
double det(const Matrix<double> &A);

}

#endif
