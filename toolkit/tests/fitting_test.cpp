/*
 * Tests the two least squares drivers, slmdif with numeric derivatives and slmder with a Jacobian
 * from the caller, together with the rms helper. One model is an exponential with a known exact
 * solution, the other has no minimum and uses up the evaluation budget. The callbacks count their
 * calls in a Counter that the drivers hand through as an untyped pointer, so tests can tell
 * whether and how often they ran.
 */
#include <gmath/fitting/fitting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

struct Counter
{
  int calls=0;
  int jacobians=0;
};

// Residuals of fitting y = a * exp(b * t) to samples of 2 * exp(-0.5 * t).
const double T[]={0, 0.5, 1, 1.5, 2, 3};
// Must match the number of entries in T, as the callbacks index T up to the m they are given.
const int M=6;

int expDifference(int, double *x, int m, double *fvec, void *data)
{
  static_cast<Counter *>(data)->calls++;
  for (int i=0; i<m; i++) fvec[i]=2*std::exp(-0.5*T[i])-x[0]*std::exp(x[1]*T[i]);
  return 0;
}

// Either output may be null, so values and derivatives are computed independently. Only
// evaluations of the residuals raise calls; Jacobians have their own counter.
int expJacobian(int n, double *x, int m, double *fvec, double *fjac, void *data)
{
  Counter *c=static_cast<Counter *>(data);

  if (fvec != nullptr)
  {
    expDifference(n, x, m, fvec, data);
  }

  if (fjac != nullptr)
  {
    c->jacobians++;

    for (int i=0; i<m; i++)
    {
      // The Jacobian is stored by columns: entries 0 to m-1 hold the derivatives by x[0], entries
      // m to 2m-1 those by x[1]. The minus signs come from the residual being sample minus model.
      fjac[i]=-std::exp(x[1]*T[i]);
      fjac[i+m]=-x[0]*T[i]*std::exp(x[1]*T[i]);
    }
  }

  return 0;
}

// exp(-x) has no minimum: every step improves, so the fit runs until the
// evaluations are spent
int decayDifference(int n, double *x, int, double *fvec, void *data)
{
  static_cast<Counter *>(data)->calls++;
  for (int i=0; i<n; i++) fvec[i]=std::exp(-x[i]);
  return 0;
}

int decayJacobian(int n, double *x, int, double *fvec, double *fjac, void *data)
{
  if (fvec != nullptr)
  {
    static_cast<Counter *>(data)->calls++;
    for (int i=0; i<n; i++) fvec[i]=std::exp(-x[i]);
  }

  if (fjac != nullptr)
  {
    for (int j=0; j<n; j++)
    {
      // Residual i depends on x[i] alone, so only the diagonal is filled; for n=2 these are the
      // entries 0 and 3.
      for (int i=0; i<n; i++) fjac[i+n*j]=(i == j ? -std::exp(-x[i]) : 0);
    }
  }

  return 0;
}

TEST(Rms, Values)
{
  double v[]={3, 4};
  // The squares 9 and 16 have the mean 12.5.
  EXPECT_DOUBLE_EQ(std::sqrt(12.5), gmath::rms(2, v));
  EXPECT_TRUE(std::isnan(gmath::rms(0, v)));

  const double r=gmath::rms(-1, v);
  EXPECT_EQ(0, r);
  // The sign bit is needed to tell -0.0 from 0, as the two compare equal.
  EXPECT_TRUE(std::signbit(r));
}

TEST(Fitting, BothDriversConverge)
{
  Counter c;
  // Starts from the flat curve y=1; the samples are met exactly at (2, -0.5), so the residuals can
  // go down to zero.
  double x[2]={1, 0};
  double fvec[M];

  EXPECT_TRUE(gmath::slmdif(expDifference, M, 2, x, fvec, &c, 1e-12, 0, nullptr, nullptr));
  EXPECT_NEAR(2, x[0], 1e-8);
  EXPECT_NEAR(-0.5, x[1], 1e-8);
  EXPECT_NEAR(0, gmath::rms(M, fvec), 1e-8);

  Counter d;
  double y[2]={1, 0};
  EXPECT_TRUE(gmath::slmder(expJacobian, M, 2, y, fvec, &d, 1e-12, nullptr, nullptr));
  EXPECT_NEAR(2, y[0], 1e-8);
  EXPECT_NEAR(-0.5, y[1], 1e-8);
  EXPECT_GT(d.jacobians, 0);
}

TEST(Fitting, CallerArraysGiveTheSameResult)
{
  const int n=2;
  std::vector<long> ipvt(n, 0);
  std::vector<double> work(gmath::getFittingWorkSize(M, n), 0.0);
  // For M=6 and n=2 this is 12+10+6=28 values.
  EXPECT_EQ(M*n+5*n+M, static_cast<int>(work.size()));

  Counter a, b;
  double x1[2]={1, 0}, x2[2]={1, 0};
  double f1[M], f2[M];

  const bool r1=gmath::slmdif(expDifference, M, n, x1, f1, &a, 1e-10, 0, nullptr, nullptr);
  const bool r2=gmath::slmdif(expDifference, M, n, x2, f2, &b, 1e-10, 0, ipvt.data(),
                              work.data());
  EXPECT_EQ(r1, r2);
  // Compared exactly: who owns the work arrays must not influence a single step of the
  // computation.
  EXPECT_EQ(x1[0], x2[0]);
  EXPECT_EQ(x1[1], x2[1]);
  EXPECT_EQ(a.calls, b.calls);

  Counter c, d;
  double y1[2]={1, 0}, y2[2]={1, 0};
  gmath::slmder(expJacobian, M, n, y1, f1, &c, 1e-10, nullptr, nullptr);
  gmath::slmder(expJacobian, M, n, y2, f2, &d, 1e-10, ipvt.data(), work.data());
  EXPECT_EQ(y1[0], y2[0]);
  EXPECT_EQ(y1[1], y2[1]);
}

TEST(Fitting, ImproperInputIsRefused)
{
  // In turn: fewer residuals than parameters, no parameters, and a negative tolerance.
  struct Case { int m, n; double tol; } cases[]={{1, 2, 1e-6}, {2, 0, 1e-6}, {2, 2, -1}};

  for (const Case &k : cases)
  {
    Counter c;
    double x[2]={0.25, 0.75};
    double fvec[2]={9, 9};

    EXPECT_FALSE(gmath::slmdif(decayDifference, k.m, k.n, x, fvec, &c, k.tol, 0, nullptr,
                               nullptr));
    EXPECT_FALSE(gmath::slmder(decayJacobian, k.m, k.n, x, fvec, &c, k.tol, nullptr, nullptr));
    // Refused input must not reach the callback at all, and x and fvec keep the values set above.
    EXPECT_EQ(0, c.calls);
    EXPECT_EQ(0.25, x[0]);
    EXPECT_EQ(0.75, x[1]);
    EXPECT_EQ(9, fvec[0]);
  }
}

TEST(Fitting, SpentEvaluationsReportFailureAtTheLastIterate)
{
  for (int n=1; n<=2; n++)
  {
    Counter c;
    double x[2]={0, 0};
    double fvec[2];

    EXPECT_FALSE(gmath::slmdif(decayDifference, n, n, x, fvec, &c, 1e-10, 0, nullptr,
                               nullptr));
    // MINPACK stops once it has spent its evaluations (the difference
    // quotients of the last Jacobian may overshoot by up to n)
    EXPECT_GE(c.calls, 200*(n+1));
    // Together this allows 400 to 401 calls for n=1 and 600 to 602 for n=2.
    EXPECT_LE(c.calls, 200*(n+1)+n);
    EXPECT_GT(x[0], 10);
    // The residuals must belong to the returned x and not to a rejected trial step.
    EXPECT_DOUBLE_EQ(std::exp(-x[0]), fvec[0]);

    Counter d;
    double y[2]={0, 0};
    EXPECT_FALSE(gmath::slmder(decayJacobian, n, n, y, fvec, &d, 1e-10, nullptr, nullptr));
    EXPECT_GE(d.calls, 200*(n+1));
    EXPECT_LE(d.calls, 200*(n+1)+n);
    EXPECT_GT(y[0], 10);
  }
}

}
