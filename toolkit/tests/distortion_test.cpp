/*
 * Checks how lens distortion models are chosen from property keys, how they store parameters, and
 * how they map points forth and back. The factory reads keys such as camera.0.k1, and
 * getProperties writes them again, so both directions meet in the round trip test. Forward results
 * are compared with formulas written out here, while the inverse is checked by undoing the forward
 * result. Parameters are addressed by index, tangential terms before radial ones, and the tests
 * rely on that order throughout.
 */
#include <gmath/distortion/distortion.h>
#include <gmath/distortion/equidistantdistortion.h>
#include <gmath/distortion/radialdistortion.h>
#include <gmath/distortion/radialtangentialdistortion.h>
#include <gmath/distortion/rationaltangentialdistortion.h>
#include <gmath/distortion/rationaltangentialthinprismdistortion.h>
#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using gmath::Distortion;

// Takes ownership of the raw pointer from the factory. The result is null if the keys select no
// model, so callers test it before they use it.
std::unique_ptr<Distortion> create(const gutil::Properties &prop, int id)
{
  return std::unique_ptr<Distortion>(Distortion::create(prop, id));
}

// Also false for a null pointer, as dynamic_cast passes null through; ASSERT_TRUE on it therefore
// guards the dereferences that follow.
template<class T> bool isA(const std::unique_ptr<Distortion> &d)
{
  return dynamic_cast<const T *>(d.get()) != nullptr;
}

TEST(Distortion, CreateChoosesTheModelFromTheKeys)
{
  gutil::Properties prop;
  EXPECT_EQ(nullptr, create(prop, 0));

  // Keys with the value 0 select nothing: k1 and p2 are present here, yet the result stays null.
  prop.putString("camera.0.k1", "0");
  prop.putString("camera.0.p2", "0");
  EXPECT_EQ(nullptr, create(prop, 0));

  prop.putString("camera.0.k2", "0.1");
  std::unique_ptr<Distortion> d=create(prop, 0);
  ASSERT_TRUE(isA<gmath::RadialDistortion>(d));
  // The count reaches up to the last term that isn't zero. With k1=0 and k2=0.1 it is 2, and the
  // zero k1 keeps its place at index 0. Index 2 lies beyond the count but can still be read.
  EXPECT_EQ(2, d->countParameter());
  EXPECT_EQ(0, d->getParameter(0));
  EXPECT_DOUBLE_EQ(0.1, d->getParameter(1));
  EXPECT_EQ(0, d->getParameter(2));

  gutil::Properties rt;
  rt.putString("camera.0.p1", "0.001");
  rt.putString("camera.0.k1", "-0.2");
  d=create(rt, 0);
  ASSERT_TRUE(isA<gmath::RadialTangentialDistortion>(d));
  // The order is p1, p2, k1. The missing p2 is filled in as a zero at index 1, which puts k1 at
  // index 2.
  EXPECT_EQ(3, d->countParameter());
  EXPECT_DOUBLE_EQ(0.001, d->getParameter(0));
  EXPECT_DOUBLE_EQ(-0.2, d->getParameter(2));

  // Each set copies the one before and adds one key, so the older keys stay present. This pins the
  // precedence: k5 wins over p1, s3 over k5, and e1 over all of them.
  gutil::Properties ra(rt);
  ra.putString("camera.0.k5", "0.01");
  EXPECT_TRUE(isA<gmath::RationalTangentialDistortion>(create(ra, 0)));
  EXPECT_EQ(8, create(ra, 0)->countParameter());

  gutil::Properties tp(ra);
  tp.putString("camera.0.s3", "0.002");
  EXPECT_TRUE(isA<gmath::RationalTangentialThinPrismDistortion>(create(tp, 0)));
  EXPECT_EQ(12, create(tp, 0)->countParameter());

  gutil::Properties eq(tp);
  eq.putString("camera.0.e1", "0.1");
  EXPECT_TRUE(isA<gmath::EquidistantDistortion>(create(eq, 0)));
  EXPECT_EQ(4, create(eq, 0)->countParameter());

  // A value that parses as a number but isn't finite must not end up in a model.
  gutil::Properties nan;
  nan.putString("camera.0.k3", "nan");
  EXPECT_THROW(create(nan, 0), gutil::IOException);
}

TEST(Distortion, KeysOfOtherCamerasAreInvisible)
{
  gutil::Properties prop;
  prop.putString("camera.1.k1", "0.3");
  prop.putString("camera.k2", "0.4");

  EXPECT_EQ(nullptr, create(prop, 0));
  EXPECT_DOUBLE_EQ(0.3, create(prop, 1)->getParameter(0));

  // Id -1 reads the keys without a camera number, so it sees camera.k2 but not camera.1.k1.
  std::unique_ptr<Distortion> d=create(prop, -1);
  ASSERT_TRUE(isA<gmath::RadialDistortion>(d));
  EXPECT_DOUBLE_EQ(0.4, d->getParameter(1));

  gutil::Properties bad;
  bad.putString("camera.0.e2", "x");
  try
  {
    create(bad, 0);
    ADD_FAILURE() << "no exception";
  }
  catch (const gutil::IOException &ex)
  {
    // The message names the full key and the offending text, which lets a user find the entry in a
    // parameter file.
    EXPECT_STREQ("IO exception: Format error: camera.0.e2=x", ex.what());
  }
}

TEST(Distortion, RadialTermsAreLimited)
{
  // The number of radial terms is clamped to 0 to 3. The tangential model adds its two p terms on
  // top, so a request for 7 gives 2+3=5.
  EXPECT_EQ(3, gmath::RadialDistortion(5).countParameter());
  EXPECT_EQ(0, gmath::RadialDistortion(-2).countParameter());
  EXPECT_EQ(5, gmath::RadialTangentialDistortion(7).countParameter());

  // a term beyond n still acts in transform
  gmath::RadialDistortion r(1);
  r.setParameter(2, 1.0);
  EXPECT_EQ(1, r.countParameter());
  double xd, yd;
  r.transform(xd, yd, 1, 0);
  // At (1, 0) the squared radius is 1, so the third term contributes 1*1^3 and the factor becomes
  // 1+1=2.
  EXPECT_DOUBLE_EQ(2, xd);
}

TEST(Distortion, ParameterIndexIsChecked)
{
  std::vector<std::unique_ptr<Distortion> > models;
  models.emplace_back(new gmath::RadialDistortion(3));
  models.emplace_back(new gmath::RadialTangentialDistortion(3));
  models.emplace_back(new gmath::RationalTangentialDistortion());
  models.emplace_back(new gmath::RationalTangentialThinPrismDistortion());
  models.emplace_back(new gmath::EquidistantDistortion());
  // Parameter counts in the order of the models above; both lists must be changed together.
  const int sizes[]={3, 5, 8, 12, 4};

  for (size_t i=0; i<models.size(); i++)
  {
    Distortion &d=*models[i];
    d.setParameter(sizes[i]-1, 0.5);
    EXPECT_EQ(0.5, d.getParameter(sizes[i]-1));

    // The first index past the end is the important one, as the last valid index was accepted just
    // before.
    for (int bad : {-1, sizes[i], 1000})
    {
      EXPECT_THROW(d.getParameter(bad), gutil::InvalidArgumentException) << i;
      EXPECT_THROW(d.setParameter(bad, 1), gutil::InvalidArgumentException) << i;
    }
  }

  // The base class is the identity. It has no parameters, so it ignores writes and reads 0 for an
  // index where the other models would throw.
  Distortion identity;
  EXPECT_EQ(0, identity.getParameter(3));
  identity.setParameter(3, 1);
  EXPECT_EQ(0, identity.countParameter());
}

TEST(Distortion, PropertiesRoundTripWithSixDigits)
{
  gmath::RadialDistortion r(1);
  r.setParameter(0, -0.09123454);

  gutil::Properties prop;
  // A leftover k3 must be overwritten with 0 although the model has one term only. Otherwise
  // reading the keys back would give three terms.
  prop.putString("camera.0.k3", "9");
  r.getProperties(prop, 0);
  // Six significant digits are written, so -0.09123454 loses its last digit and the value read
  // back below is the rounded one.
  EXPECT_EQ("-0.0912345", prop["camera.0.k1"]);
  EXPECT_EQ("0", prop["camera.0.k2"]);
  EXPECT_EQ("0", prop["camera.0.k3"]);

  std::unique_ptr<Distortion> d=create(prop, 0);
  ASSERT_TRUE(isA<gmath::RadialDistortion>(d));
  EXPECT_EQ(1, d->countParameter());
  EXPECT_DOUBLE_EQ(-0.0912345, d->getParameter(0));

  gmath::EquidistantDistortion e;
  e.setParameter(3, 0.00000015);
  e.getProperties(prop, 2);
  EXPECT_EQ("1.5e-07", prop["camera.2.e4"]);
  EXPECT_EQ("0", prop["camera.2.e1"]);

  e.cleanProperties(prop, 2);
  EXPECT_EQ(0u, prop.count("camera.2.e4"));
  // Cleaning camera 2 must leave the keys of camera 0 alone.
  EXPECT_EQ(1u, prop.count("camera.0.k1"));
}

TEST(Distortion, CleanAllRemovesEveryDistortionKey)
{
  const char *names[]={"p1", "p2", "k1", "k2", "k3", "k4", "k5", "k6",
                       "s1", "s2", "s3", "s4", "e1", "e2", "e3", "e4"};
  gutil::Properties prop;

  for (const char *n : names)
  {
    prop.putString((std::string("camera.0.")+n).c_str(), "0.1");
    prop.putString((std::string("camera.1.")+n).c_str(), "0.1");
  }

  // This key shares the prefix camera.0 but is no distortion key, so it has to survive the
  // cleaning.
  prop.putString("camera.0.A", "[1 0 0; 0 1 0; 0 0 1]");

  Distortion::cleanAllProperties(prop, 0);

  for (const char *n : names)
  {
    EXPECT_EQ(0u, prop.count(std::string("camera.0.")+n)) << n;
    EXPECT_EQ(1u, prop.count(std::string("camera.1.")+n)) << n;
  }

  EXPECT_EQ(1u, prop.count("camera.0.A"));
  EXPECT_EQ(nullptr, create(prop, 0));
}

TEST(Distortion, ForwardModels)
{
  const double x=0.3, y=-0.2, r2=x*x+y*y;
  double xd, yd;

  gmath::RadialTangentialDistortion rt(3);
  const double prt[]={0.01, -0.02, -0.2, 0.05, 0.01};
  for (int i=0; i<5; i++) rt.setParameter(i, prt[i]);
  rt.transform(xd, yd, x, y);

  // Radial factor from parameters 2 to 4. Here r2 is 0.09+0.04=0.13.
  const double f=1+prt[2]*r2+prt[3]*r2*r2+prt[4]*r2*r2*r2;
  EXPECT_NEAR(2*prt[0]*x*y+x*f+prt[1]*(2*x*x+r2), xd, 1e-15);
  EXPECT_NEAR(prt[0]*(2*y*y+r2)+y*f+2*prt[1]*x*y, yd, 1e-15);

  gmath::RationalTangentialThinPrismDistortion tp;
  const double ptp[]={0.01, -0.02, -0.2, 0.05, 0.01, 0.1, -0.03, 0.02, 0.004, -0.003, 0.002,
                      0.001};
  for (int i=0; i<12; i++) tp.setParameter(i, ptp[i]);
  tp.transform(xd, yd, x, y);

  // Parameters 2 to 4 form the numerator and 5 to 7 the denominator. The last four are added
  // outside the quotient: 8 and 9 to x, 10 and 11 to y.
  const double fr=(1+ptp[2]*r2+ptp[3]*r2*r2+ptp[4]*r2*r2*r2)/
    (1+ptp[5]*r2+ptp[6]*r2*r2+ptp[7]*r2*r2*r2);
  EXPECT_NEAR(2*ptp[0]*x*y+x*fr+ptp[1]*(2*x*x+r2)+ptp[8]*r2+ptp[9]*r2*r2, xd, 1e-15);
  EXPECT_NEAR(ptp[0]*(2*y*y+r2)+y*fr+2*ptp[1]*x*y+ptp[10]*r2+ptp[11]*r2*r2, yd, 1e-15);

  gmath::EquidistantDistortion eq;
  eq.setParameter(0, 0.1);
  eq.transform(xd, yd, x, y);
  // The model works on the angle to the optical axis, t=atan(r), and scales the point by td/r.
  const double t=std::atan(std::sqrt(r2));
  const double td=t*(1+0.1*t*t);
  EXPECT_NEAR(x*td/std::sqrt(r2), xd, 1e-15);
  EXPECT_NEAR(y*td/std::sqrt(r2), yd, 1e-15);

  // At the centre td/r would be 0/0, so tiny radii must return the point unchanged in both
  // directions. The comparison is exact for that reason.
  for (double tiny : {0.0, 1e-10})
  {
    eq.transform(xd, yd, tiny, 0);
    EXPECT_EQ(tiny, xd);
    eq.invTransform(xd, yd, tiny, 0);
    EXPECT_EQ(tiny, xd);
    EXPECT_EQ(0, yd);
  }
}

TEST(Distortion, InverseUndoesEveryModel)
{
  std::vector<std::unique_ptr<Distortion> > models;

  models.emplace_back(new Distortion());
  {
    // The raw pointer is needed to set parameters through the concrete type; the vector takes
    // ownership afterwards.
    gmath::RadialDistortion *d=new gmath::RadialDistortion(1);
    d->setParameter(0, -0.2);
    models.emplace_back(d);
  }
  {
    gmath::RadialTangentialDistortion *d=new gmath::RadialTangentialDistortion(3);
    const double p[]={0.001, -0.002, -0.2, 0.03, -0.01};
    for (int i=0; i<5; i++) d->setParameter(i, p[i]);
    models.emplace_back(d);
  }
  {
    gmath::RationalTangentialDistortion *d=new gmath::RationalTangentialDistortion();
    const double p[]={0.001, -0.002, -0.2, 0.03, -0.01, 0.05, 0.01, 0.002};
    for (int i=0; i<8; i++) d->setParameter(i, p[i]);
    models.emplace_back(d);
  }
  {
    gmath::RationalTangentialThinPrismDistortion *d=
      new gmath::RationalTangentialThinPrismDistortion();
    const double p[]={0.001, -0.002, -0.2, 0.03, -0.01, 0.05, 0.01, 0.002, 0.001, -0.0005,
                      0.0007, 0.0002};
    for (int i=0; i<12; i++) d->setParameter(i, p[i]);
    models.emplace_back(d);
  }
  {
    gmath::EquidistantDistortion *d=new gmath::EquidistantDistortion();
    const double p[]={-0.05, 0.01, -0.002, 0.0005};
    for (int i=0; i<4; i++) d->setParameter(i, p[i]);
    models.emplace_back(d);
  }

  for (size_t m=0; m<models.size(); m++)
  {
    // The clone does all the work below, and the typeid check catches a model that inherits
    // clone() from its base and would be cut down to it.
    const std::unique_ptr<Distortion> copy(models[m]->clone());
    EXPECT_EQ(typeid(*models[m]), typeid(*copy));

    for (double y=-0.35; y<=0.35; y+=0.07)
    {
      for (double x=-0.35; x<=0.35; x+=0.07)
      {
        double xd, yd, xu, yu;
        copy->transform(xd, yd, x, y);
        copy->invTransform(xu, yu, xd, yd);
        EXPECT_NEAR(x, xu, 1e-6) << "model " << m << " at " << x << ", " << y;
        EXPECT_NEAR(y, yu, 1e-6) << "model " << m << " at " << x << ", " << y;

        // outputs may be the inputs
        double a=xd, b=yd;
        // Writing the first output before both inputs are read would change the result here. The
        // arithmetic is the same as above, so the values must match exactly.
        copy->invTransform(a, b, a, b);
        EXPECT_EQ(xu, a);
        EXPECT_EQ(yu, b);
      }
    }
  }
}

}
