// Matches a rectified stereo pair from image files and writes the disparity,
// confidence and error planes as a float image:
//   qz_match <left> <right> <output.pfm> [disparities]
#include <gimage/imageio.h>
#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/sgm/semiglobalmatching.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
  if (argc < 4) {
    std::fprintf(stderr, "usage: qz_match <left> <right> <output.pfm> [disparities]\n");
    return 2;
  }
  const int disparities = argc > 4 ? std::atoi(argv[4]) : 128;
  try {
    gimage::ImageU8 left, right;
    gimage::getImageIO().load(left, argv[1]);
    gimage::getImageIO().load(right, argv[2]);

    qzstereo::CensusMatchingCost cost;
    cost.setImages(left, right);
    qzstereo::SemiGlobalMatching sgm(28, 29);
    gimage::ImageFloat result;
    sgm.match(result, cost, 0, disparities, true, 100, 0, 0);
    gimage::getImageIO().save(result, argv[3]);
    std::printf("%s: %ldx%ld, %d disparities on %s\n", argv[3], result.getWidth(), result.getHeight(),
                disparities, sgm.getArchitecture());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "qz_match: %s\n", ex.what());
    return 1;
  }
  return 0;
}
