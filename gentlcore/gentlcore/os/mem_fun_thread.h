// A framework thread that runs one member function of one object.
#pragma once

#include <gentlcore/os/simple_thread.h>

namespace GenTLCore {

class MemFunThread : public SimpleThread
{
public:
  class ThreadExecutor
  {
  public:
    virtual ~ThreadExecutor() = default;
    virtual void Run() = 0;
  };

  template <class T>
  class MemFunThreadExecutor : public ThreadExecutor
  {
  public:
    MemFunThreadExecutor(void (T::*function)(), T* object) : m_function(function), m_object(object) {}
    void Run() override { (m_object->*m_function)(); }

  private:
    void (T::*m_function)();
    T* m_object;
  };

  // Takes ownership of the executor (may be null: the thread returns at once).
  explicit MemFunThread(ThreadExecutor* executor) : m_executor(executor) {}
  ~MemFunThread() override { delete m_executor; }

protected:
  void Run() override
  {
    if (m_executor)
      m_executor->Run();
  }

private:
  ThreadExecutor* m_executor;
};

} // namespace GenTLCore
