// Primal-dual smoothing of a disparity image: a quadratic data term weighted
// by confidence and expected error, and a Huber total-variation regulariser
// between neighbouring valid pixels whose disparities differ by less than a
// threshold. The step sizes follow from the two convexity constants gamma
// (data term) and delta (Huber parameter).
//
// Images are dense row-major float arrays of width x height values; a
// disparity of +infinity (any non-finite value) marks an invalid pixel.
#pragma once

#include <vector>

namespace qzimage_smoothing
{

class IImageSmoothingPrimalDual
{
  public:

    IImageSmoothingPrimalDual();
    virtual ~IImageSmoothingPrimalDual();

    // Prepares the implementation; true on success.
    virtual bool init() = 0;

    // Smooths disparity into out (which must not overlap any input). error
    // may be null; confidence is required; width and height are at least 1.
    // list is accepted and not used. Returns true; failures are exceptions.
    virtual bool smooth(const float* disparity, const float* error, const float* confidence, float* out, int width,
                        int height, std::vector<int>* list) = 0;

    void setGamma(const float& value) { gamma = value; }
    void setDelta(const float& value) { delta = value; }
    void setIterations(const int& value) { iterations = value; }

    // Relative change of the mean energy below which the iteration stops; 0
    // or less runs exactly the given number of iterations and logs nothing.
    void setMinEnergyChange(const float& value) { minEnergyChange = value; }

    // Disparity differences of this size or more are not smoothed across.
    void setSmoothingThreshold(const float& value) { smoothingThreshold = value; }

    float getGamma() const { return gamma; }
    float getDelta() const { return delta; }
    float getTau() const { return tau; }
    float getSigma() const { return sigma; }
    float getTheta() const { return theta; }

    // Recomputes tau, sigma and theta from gamma, delta and L2.
    void computeStepSizes();

    // Sets the size that markInvalidPixels works on (0 x 0 until set).
    void setSize(int w, int h)
    {
      width = w;
      height = h;
    }

    // Over the width x height pixels of setSize: a pixel whose disparity is
    // not greater than 0 or is +infinity gets disparity 0, error 1 and
    // confidence 0 (NaN counts as valid); the index of every other pixel is
    // appended to valid when it is not null.
    void markInvalidPixels(float* disparity, float* error, float* confidence, std::vector<int>* valid);

  protected:

    float minError;
    float gamma;
    float delta;
    float L2;
    float tau;
    float sigma;
    float theta;
    int iterations;
    float minEnergyChange;
    float epsilon;
    float smoothingThreshold;
    int width, height;
};

}
