// The calling thread's last GenTL failure, as GCGetLastError reports it.
#pragma once

#include <gentlcore/os/log.h>
#include <gentlcore/service/error_codes.h>
#include <gentlcore/os/os_sync.h>
#include <gentlcore/os/static_init.h>

#include <pthread.h>

#include <set>
#include <string>

namespace GenTLCore {

struct LastErrorRecord
{
  int32_t code = 0;
  std::string text = "No Error";
};

class TLSControl : public StaticInitializationHelper
{
public:
  // The singleton, created on first use; null when it cannot be created.
  static TLSControl* Instance();

  // Logs the failure (tag "TLErr", level 2), then stores it as the calling
  // thread's record. False when nothing was stored (shut down, no memory).
  static bool SetLastError(int32_t code, const std::string& text);
  static bool SetLastErrorCode(int32_t code);
  // The calling thread's record, or {0, "No Error"}; false after shut-down.
  static bool GetLastError(LastErrorRecord& out);
  // Every thread's record back to {0, "No Error"}.
  static void ResetAll();
  static void LogCallFailure(int32_t code, const std::string& text);
  static void LogInternalFailure(bool unspecified, const std::string& detail);

  // From here on nothing is stored or read.
  void Deinit() override;

private:
  friend class StaticSingleton<TLSControl>;
  TLSControl();
  ~TLSControl() override;
  static void ThreadExit(void* record);
  static bool Store(int32_t code, const std::string& text);

  pthread_key_t m_key{};
  bool m_keyValid = false;
  std::set<LastErrorRecord*> m_registry;
  RecursiveMutex m_mutex;
};

// Records a failure as the calling thread's last error and answers its code.
inline GC_ERROR RecordError(GC_ERROR code, const std::string& text)
{
  TLSControl::SetLastError(code, text);
  return code;
}

} // namespace GenTLCore
