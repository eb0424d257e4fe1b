/*
 * Factors A into U*diag(W)*transpose(V), with the values in descending order. Reflections first
 * reduce a copy of A to a bidiagonal matrix with the diagonal s, stored in W, and the
 * superdiagonal e. Their vectors are parked in U and V and then expanded into orthogonal factors.
 * An iteration then shrinks the active order p by one for each settled value, while the changes to
 * s and e are mirrored in the columns of U and V to preserve the product.
 */
#include <gmath/linalg/svd.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace gmath
{

namespace
{

/** Length of (a, b) without needless overflow. */
double pn(double a, double b)
{
  if (a != 0 || std::isnan(a))
  {
    const double q=b/a;
    return std::abs(a)*std::sqrt(q*q+1);
  }

  return std::abs(b);
}

/** Plane rotation that turns (a, b) into (t, 0); returns t. */
double rotation(double a, double b, double &cs, double &sn)
{
  const double t=pn(a, b);

  // A zero vector gets the identity rotation, since a/t would be 0/0. For (3, 4) the result is
  // t=5, cs=0.6 and sn=0.8.
  if (t == 0)
  {
    cs=1;
    sn=0;
  }
  else
  {
    cs=a/t;
    sn=b/t;
  }

  return t;
}

/** (M[i][j], M[i][k]) becomes (cs*M[i][j]+sn*M[i][k], -sn*M[i][j]+cs*M[i][k])
    for all rows i. */
void rotateColumns(Matrix<double> &M, int j, int k, double cs, double sn)
{
  for (int i=0; i<M.getRows(); i++)
  {
    const double a=M(i, j);
    const double b=M(i, k);
    M(i, j)=cs*a+sn*b;
    M(i, k)=-sn*a+cs*b;
  }
}

void swapColumns(Matrix<double> &M, int j, int k)
{
  for (int i=0; i<M.getRows(); i++) std::swap(M(i, j), M(i, k));
}

void setZero(Matrix<double> &M, int rows, int cols)
{
  M.setSize(rows, cols);
  std::fill(M.getData(), M.getData()+M.getCount(), 0.0);
}

void setUnitColumn(Matrix<double> &M, int k)
{
  for (int i=0; i<M.getRows(); i++) M(i, k)=0;
  M(k, k)=1;
}

}

void svd(const Matrix<double> &A, Matrix<double> &U, Vector<double> &W, Matrix<double> &V,
         bool thin)
{
  const int m=A.getRows();
  const int n=A.getCols();
  // Only a tall matrix is thinned: for a 5x3 matrix U is 5x3 with thin and 5x5 without.
  const int nu=(thin && n < m) ? n : m;

  // The outputs are cleared before A is copied, so neither U nor V may be the same object as A.
  setZero(U, m, nu);
  // A wide matrix gets one value more than it has rows: 2x5 gives 3.
  W.setSize(std::min(n, m+1));
  setZero(V, n, n);

  if (m < 1 || n < 1)
  {
    for (int k=0; k<n; k++) V(k, k)=1;
    return;
  }

  Matrix<double> a(A);
  // s writes straight into W, so W must not be resized from here on.
  double *s=W.getData();
  std::vector<double> e(n, 0.0);
  std::vector<double> work(m, 0.0);

  // Numbers of column and row reflections; a 5x3 matrix needs 3 and 1.
  const int nct=std::min(m-1, n);
  const int nrt=std::max(0, std::min(n-2, m));

  // reduction to upper bidiagonal form

  for (int k=0; k<std::max(nct, nrt); k++)
  {
    if (k < nct)
    {
      s[k]=0;
      for (int i=k; i<m; i++) s[k]=pn(s[k], a(i, k));

      if (s[k] != 0)
      {
        // Matching the sign of a(k, k) makes the +1 below add without cancellation, so a(k, k)
        // ends at 1 or more and can be a divisor. A column (3, 4) gives s=5, the vector (1.6, 0.8)
        // and finally s=-5.
        if (a(k, k) < 0) s[k]=-s[k];
        for (int i=k; i<m; i++) a(i, k)/=s[k];
        a(k, k)+=1;
      }

      s[k]=-s[k];
    }

    for (int j=k+1; j<n; j++)
    {
      if (k < nct && s[k] != 0)
      {
        double t=0;
        for (int i=k; i<m; i++) t+=a(i, k)*a(i, j);
        t=-t/a(k, k);
        for (int i=k; i<m; i++) a(i, j)+=t*a(i, k);
      }

      // Collects row k, already updated by the column reflection, as input for the row reflection.
      e[j]=a(k, j);
    }

    if (k < nct)
    {
      for (int i=k; i<m; i++) U(i, k)=a(i, k);
    }

    if (k < nrt)
    {
      e[k]=0;
      for (int i=k+1; i<n; i++) e[k]=pn(e[k], e[i]);

      if (e[k] != 0)
      {
        // Same sign choice as for the column, so that e[k+1] can be a divisor.
        if (e[k+1] < 0) e[k]=-e[k];
        for (int i=k+1; i<n; i++) e[i]/=e[k];
        e[k+1]+=1;
      }

      e[k]=-e[k];

      if (k+1 < m && e[k] != 0)
      {
        for (int i=k+1; i<m; i++) work[i]=0;

        for (int j=k+1; j<n; j++)
        {
          for (int i=k+1; i<m; i++) work[i]+=e[j]*a(i, j);
        }

        for (int j=k+1; j<n; j++)
        {
          const double t=-e[j]/e[k+1];
          for (int i=k+1; i<m; i++) a(i, j)+=t*work[i];
        }
      }

      for (int i=k+1; i<n; i++) V(i, k)=e[i];
    }
  }

  // final bidiagonal matrix of order p

  int p=std::min(n, m+1);

  // Picks up the entries that the reflections left in a. A wide matrix has no row for its last
  // diagonal value, which is therefore 0.
  if (nct < n) s[nct]=a(nct, nct);
  if (m < p) s[p-1]=0;
  if (nrt+1 < p) e[nrt]=a(nrt, p-1);
  e[p-1]=0;

  // generate U

  for (int j=nct; j<nu; j++) setUnitColumn(U, j);

  // Going backwards applies each reflection only to columns that are already expanded, while its
  // own vector in column k is still intact.
  for (int k=nct-1; k>=0; k--)
  {
    if (s[k] != 0)
    {
      for (int j=k+1; j<nu; j++)
      {
        double t=0;
        for (int i=k; i<m; i++) t+=U(i, k)*U(i, j);
        t=-t/U(k, k);
        for (int i=k; i<m; i++) U(i, j)+=t*U(i, k);
      }

      for (int i=k; i<m; i++) U(i, k)=-U(i, k);
      U(k, k)+=1;
      for (int i=0; i<k; i++) U(i, k)=0;
    }
    else
    {
      setUnitColumn(U, k);
    }
  }

  // generate V

  for (int k=n-1; k>=0; k--)
  {
    if (k < nrt && e[k] != 0)
    {
      for (int j=k+1; j<n; j++)
      {
        double t=0;
        for (int i=k+1; i<n; i++) t+=V(i, k)*V(i, j);
        t=-t/V(k+1, k);
        for (int i=k+1; i<n; i++) V(i, j)+=t*V(i, k);
      }
    }

    // The vector in column k has been used by now. It has no part in row k, so the column starts
    // as a unit column for the reflections still to come.
    setUnitColumn(V, k);
  }

  // iteration for the singular values; the bound only matters for input
  // that is not finite, where no element may ever become negligible

  const int pp=p-1;
  const double eps=std::ldexp(1.0, -52);
  // Lets an entry count as zero even between zero neighbours, where the relative part of the test
  // is 0.
  const double tiny=std::ldexp(1.0, -966);
  long iterations=100L*p+100;

  while (p > 0 && iterations-- > 0)
  {
    int k;

    // Searches upwards for the start of the last coupled block; k ends as -1 if no superdiagonal
    // entry is negligible.
    for (k=p-2; k>=0; k--)
    {
      if (std::abs(e[k]) <= tiny+eps*(std::abs(s[k])+std::abs(s[k+1])))
      {
        e[k]=0;
        break;
      }
    }

    int kase;

    if (k == p-2)
    {
      kase=4;
    }
    else
    {
      int ks;

      // A negligible diagonal value inside the block must be handled before a QR step; ks == k
      // means that there is none.
      for (ks=p-1; ks>k; ks--)
      {
        double t=std::abs(e[ks]);
        if (ks != k+1) t+=std::abs(e[ks-1]);

        if (std::abs(s[ks]) <= tiny+eps*t)
        {
          s[ks]=0;
          break;
        }
      }

      if (ks == k)
      {
        kase=3;
      }
      else if (ks == p-1)
      {
        kase=1;
      }
      else
      {
        kase=2;
        k=ks;
      }
    }

    // k becomes the first index of the block to work on, which in case 2 is the one after the zero
    // diagonal value.
    k++;

    switch (kase)
    {
      case 1: // deflation of s[p-1]
        {
          double f=e[p-2];
          e[p-2]=0;

          // Removing e[p-2] creates a new entry one row higher each time, which is chased up and
          // out of the block by rotations of V.
          for (int j=p-2; j>=k; j--)
          {
            double cs, sn;
            s[j]=rotation(s[j], f, cs, sn);

            if (j != k)
            {
              f=-sn*e[j-1];
              e[j-1]=cs*e[j-1];
            }

            rotateColumns(V, j, p-1, cs, sn);
          }
        }
        break;

      case 2: // split at s[k-1]
        {
          double f=e[k-1];
          e[k-1]=0;

          // The entry beside the zero is chased along its row to the end of the block, this time
          // by rotations of U.
          for (int j=k; j<p; j++)
          {
            double cs, sn;
            s[j]=rotation(s[j], f, cs, sn);
            f=-sn*e[j];
            e[j]=cs*e[j];

            // For a wide matrix j can reach m, where U has no column.
            if (j < nu) rotateColumns(U, j, k-1, cs, sn);
          }
        }
        break;

      case 3: // QR step
        {
          // Scaling keeps the squares below from overflowing. With finite input e[p-2] is not
          // negligible here, so scale is not 0.
          const double scale=std::max(std::max(std::max(std::abs(s[p-1]), std::abs(s[p-2])),
                                               std::max(std::abs(e[p-2]), std::abs(s[k]))),
                                      std::abs(e[k]));
          const double sp=s[p-1]/scale;
          const double spm1=s[p-2]/scale;
          const double epm1=e[p-2]/scale;
          const double sk=s[k]/scale;
          const double ek=e[k]/scale;
          const double b=((spm1+sp)*(spm1-sp)+epm1*epm1)/2;
          const double c=(sp*epm1)*(sp*epm1);
          double shift=0;

          // The shift comes from the trailing 2x2 block and speeds up convergence. Giving the root
          // the sign of b avoids cancellation: b=3 and c=16 give 16/(3+5)=2. With both 0 the
          // quotient would be 0/0.
          if (b != 0 || c != 0)
          {
            shift=std::sqrt(b*b+c);
            if (b < 0) shift=-shift;
            shift=c/(b+shift);
          }

          double f=(sk+sp)*(sk-sp)+shift;
          double g=sk*ek;

          for (int j=k; j<p-1; j++)
          {
            double cs, sn;
            // The rotation of V makes an unwanted entry below the diagonal. The rotation of U
            // removes it but makes one right of the superdiagonal, carried in g to the next pass.
            double t=rotation(f, g, cs, sn);

            if (j != k) e[j-1]=t;

            f=cs*s[j]+sn*e[j];
            e[j]=cs*e[j]-sn*s[j];
            g=sn*s[j+1];
            s[j+1]=cs*s[j+1];
            rotateColumns(V, j, j+1, cs, sn);

            s[j]=rotation(f, g, cs, sn);
            f=cs*e[j]+sn*s[j+1];
            s[j+1]=-sn*e[j]+cs*s[j+1];
            g=sn*e[j+1];
            e[j+1]=cs*e[j+1];

            if (j < m-1) rotateColumns(U, j, j+1, cs, sn);
          }

          e[p-2]=f;
        }
        break;

      case 4: // convergence of s[k]
        {
          // Moving the sign into V leaves the product unchanged. Including 0 also turns a negative
          // zero into a plain one.
          if (s[k] <= 0)
          {
            s[k]=(s[k] == 0 ? 0.0 : -s[k]);
            for (int i=0; i<n; i++) V(i, k)=-V(i, k);
          }

          // The values after k are already in descending order, so the new one moves down to its
          // place. Its columns move along, or values and vectors would no longer match.
          while (k < pp && s[k] < s[k+1])
          {
            std::swap(s[k], s[k+1]);
            if (k < n-1) swapColumns(V, k, k+1);
            if (k < m-1) swapColumns(U, k, k+1);
            k++;
          }

          p--;
        }
        break;
    }
  }
}

}
