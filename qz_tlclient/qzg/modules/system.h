// One loaded GenTL producer and its system module, and the process-wide
// registry of the producers found on the search path.
#pragma once

#include <GenTL/GenTL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace GenApi {
class CNodeMapRef;
}

namespace qzg {

class CPort;
class GenTLWrapper;
class Interface;

// Lock order: registry, stream, device, interface cache, interface, system.
class System : public std::enable_shared_from_this<System>
{
public:
  // Sets the search path (":"-separated files and folders) and the file name to
  // skip; false, with nothing changed, while systems are loaded.
  static bool setSystemsPath(const char* paths, const char* ignore);
  // The systems of every producer on the search path (GENICAM_GENTL64_PATH when
  // none was set), the same objects for files loaded before. Throws
  // GenTLException when none could be loaded.
  static std::vector<std::shared_ptr<System>> getSystems();
  // Closes the cached interfaces of every system and forgets all systems.
  static void clearSystems();

  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // Counted; the first open opens the TL module.
  void open();
  void close();

  const std::string& getFilename() const { return m_filename; }
  GenTL::TL_HANDLE getHandle() const { return m_tl; }
  const std::shared_ptr<const GenTLWrapper>& getGenTL() const { return m_gentl; }

  // TL information (TLGetInfo while open, GCGetInfo while closed); empty on failure.
  std::string getID();
  std::string getVendor();
  std::string getModel();
  std::string getVersion();
  std::string getTLType();
  std::string getName();
  std::string getPathname();
  std::string getDisplayName();
  bool isCharEncodingASCII();
  uint32_t getMajorVersion();
  uint32_t getMinorVersion();

  // The TL module's node map; null while closed.
  std::shared_ptr<GenApi::CNodeMapRef> getNodeMap();
  // The producer's interfaces, listed and opened once while the system is open,
  // then answered from the cache until it is cleared.
  std::vector<std::shared_ptr<Interface>> getInterfaces();
  // Closes and forgets the cached interfaces.
  void clearInterfaces();

private:
  explicit System(const std::string& filename);
  std::string infoText(GenTL::TL_INFO_CMD cmd);
  uint32_t infoNumber(GenTL::TL_INFO_CMD cmd, GenTL::GC_ERROR* rc, GenTL::INFO_DATATYPE* type);

  std::string m_filename;
  std::shared_ptr<const GenTLWrapper> m_gentl;
  // Guards the interface cache. Held for the whole of getInterfaces and
  // clearInterfaces, so that a listing never overlaps the closing of the
  // interfaces it replaces; taken before any interface's lock and m_mutex.
  std::mutex m_cacheMutex;
  std::recursive_mutex m_mutex;
  int32_t m_openCount = 0;
  GenTL::TL_HANDLE m_tl = nullptr;
  std::shared_ptr<CPort> m_port;
  std::shared_ptr<GenApi::CNodeMapRef> m_nodeMap;
  std::vector<std::shared_ptr<Interface>> m_interfaces;
};

} // namespace qzg
