#include <gutil/barrier.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <string>
#include <system_error>

#include <pthread.h>

namespace gutil
{

struct BarrierRecord
{
  int count = 0;
  pthread_barrier_t barrier;
};

namespace
{

BarrierRecord* createRecord(int count)
{
  if (count < 1)
  {
    count = Thread::getMaxThreads();
  }

  BarrierRecord* rec = new BarrierRecord();
  rec->count = count;

  int ret = pthread_barrier_init(&rec->barrier, nullptr, static_cast<unsigned int>(count));
  if (ret != 0)
  {
    delete rec;
    throw Exception("Barrier exception",
                    "Cannot create barrier for " + std::to_string(count) + " threads: " +
                    std::system_category().message(ret));
  }

  return rec;
}

void destroyRecord(BarrierRecord* rec)
{
  pthread_barrier_destroy(&rec->barrier);
  delete rec;
}

}

Barrier::Barrier(int count) : record(createRecord(count))
{ }

Barrier::~Barrier()
{
  destroyRecord(record);
}

void Barrier::setCount(int count)
{
  // The new barrier is made first, so a failure keeps the old one usable.
  BarrierRecord* rec = createRecord(count);
  destroyRecord(record);
  record = rec;
}

int Barrier::getCount() const
{
  return record->count;
}

void Barrier::wait()
{
  pthread_barrier_wait(&record->barrier);
}

}
