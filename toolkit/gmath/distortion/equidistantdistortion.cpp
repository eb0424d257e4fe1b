/*
 * Turns the radius r of a point into the viewing angle atan(r), scaled by a polynomial in that
 * angle, and keeps the direction from the centre. transform is therefore a closed formula, while
 * invTransform searches for the one unknown radius with the solver. NAMES and e share one order,
 * which also defines the parameter indices.
 */
#include <gmath/distortion/equidistantdistortion.h>
#include <gmath/distortion/distortionparameters.h>
#include <gmath/fitting/fitting.h>

#include <cmath>

namespace gmath
{

namespace
{

const char *const NAMES[]={"e1", "e2", "e3", "e4"};
const int COUNT=4;
const double MIN_RADIUS=1e-9;

struct RadiusTarget
{
  double rd;
  const EquidistantDistortion *d;
};

int radiusResidual(int, double *r, int, double *fvec, void *data)
{
  const RadiusTarget *t=static_cast<const RadiusTarget *>(data);
  // Becomes zero when the tried radius distorts to the wanted one.
  fvec[0]=t->rd-t->d->distortRadius(r[0]);

  return 0;
}

}

EquidistantDistortion::EquidistantDistortion() : e{0, 0, 0, 0}
{ }

EquidistantDistortion::EquidistantDistortion(const gutil::Properties &prop, int id)
{
  readDistortionParameters(prop, id, NAMES, e, COUNT);
}

bool EquidistantDistortion::hasCoefficients() const
{
  return anyNonZero(e, COUNT);
}

Distortion *EquidistantDistortion::clone() const
{
  return new EquidistantDistortion(*this);
}

int EquidistantDistortion::countParameter() const
{
  return COUNT;
}

double EquidistantDistortion::getParameter(int i) const
{
  checkDistortionIndex(i, COUNT);
  return e[i];
}

void EquidistantDistortion::setParameter(int i, double v)
{
  checkDistortionIndex(i, COUNT);
  e[i]=v;
}

double EquidistantDistortion::distortRadius(double r) const
{
  const double t=std::atan(r);
  const double t2=t*t;

  // With e1 = 0.1 and the others 0, r = 1 gives t = 0.785 and a result of about 0.834. With all
  // coefficients 0 it is still atan(r), not r, so such a model is not the identity.
  return t*(1+t2*(e[0]+t2*(e[1]+t2*(e[2]+t2*e[3]))));
}

void EquidistantDistortion::transform(double &xd, double &yd, double x, double y) const
{
  const double r=std::sqrt(x*x+y*y);

  // Prevents 0/0 at the centre. atan(r) is nearly r for tiny radii, so passing the point through
  // fits the formula.
  if (r > MIN_RADIUS)
  {
    const double s=distortRadius(r)/r;
    xd=x*s;
    yd=y*s;
  }
  else
  {
    xd=x;
    yd=y;
  }
}

void EquidistantDistortion::invTransform(double &x, double &y, double xd, double yd) const
{
  const double rd=std::sqrt(xd*xd+yd*yd);

  // Same limit as in transform; it also protects the divisions by rd at the end.
  if (rd <= MIN_RADIUS)
  {
    x=xd;
    y=yd;
    return;
  }

  RadiusTarget target={rd, this};
  double r=rd;
  double fvec;
  long ipvt[1];
  double work[7];

  slmdif(radiusResidual, 1, 1, &r, &fvec, &target, 1e-6, 0, ipvt, work);

  // Scales the point along its own direction from radius rd to r, so the signs of xd and yd carry
  // over for a positive r.
  x=xd*r/rd;
  y=yd*r/rd;
}

void EquidistantDistortion::getProperties(gutil::Properties &prop, int id) const
{
  writeDistortionParameters(prop, id, NAMES, e, COUNT);
}

void EquidistantDistortion::cleanProperties(gutil::Properties &prop, int id) const
{
  eraseDistortionParameters(prop, id, NAMES, COUNT);
}

}
