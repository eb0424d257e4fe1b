/*
 * Sets and reads the calling thread's name through the pthread library.
 */
#include <gutil/threadname.h>

#include <pthread.h>

namespace gutil
{

namespace
{
// Linux refuses a longer name instead of cutting it.
const size_t kMaxNameLength=15;
}

void setCurrentThreadName(const std::string &name)
{
  pthread_setname_np(pthread_self(), name.substr(0, kMaxNameLength).c_str());
}

std::string getCurrentThreadName()
{
  char name[kMaxNameLength+1]={};
  if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0) return std::string();
  return name;
}

}
