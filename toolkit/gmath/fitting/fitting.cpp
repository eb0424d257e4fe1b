/*
 * Wraps the MINPACK solvers behind simpler callbacks. Each solver call checks its input, lays out
 * the scratch arrays, and passes the user's function and data pointer through a small struct to an
 * adapter that reorders the arguments. The solver's status code is finally reduced to a bool.
 */
#include <gmath/fitting/fitting.h>

#include <cminpack.h>

#include <cmath>
#include <vector>

namespace gmath
{

double rms(int n, double *v)
{
  double sum=0;
  for (int i=0; i<n; i++) sum+=v[i]*v[i];

  return std::sqrt(sum/static_cast<double>(n));
}

namespace
{

// Lives on the stack of slmdif, which is enough because the solver calls back only while it runs.
struct DifferenceCall
{
  DifferenceResidualFunction fcn;
  void *data;
};

struct JacobianCall
{
  JacobianResidualFunction fcn;
  void *data;
};

int differenceAdapter(void *p, int m, int n, const double *x, double *fvec, int)
{
  const DifferenceCall *call=static_cast<const DifferenceCall *>(p);
  // The cast is needed since the callback type takes a non-const x; the callback must not write to
  // it. A negative return value makes MINPACK stop, and the fit then counts as failed.
  return call->fcn(n, const_cast<double *>(x), m, fvec, call->data);
}

int jacobianAdapter(void *p, int m, int n, const double *x, double *fvec, double *fjac, int,
                    int iflag)
{
  const JacobianCall *call=static_cast<const JacobianCall *>(p);

  // lmder asks for the Jacobian with iflag 2 and for the residuals with 1. The null pointer tells
  // the callback which one is wanted.
  if (iflag == 2)
  {
    return call->fcn(n, const_cast<double *>(x), m, nullptr, fjac, call->data);
  }

  return call->fcn(n, const_cast<double *>(x), m, fvec, nullptr, call->data);
}

/** The caller's arrays, or arrays of the call's own. MINPACK's permutation
    is an int array, which fits into the storage of n longs. */
class FittingArrays
{
  public:

    // The pointers may lead into the object's own vectors, so it has to outlive the solver call
    // and must not be copied.
    FittingArrays(int m, int n, long *ipvt, double *work)
    {
      if (ipvt == nullptr)
      {
        ownIpvt.assign(n, 0);
        iwa=ownIpvt.data();
      }
      else
      {
        static_assert(sizeof(long) >= sizeof(int), "ipvt storage too small");
        iwa=reinterpret_cast<int *>(ipvt);
      }

      if (work == nullptr)
      {
        ownWork.assign(getFittingWorkSize(m, n), 0.0);
        work=ownWork.data();
      }

      // The parts lie back to back and must add up to getFittingWorkSize. For m=10 and n=3, fjac
      // starts at 3, qtf at 33, wa1 at 36 and wa4 at 45, and its 10 values end the 55 elements.
      diag=work;
      fjac=diag+n;
      qtf=fjac+static_cast<long>(m)*n;
      wa1=qtf+n;
      wa2=wa1+n;
      wa3=wa2+n;
      wa4=wa3+n;
    }

    int *iwa;
    double *diag, *fjac, *qtf, *wa1, *wa2, *wa3, *wa4;

  private:

    std::vector<int> ownIpvt;
    std::vector<double> ownWork;
};

bool isProper(int m, int n, double tol)
{
  // A tol that is not a number fails the comparison and is rejected too.
  return n >= 1 && m >= n && tol >= 0;
}

const double FACTOR=100;
// Mode 1 lets MINPACK scale the variables itself, so diag needs no input; a print interval that is
// not positive suppresses the extra callbacks with iflag 0.
const int MODE=1;
const int NPRINT=-1;

}

bool slmdif(DifferenceResidualFunction fcn, int m, int n, double *x, double *fvec, void *data,
            double tol, double epsfcn, long *ipvt, double *work)
{
  if (!isProper(m, n, tol))
  {
    return false;
  }

  FittingArrays w(m, n, ipvt, work);
  DifferenceCall call={fcn, data};
  int nfev=0;

  const int info=lmdif(differenceAdapter, &call, m, n, x, fvec, tol, tol, 0, 200*(n+1), epsfcn,
                       w.diag, MODE, FACTOR, NPRINT, &nfev, w.fjac, m, w.iwa, w.qtf, w.wa1,
                       w.wa2, w.wa3, w.wa4);

  // Codes 1 ... 4 report a met convergence test. 0 is improper input, 5 the evaluation limit,
  // higher ones tolerances that are too small.
  return info >= 1 && info <= 4;
}

bool slmder(JacobianResidualFunction fcn, int m, int n, double *x, double *fvec, void *data,
            double tol, long *ipvt, double *work)
{
  if (!isProper(m, n, tol))
  {
    return false;
  }

  FittingArrays w(m, n, ipvt, work);
  JacobianCall call={fcn, data};
  int nfev=0, njev=0;

  const int info=lmder(jacobianAdapter, &call, m, n, x, fvec, w.fjac, m, tol, tol, 0,
                       200*(n+1), w.diag, MODE, FACTOR, NPRINT, &nfev, &njev, w.iwa, w.qtf,
                       w.wa1, w.wa2, w.wa3, w.wa4);

  return info >= 1 && info <= 4;
}

}
