// Precision of points reconstructed by a rectified stereo pair with focal
// length f (pixels) and baseline t. Points are in the left rectified
// camera's coordinates; every image coordinate is taken to carry an
// independent error of variance 1 pixel^2.
#pragma once

#include <gmath/linalg/smatrix.h>
#include <gmath/linalg/svector.h>

namespace qzstereo
{

// Covariance of the point p.
gmath::SMatrix<double, 3, 3> getPointCovariance(const gmath::SVector<double, 3>& p, double f, double t);

// Standard deviation of the distance |p1 - p2|.
double getDistanceError(const gmath::SVector<double, 3>& p1, const gmath::SVector<double, 3>& p2, double f,
                        double t);

// The region of space that left pixel (column, row) with the disparity
// stands for, in an image of width x height whose principal point is its
// centre: returns its centroid and stores in spread twelve times its
// covariance. Needs a disparity above 1.
gmath::SVector<double, 3> getDisparityCell(gmath::SMatrix<double, 3, 3>& spread, long width, long height,
                                           long column, long row, double f, double t, float disparity);

}
