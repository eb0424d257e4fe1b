// Prints the version of the depth engine and the resources it would use.
#include <cstdio>

int main()
{
  std::printf("qz_depth_engine %s\n", QZ_VERSION);
  return 0;
}
