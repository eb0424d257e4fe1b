// Runs the consumer library against copies of the simulated camera producer:
// each test gets a folder of its own with producer copies under the names it
// chooses and the configuration it writes.
#pragma once

#include <qzg/qzg.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace qzgtest {

class SimCamTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    qzg::System::clearSystems();
    qzg::System::setSystemsPath(nullptr, nullptr);
    char pattern[] = "/tmp/qzg_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    config = dir + "/simcam.conf";
    setenv("QZ_SIMCAM_CONFIG", config.c_str(), 1);
    writeConfig("[interface simif0]\n[camera cam0]\n");
  }

  void TearDown() override
  {
    qzg::System::clearSystems();
    qzg::System::setSystemsPath(nullptr, nullptr);
    unsetenv("QZ_SIMCAM_CONFIG");
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0)
      ADD_FAILURE() << "cannot remove " << dir;
  }

  void writeConfig(const std::string& text)
  {
    std::ofstream out(config);
    out << text;
  }

  void writeFile(const std::string& path, const std::string& text)
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  // A copy of the simulated producer in the test's folder (or below it). A
  // copy once loaded stays mapped and is never written again.
  std::string install(const std::string& name) { return installCopy(QZ_SIMCAM_CTI, name); }

  // The same for any producer file.
  std::string installCopy(const char* file, const std::string& name)
  {
    const std::string path = dir + "/" + name;
    if (std::ifstream(path).good())
      return path;
    std::ifstream in(file, std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf();
    return path;
  }

  // Installs one copy and makes it the only producer on the search path.
  std::string useProducer(const std::string& name = "simcam.cti")
  {
    const std::string path = install(name);
    qzg::System::setSystemsPath(path.c_str(), nullptr);
    return path;
  }

  std::shared_ptr<qzg::System> onlySystem()
  {
    std::vector<std::shared_ptr<qzg::System>> systems = qzg::System::getSystems();
    EXPECT_EQ(systems.size(), 1u);
    return systems.at(0);
  }

  // The first interface of the only system, opened once by the listing.
  std::shared_ptr<qzg::Interface> onlyInterface()
  {
    std::shared_ptr<qzg::System> system = onlySystem();
    system->open();
    std::vector<std::shared_ptr<qzg::Interface>> interfaces = system->getInterfaces();
    system->close();
    EXPECT_FALSE(interfaces.empty());
    return interfaces.at(0);
  }

  std::shared_ptr<qzg::Device> device(const std::string& id)
  {
    for (const std::shared_ptr<qzg::Device>& d : onlyInterface()->getDevices())
      if (d->getID() == id)
        return d;
    ADD_FAILURE() << "no device " << id;
    return nullptr;
  }

  // How often the copy at `path` saw a call or event since the last reset.
  static int64_t count(const std::string& path, const std::string& key)
  {
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
      return -1;
    auto get = reinterpret_cast<int64_t (*)(const char*)>(dlsym(lib, "QzSimCamCount"));
    const int64_t n = get ? get(key.c_str()) : -1;
    dlclose(lib);
    return n;
  }

  static void resetCounts(const std::string& path)
  {
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto reset = reinterpret_cast<void (*)()>(dlsym(lib, "QzSimCamResetCounts"));
    ASSERT_NE(reset, nullptr);
    reset();
    dlclose(lib);
  }

  std::string dir;
  std::string config;
};

} // namespace qzgtest
