/*
 * Tests matrix storage and parsing, the determinant and the singular value decomposition. The
 * helpers at the top build matrices from value lists, compare them entry by entry, multiply a
 * decomposition back together and check columns for orthonormality. The decomposition is checked
 * mostly through these properties rather than fixed numbers; two simple inputs also pin the exact
 * signs and order.
 */
#include <gmath/linalg/det.h>
#include <gmath/linalg/matrix.h>
#include <gmath/linalg/svd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace
{

using Mat=gmath::Matrix<double>;

// Fills row by row. The list must not hold more than rows*cols values, as nothing checks the
// bound; entries it leaves out keep the identity pattern of a new matrix.
Mat makeMatrix(int rows, int cols, std::initializer_list<double> values)
{
  Mat m(rows, cols);
  int i=0;
  for (double v : values) m.getData()[i++]=v;
  return m;
}

void expectMatrix(const Mat &expected, const Mat &actual, double tol, const char *what)
{
  // A size mismatch ends this helper before the loops could read outside the smaller matrix. The
  // calling test goes on.
  ASSERT_EQ(expected.getRows(), actual.getRows()) << what;
  ASSERT_EQ(expected.getCols(), actual.getCols()) << what;

  for (int i=0; i<expected.getRows(); i++)
  {
    for (int j=0; j<expected.getCols(); j++)
    {
      EXPECT_NEAR(expected(i, j), actual(i, j), tol) << what << " (" << i << ", " << j << ")";
    }
  }
}

/** U * diag(W) * V^T, using the first min(nu, n) singular values. */
Mat reconstruct(const Mat &U, const gmath::Vector<double> &W, const Mat &V)
{
  Mat A(U.getRows(), V.getRows());

  for (int i=0; i<A.getRows(); i++)
  {
    for (int j=0; j<A.getCols(); j++)
    {
      double s=0;
      // The limit matters for wide matrices: for 2x3, W has three values but U only two columns,
      // so k stops after 1.
      for (int k=0; k<std::min(U.getCols(), V.getCols()); k++) s+=U(i, k)*W[k]*V(j, k);
      A(i, j)=s;
    }
  }

  return A;
}

void expectOrthonormalColumns(const Mat &M, const char *what)
{
  for (int a=0; a<M.getCols(); a++)
  {
    for (int b=0; b<M.getCols(); b++)
    {
      double s=0;
      for (int i=0; i<M.getRows(); i++) s+=M(i, a)*M(i, b);
      // The product of a column with itself must be 1, and with any other column 0.
      EXPECT_NEAR(a == b ? 1 : 0, s, 1e-12) << what << " columns " << a << ", " << b;
    }
  }
}

TEST(Matrix, SizeCopyAndIdentityPattern)
{
  Mat m(2, 3);
  EXPECT_EQ(2, m.getRows());
  EXPECT_EQ(3, m.getCols());
  EXPECT_EQ(6, m.getCount());
  // A new matrix isn't zero but has ones on its diagonal, also if it isn't square.
  expectMatrix(makeMatrix(2, 3, {1, 0, 0, 0, 1, 0}), m, 0, "identity pattern");

  m[1][2]=7;
  // Rows are stored one after the other: row 1, column 2 of a matrix with 3 columns is entry
  // 1*3+2=5.
  EXPECT_EQ(7, m.getData()[5]);

  Mat c(m);
  // Changing the copy must not reach the original, so copies own their data.
  c(1, 2)=8;
  EXPECT_EQ(7, m(1, 2));

  c=m;
  EXPECT_EQ(7, c(1, 2));

  Mat empty;
  EXPECT_EQ(nullptr, empty.getData());
  c=empty;
  EXPECT_EQ(0, c.getCount());
  EXPECT_EQ(nullptr, c.getData());
}

TEST(Matrix, ReadsMatrixTexts)
{
  struct Case { const char *text; bool ok; int rows, cols; std::vector<double> values; } cases[]={
    {"[1 2; 3 4]", true, 2, 2, {1, 2, 3, 4}},
    {" [ 1.5 -2 3e2 ] rest", true, 1, 3, {1.5, -2, 300}},
    {"[1;2;3]", true, 3, 1, {1, 2, 3}},
    {"[1 2;]", true, 1, 2, {1, 2}},
    {"[]", true, 0, 0, {}},
    {"[1 2; 3]", false, 0, 0, {}},
    {"[1 2; 3", false, 0, 0, {}},
    {"[1 x]", false, 0, 0, {}},
    {"1 2", false, 0, 0, {}},
  };

  for (const Case &c : cases)
  {
    // The recognisable content shows that a failed read leaves the target untouched.
    Mat m=makeMatrix(1, 1, {42});
    std::istringstream in(c.text);
    in >> m;

    EXPECT_EQ(c.ok, !in.fail()) << c.text;

    if (c.ok)
    {
      ASSERT_EQ(c.rows, m.getRows()) << c.text;
      ASSERT_EQ(c.cols, m.getCols()) << c.text;
      for (int i=0; i<m.getCount(); i++) EXPECT_EQ(c.values[i], m.getData()[i]) << c.text;
    }
    else
    {
      EXPECT_EQ(1, m.getRows()) << c.text;
      EXPECT_EQ(42, m(0, 0)) << c.text;
    }
  }
}

TEST(Det, Values)
{
  // The empty matrix has the determinant 1, the value of an empty product. The zero matrices make
  // sure that a missing pivot gives 0 and not NaN.
  struct Case { Mat m; double expected; } cases[]={
    {Mat(), 1},
    {makeMatrix(2, 2, {0, 1, 1, 0}), -1},
    {makeMatrix(2, 2, {1, 2, 2, 4}), 0},
    {makeMatrix(3, 3, {2, 0, 0, 0, 3, 0, 0, 0, 4}), 24},
    {makeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10}), -3},
    {makeMatrix(2, 2, {0, 0, 0, 0}), 0},
    {makeMatrix(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}), 0},
    {makeMatrix(1, 1, {0}), 0},
  };

  for (const Case &c : cases)
  {
    const Mat &m=c.m;
    EXPECT_NEAR(c.expected, gmath::det(m), 1e-12) << m.getRows() << "x" << m.getCols();
  }
}

TEST(Det, InPlaceFormReducesItsArgument)
{
  const Mat a=makeMatrix(2, 2, {0, 2, 3, 1});
  Mat b(a);

  // 0*1-2*3=-6. The zero at the top left rules out elimination without a row exchange, which also
  // has to flip the sign.
  EXPECT_DOUBLE_EQ(-6, gmath::det(a));
  EXPECT_EQ(0, a(0, 0));

  // b isn't const, so this call selects the overload that works in place and leaves the identity
  // behind; the const matrix above kept its values.
  EXPECT_DOUBLE_EQ(-6, gmath::det(b));
  expectMatrix(makeMatrix(2, 2, {1, 0, 0, 1}), b, 1e-15, "reduced");
}

TEST(Svd, SignedPermutations)
{
  Mat U, V;
  gmath::Vector<double> W;

  gmath::svd(makeMatrix(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), U, W, V);
  ASSERT_EQ(3, W.getCount());
  EXPECT_DOUBLE_EQ(3, W[0]);
  EXPECT_DOUBLE_EQ(2, W[1]);
  EXPECT_DOUBLE_EQ(1, W[2]);
  // The order 3, 2, 1 takes the unit vectors 1, 2 and 0 as columns. Their signs are free as long
  // as U and V agree; the tolerance 0 below pins the current choice.
  const Mat P=makeMatrix(3, 3, {0, 0, -1, -1, 0, 0, 0, 1, 0});
  expectMatrix(P, U, 0, "U of diag(1, 3, 2)");
  expectMatrix(P, V, 0, "V of diag(1, 3, 2)");

  gmath::svd(makeMatrix(3, 3, {-1, 0, 0, 0, -1, 0, 0, 0, -1}), U, W, V);
  for (int i=0; i<3; i++) EXPECT_DOUBLE_EQ(1, W[i]);
  // Singular values can't be negative, so each minus sign of -I must sit in either U or V: in U
  // for the first two columns, in V for the last.
  expectMatrix(makeMatrix(3, 3, {-1, 0, 0, 0, -1, 0, 0, 0, 1}), U, 0, "U of -I");
  expectMatrix(makeMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, -1}), V, 0, "V of -I");
}

TEST(Svd, ShapesAndReconstruction)
{
  // The fixed seed gives the same matrices in each run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uni(-1, 1);

  // For m<n, W has m+1 values, for example 2 for 1x4 and 4 for 3x6; otherwise it has n. The thin
  // form reduces U to n columns, but only if m>n.
  struct Case { int m, n; bool thin; int urows, ucols, w; } cases[]={
    {5, 3, false, 5, 5, 3}, {5, 3, true, 5, 3, 3}, {2, 3, false, 2, 2, 3},
    {3, 3, false, 3, 3, 3}, {1, 1, false, 1, 1, 1}, {1, 4, false, 1, 1, 2},
    {18, 9, false, 18, 18, 9}, {4, 1, true, 4, 1, 1}, {3, 6, true, 3, 3, 4}
  };

  for (const Case &c : cases)
  {
    Mat A(c.m, c.n);
    for (int i=0; i<A.getCount(); i++) A.getData()[i]=uni(rng);

    Mat U, V;
    gmath::Vector<double> W;
    gmath::svd(A, U, W, V, c.thin);

    const std::string what=std::to_string(c.m)+"x"+std::to_string(c.n);
    EXPECT_EQ(c.urows, U.getRows()) << what;
    EXPECT_EQ(c.ucols, U.getCols()) << what;
    EXPECT_EQ(c.w, W.getCount()) << what;
    EXPECT_EQ(c.n, V.getRows()) << what;
    EXPECT_EQ(c.n, V.getCols()) << what;

    for (int i=0; i<W.getCount(); i++)
    {
      EXPECT_GE(W[i], 0) << what;
      if (i > 0)
      {
        EXPECT_LE(W[i], W[i-1]) << what;
      }
    }

    if (c.m < c.n)
    {
      // The rank is at most m, so the value after the first m must be exactly zero.
      EXPECT_EQ(0, W[W.getCount()-1]) << what;
    }

    expectMatrix(A, reconstruct(U, W, V), 1e-12, what.c_str());
    expectOrthonormalColumns(U, ("U "+what).c_str());
    expectOrthonormalColumns(V, ("V "+what).c_str());
  }
}

TEST(Svd, NullVectorOfRankDeficientSystem)
{
  // rows orthogonal to the vector (1, 2, -1, 0.5)
  const double x[4]={1, 2, -1, 0.5};
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> uni(-1, 1);
  Mat A(8, 4);

  for (int i=0; i<8; i++)
  {
    double r[3]={uni(rng), uni(rng), uni(rng)};
    A(i, 0)=r[0];
    A(i, 1)=r[1];
    A(i, 2)=r[2];
    // Solves the row for its last entry so that its product with x is zero. This needs x[3] to be
    // nonzero.
    A(i, 3)=-(r[0]*x[0]+r[1]*x[1]+r[2]*x[2])/x[3];
  }

  Mat U, V;
  gmath::Vector<double> W;
  gmath::svd(A, U, W, V);

  // The rows span three dimensions only, so the last and smallest singular value vanishes and the
  // last column of V gives the null vector.
  EXPECT_NEAR(0, W[3], 1e-12);

  const double len=std::sqrt(1+4+1+0.25);
  // A singular vector is determined up to its sign. x starts with a positive entry, so V's column
  // is flipped to match.
  const double sign=(V(0, 3) > 0 ? 1 : -1);
  for (int i=0; i<4; i++) EXPECT_NEAR(x[i]/len, sign*V(i, 3), 1e-12);

  // a wide system: the last column of V spans the null space
  const Mat B=makeMatrix(2, 3, {1, 0, 1, 0, 1, 1});
  gmath::svd(B, U, W, V);
  for (int i=0; i<2; i++)
  {
    EXPECT_NEAR(0, B(i, 0)*V(0, 2)+B(i, 1)*V(1, 2)+B(i, 2)*V(2, 2), 1e-12);
  }
}

TEST(Svd, NonFiniteInputEnds)
{
  const double inf=std::numeric_limits<double>::infinity();
  const double nan=std::numeric_limits<double>::quiet_NaN();

  // Such input must not keep the iteration from ending. The values of the result are left open;
  // only the size of W is checked.
  for (double bad : {nan, inf, -inf})
  {
    Mat A=makeMatrix(3, 3, {1, 2, 3, 4, bad, 6, 7, 8, 9});
    Mat U, V;
    gmath::Vector<double> W;
    gmath::svd(A, U, W, V);
    EXPECT_EQ(3, W.getCount());
  }
}

TEST(Svd, EmptyInputGivesEmptyOutputs)
{
  Mat U, V;
  gmath::Vector<double> W;

  gmath::svd(Mat(0, 3), U, W, V);
  EXPECT_EQ(0, U.getCount());
  // With no rows, W still gets m+1=1 value and V is the 3x3 identity. A matrix without columns
  // gives an empty W.
  EXPECT_EQ(1, W.getCount());
  expectMatrix(Mat(3, 3), V, 0, "V");

  gmath::svd(Mat(), U, W, V);
  EXPECT_EQ(0, W.getCount());
}

}
