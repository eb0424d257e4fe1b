#include <cameras/genicam/pair_ptp.h>

namespace GenTLCore {
namespace qz_depth_engine {

int ptpStatusValue(const std::string& entry)
{
  const char* const names[] = {"Initializing", "Faulty",  "Disabled",     "Listening", "PreMaster",
                               "Master",       "Passive", "Uncalibrated", "Slave"};
  for (int i = 0; i < 9; ++i)
    if (entry == names[i])
      return i;
  return 2;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
