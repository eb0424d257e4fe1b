/*
 * Wraps an unnamed POSIX semaphore behind an opaque handle that lives as long as the object. Both
 * waiting methods retry when a signal handler interrupts them.
 */
#include <gutil/semaphore.h>

#include <gutil/exception.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <semaphore.h>

namespace gutil
{

struct SemaphoreHandle
{
  sem_t sem;
};

Semaphore::Semaphore(int value) : handle(new SemaphoreHandle())
{
  // A negative value is caught before the cast would make it a large unsigned one.
  if (value < 0 || sem_init(&handle->sem, 0, static_cast<unsigned int>(value)) != 0)
  {
    int err = value < 0 ? EINVAL : errno;
    // Freed here because the destructor does not run when a constructor throws.
    delete handle;
    throw Exception("Semaphore exception",
                    "Cannot create semaphore of value " + std::to_string(value) + ": " +
                    std::system_category().message(err));
  }
}

Semaphore::~Semaphore()
{
  sem_destroy(&handle->sem);
  delete handle;
}

void Semaphore::post()
{
  sem_post(&handle->sem);
}

void Semaphore::wait()
{
  // A signal handler interrupts the wait; it is not the value becoming positive.
  while (sem_wait(&handle->sem) != 0 && errno == EINTR)
  { }
}

bool Semaphore::tryWait()
{
  int ret;
  while ((ret = sem_trywait(&handle->sem)) != 0 && errno == EINTR)
  { }

  return ret == 0;
}

}
