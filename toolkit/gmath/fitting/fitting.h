#ifndef GMATH_FITTING_H
#define GMATH_FITTING_H

namespace gmath
{

/**
  Residual function for slmdif: writes the m residuals at the n unknowns x
  into fvec and returns 0. data is the caller's pointer, passed through.
*/
typedef int (*DifferenceResidualFunction)(int n, double *x, int m, double *fvec, void *data);

/**
  Residual function for slmder: if fvec is not null, writes the m residuals
  at x into fvec; if fjac is not null, writes the m x n Jacobian of the
  residuals column by column (the derivative of residual i with respect to
  x[j] at i + m*j). Only one of the two is asked for at a time. Returns 0.
*/
typedef int (*JacobianResidualFunction)(int n, double *x, int m, double *fvec, double *fjac,
                                        void *data);

/** Square root of the mean of the squares of v[0] ... v[n-1]. */
double rms(int n, double *v);

/** Number of elements of the work array of slmdif and slmder. */
inline int getFittingWorkSize(int m, int n)
{
  return m*n+5*n+m;
}

/**
  Levenberg-Marquardt least squares with a Jacobian by forward differences
  (MINPACK lmdif). x holds the n start values and receives the solution at
  which the fit ended, fvec (m values) the residuals there. tol bounds the
  relative reduction of the sum of squares and the relative change of the
  solution; epsfcn guides the difference steps (0 for the machine
  precision). At most 200*(n+1) evaluations are made.

  ipvt (n entries) and work (getFittingWorkSize(m, n) entries) may be null;
  they are then allocated for the call only. ipvt is scratch space of the
  solver.

  Returns true if the fit converged. Improper input (n < 1, m < n, tol < 0)
  returns false without calling fcn or changing x.
*/
bool slmdif(DifferenceResidualFunction fcn, int m, int n, double *x, double *fvec, void *data,
            double tol, double epsfcn, long *ipvt, double *work);

/** As slmdif, with the Jacobian computed by fcn (MINPACK lmder). */
bool slmder(JacobianResidualFunction fcn, int m, int n, double *x, double *fvec, void *data,
            double tol, long *ipvt, double *work);

}

#endif
