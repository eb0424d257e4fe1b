#ifndef GMATH_SVD_H
#define GMATH_SVD_H

#include <gmath/linalg/matrix.h>

namespace gmath
{

/**
  Singular value decomposition A = U * S * V^T of the m x n matrix A
  (Golub-Kahan-Reinsch: Householder bidiagonalisation, then implicitly
  shifted QR sweeps).

  U becomes m x nu with nu = n if thin is true and n < m, else nu = m. W gets
  min(n, m + 1) elements: the singular values, non-negative and in descending
  order (the last is 0 when m < n). V becomes n x n. Column i of U and of V
  belong to W[i]; the last column of V is the right singular vector of the
  smallest singular value.

  The number of QR sweeps is bounded, so that input with infinite or
  not-a-number elements ends (with results that are not meaningful). A matrix
  without rows or columns gives zero-sized or zero outputs and V = identity.
*/
void svd(const Matrix<double> &A, Matrix<double> &U, Vector<double> &W, Matrix<double> &V,
         bool thin=false);

}

#endif
