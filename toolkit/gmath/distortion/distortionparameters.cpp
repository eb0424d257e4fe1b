/*
 * Moves named coefficients between arrays and camera keys, and inverts distortion models
 * numerically. An inverse is found by searching for the undistorted point whose distorted position
 * matches the given one. The solver calls a residual function and hands it a pointer to a small
 * struct with the inputs, so no shared state is involved. One inverse supplies derivatives for the
 * radial-tangential model; the other needs nothing but transform and therefore suits any model.
 */
#include <gmath/distortion/distortionparameters.h>
#include <gmath/distortion/distortion.h>
#include <gmath/camera/camerakey.h>
#include <gmath/fitting/fitting.h>

#include <gutil/exception.h>

#include <string>

namespace gmath
{

void readDistortionParameters(const gutil::Properties &prop, int id, const char *const names[],
                              double values[], int count)
{
  for (int i=0; i<count; i++)
  {
    prop.getValue(getCameraKey(names[i], id).c_str(), values[i], "0");
  }
}

void writeDistortionParameters(gutil::Properties &prop, int id, const char *const names[],
                               const double values[], int count)
{
  for (int i=0; i<count; i++)
  {
    prop.putValue(getCameraKey(names[i], id).c_str(), values[i]);
  }
}

void eraseDistortionParameters(gutil::Properties &prop, int id, const char *const names[],
                               int count)
{
  for (int i=0; i<count; i++)
  {
    prop.erase(getCameraKey(names[i], id));
  }
}

void checkDistortionIndex(int i, int count)
{
  if (i < 0 || i >= count)
  {
    throw gutil::InvalidArgumentException("Distortion parameter index out of range: "+
                                          std::to_string(i));
  }
}

bool anyNonZero(const double values[], int count)
{
  for (int i=0; i<count; i++)
  {
    if (values[i] != 0) return true;
  }

  return false;
}

int countRadialTerms(const double k[3])
{
  // Checked from the highest term down, so that gaps are counted: k = (0.1, 0, 0.2) gives 3.
  if (k[2] != 0) return 3;
  if (k[1] != 0) return 2;
  if (k[0] != 0) return 1;

  return 0;
}

namespace
{

const double INVERSE_TOLERANCE=1e-6;

// Inputs of one inversion. k points to the caller's array, which must outlive the solver call.
struct RadialTangentialTarget
{
  double xd, yd;
  double p1, p2;
  const double *k;
};

// Solver callback for the point v. Residuals and Jacobian are computed independently, each only if
// its output pointer is not null.
int radialTangentialResiduals(int, double *v, int, double *fvec, double *fjac, void *data)
{
  const RadialTangentialTarget *t=static_cast<const RadialTangentialTarget *>(data);
  const double x=v[0], y=v[1];
  const double r2=x*x+y*y;
  const double f=radialPolynomial(r2, t->k);

  if (fvec != nullptr)
  {
    double xm, ym;
    radialTangential(xm, ym, x, y, f, t->p1, t->p2);
    fvec[0]=t->xd-xm;
    fvec[1]=t->yd-ym;
  }

  if (fjac != nullptr)
  {
    const double *k=t->k;
    // Derivative of the radial factor f by r2; the chain rule adds 2*x or 2*y below. With k =
    // (0.1, 0, 0), p1 = p2 = 0 and the point (1, 0), f is 1.1 and fjac[0] is -(1.1+0.2) = -1.3.
    const double fd=k[0]+2*k[1]*r2+3*k[2]*r2*r2;
    const double cross=2*x*y*fd+2*t->p1*x+2*t->p2*y;

    // column by column: (d/dx of both residuals), then (d/dy)
    fjac[0]=-(f+2*x*x*fd+2*t->p1*y+6*t->p2*x);
    fjac[1]=-cross;
    // Equal to the element before, since both mixed derivatives are the same. The signs are
    // negative because the residual is target minus model.
    fjac[2]=-cross;
    fjac[3]=-(f+2*y*y*fd+6*t->p1*y+2*t->p2*x);
  }

  return 0;
}

struct DifferenceTarget
{
  double xd, yd;
  const Distortion *d;
};

int differenceResiduals(int, double *v, int, double *fvec, void *data)
{
  const DifferenceTarget *t=static_cast<const DifferenceTarget *>(data);
  double xm, ym;

  t->d->transform(xm, ym, v[0], v[1]);
  fvec[0]=t->xd-xm;
  fvec[1]=t->yd-ym;

  return 0;
}

}

void invertRadialTangential(double &x, double &y, double xd, double yd, double p1, double p2,
                            const double k[3])
{
  RadialTangentialTarget target={xd, yd, p1, p2, k};
  // The distorted point is the start value, as it lies near the solution when the distortion is
  // moderate.
  double v[2]={xd, yd};
  double fvec[2];
  long ipvt[2];
  double work[16];

  slmder(radialTangentialResiduals, 2, 2, v, fvec, &target, INVERSE_TOLERANCE, ipvt, work);

  x=v[0];
  y=v[1];
}

void invertByDifferences(const Distortion &d, double &x, double &y, double xd, double yd)
{
  // Keeps a pointer to the model, which is used only during the call below.
  DifferenceTarget target={xd, yd, &d};
  double v[2]={xd, yd};
  double fvec[2];
  long ipvt[2];
  double work[16];

  slmdif(differenceResiduals, 2, 2, v, fvec, &target, INVERSE_TOLERANCE, 0, ipvt, work);

  x=v[0];
  y=v[1];
}

}
