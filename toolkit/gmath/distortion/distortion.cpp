/*
 * Supplies the identity model and chooses the concrete model that fits the keys of a camera.
 * create builds candidates on the stack, from the most general down, and returns a heap copy of
 * the first one whose deciding coefficients are not all zero. The caller owns that copy, and a
 * null result lets it skip the distortion step.
 */
#include <gmath/distortion/distortion.h>
#include <gmath/distortion/distortionparameters.h>
#include <gmath/distortion/equidistantdistortion.h>
#include <gmath/distortion/radialdistortion.h>
#include <gmath/distortion/radialtangentialdistortion.h>
#include <gmath/distortion/rationaltangentialdistortion.h>
#include <gmath/distortion/rationaltangentialthinprismdistortion.h>

namespace gmath
{

Distortion::~Distortion()
{ }

Distortion *Distortion::clone() const
{
  return new Distortion();
}

int Distortion::countParameter() const
{
  return 0;
}

double Distortion::getParameter(int) const
{
  return 0;
}

void Distortion::setParameter(int, double)
{ }

void Distortion::transform(double &xd, double &yd, double x, double y) const
{
  xd=x;
  yd=y;
}

void Distortion::invTransform(double &x, double &y, double xd, double yd) const
{
  x=xd;
  y=yd;
}

void Distortion::getProperties(gutil::Properties &, int) const
{ }

void Distortion::cleanProperties(gutil::Properties &, int) const
{ }

Distortion *Distortion::create(const gutil::Properties &prop, int id)
{
  {
    EquidistantDistortion d(prop, id);
    // The order decides when keys of several models are present: a non-zero e1 beside k1 gives the
    // equidistant model, and k1 has no effect.
    if (d.hasCoefficients()) return d.clone();
  }

  {
    RationalTangentialThinPrismDistortion d(prop, id);
    if (d.hasThinPrism()) return d.clone();
  }

  {
    RationalTangentialDistortion d(prop, id);
    if (d.hasRationalTerms()) return d.clone();
  }

  RadialTangentialDistortion d(prop, id);

  if (d.hasTangential())
  {
    return d.clone();
  }

  if (d.hasRadial())
  {
    // p1 and p2 are both zero at this point, so the simpler model is read from the same keys.
    return new RadialDistortion(prop, id);
  }

  return nullptr;
}

void Distortion::cleanAllProperties(gutil::Properties &prop, int id)
{
  // Union of the keys of the models; a model with a new key needs it added here.
  static const char *const names[]={"p1", "p2", "k1", "k2", "k3", "k4", "k5", "k6",
                                    "s1", "s2", "s3", "s4", "e1", "e2", "e3", "e4"};

  eraseDistortionParameters(prop, id, names, sizeof(names)/sizeof(names[0]));
}

}
