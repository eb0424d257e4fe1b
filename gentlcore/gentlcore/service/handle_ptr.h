// Reference-counted owning pointer of the GenTL framework.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

namespace GenTLCore {

namespace detail {
// The shared counter of a group of HandlePtr holders. It also remembers how to
// delete the object as the type it was created with, so that holders of a
// base class (or of a secondary base) delete the complete object correctly.
struct HandleCount
{
  std::atomic<int64_t> count{1};
  void* object = nullptr;
  void (*destroy)(void*) = nullptr;
};
} // namespace detail

// A holder of an object and of a separately allocated counter that starts at 1.
// Copies share the counter and change it atomically; the release of the last
// reference deletes the object through its virtual destructor, then the counter.
// Even an empty holder owns a counter of its own.
template <class T>
class HandlePtr
{
public:
  HandlePtr() : m_obj(nullptr), m_count(new detail::HandleCount) {}

  // Takes ownership of a newly created object (null gives an empty holder).
  template <class U>
  explicit HandlePtr(U* obj) : m_obj(obj), m_count(nullptr)
  {
    try {
      m_count = new detail::HandleCount;
    } catch (...) {
      delete obj;
      throw;
    }
    if (obj) {
      m_count->object = obj;
      m_count->destroy = [](void* p) { delete static_cast<U*>(p); };
    }
  }

  HandlePtr(const HandlePtr& other) noexcept : m_obj(other.m_obj), m_count(other.m_count) { AddRef(); }

  template <class U>
  HandlePtr(const HandlePtr<U>& other) noexcept : m_obj(other.m_obj), m_count(other.m_count)
  {
    AddRef();
  }

  HandlePtr& operator=(const HandlePtr& other) noexcept
  {
    HandlePtr copy(other);
    Swap(copy);
    return *this;
  }

  ~HandlePtr() { Drop(); }

  // Drops this holder's reference now; the holder is left without object and counter.
  void Release() noexcept
  {
    Drop();
    m_obj = nullptr;
    m_count = nullptr;
  }

  void Swap(HandlePtr& other) noexcept
  {
    std::swap(m_obj, other.m_obj);
    std::swap(m_count, other.m_count);
  }

  // A holder of the same object as U (sharing this counter) when the object is
  // a U, otherwise an empty holder.
  template <class U>
  HandlePtr<U> DynamicCast() const
  {
    U* p = dynamic_cast<U*>(m_obj);
    if (!p)
      return HandlePtr<U>();
    return HandlePtr<U>(p, m_count);
  }

  T* Get() const noexcept { return m_obj; }
  T* operator->() const noexcept { return m_obj; }
  T& operator*() const noexcept { return *m_obj; }
  explicit operator bool() const noexcept { return m_obj != nullptr; }
  int64_t UseCount() const noexcept { return m_count ? m_count->count.load() : 0; }

private:
  template <class U>
  friend class HandlePtr;

  HandlePtr(T* obj, detail::HandleCount* count) noexcept : m_obj(obj), m_count(count) { AddRef(); }

  void AddRef() noexcept
  {
    if (m_count)
      m_count->count.fetch_add(1, std::memory_order_relaxed);
  }

  void Drop() noexcept
  {
    if (!m_count)
      return;
    if (m_count->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      if (m_count->destroy)
        m_count->destroy(m_count->object);
      delete m_count;
    }
  }

  T* m_obj;
  detail::HandleCount* m_count;
};

} // namespace GenTLCore
