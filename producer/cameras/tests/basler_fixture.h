// Pairs of simulated Basler ace 2 cameras behind the simulated vendor
// producer, and the driver's log lines.
#pragma once

#include <support/simcam_fixture.h>
#include <support/scoped_logger.h>

#include <qzg/nodes/features.h>

#include <GenApi/NodeMapRef.h>

#include <sstream>
#include <string>

namespace qztest {

class BaslerPairTest : public qzgtest::SimCamTest
{
protected:
  // One camera section of a pair: name + "L" / "R", the family's feature set
  // and further lines of the camera.
  static std::string camera(const std::string& id, const std::string& model, const std::string& serial,
                            const std::string& userName, const std::string& family,
                            const std::string& lines = std::string())
  {
    return "[camera " + id + "]\nvendor = Basler\nmodel = " + model + "\nserial = " + serial +
           "\nuserName = " + userName + "\nfeatures = standard chunks files " + family + "\n" + lines;
  }

  // Writes the configuration and gives the cameras of the only interface.
  std::vector<std::shared_ptr<qzg::Device>> cameras(const std::string& tlType, const std::string& sections)
  {
    writeConfig("[producer]\ntltype = " + tlType + "\n[interface if0]\n" + sections);
    path = useProducer();
    return onlyInterface()->getDevices();
  }

  std::shared_ptr<qzg::Device> find(const std::vector<std::shared_ptr<qzg::Device>>& list, const std::string& id)
  {
    for (const std::shared_ptr<qzg::Device>& d : list)
      if (d->getID() == id)
        return d;
    ADD_FAILURE() << "no camera " << id;
    return nullptr;
  }

  // A feature of an open camera as text.
  static std::string feature(const std::shared_ptr<qzg::Device>& d, const char* name)
  {
    return qzg::getString(d->getRemoteNodeMap(), name, true, true);
  }

  std::string path;
  std::vector<std::shared_ptr<qzg::Device>> list;
  std::shared_ptr<qzg::Device> left;
  std::shared_ptr<qzg::Device> right;

  // A pair "stereo" of one model and family, left and right lines added; a
  // GigE pair's right trigger input is wired to the left camera's output.
  void makeBaslerPair(const std::string& tlType, const std::string& model, const std::string& family,
                      const std::string& leftLines, const std::string& rightLines,
                      const std::string& leftSerial = "L1")
  {
    const std::string wiring = family == "ace2gige" ? "triggeredBy = camL\n" : "";
    list = cameras(tlType, camera("camL", model, leftSerial, "stereoL", family, leftLines) +
                             camera("camR", model, "R1", "stereoR", family, wiring + rightLines));
    left = find(list, "camL");
    right = find(list, "camR");
  }

  // Lets go of the cameras and the producer, for the next configuration.
  void release()
  {
    list.clear();
    left.reset();
    right.reset();
    qzg::System::clearSystems();
  }

  // Grabs until a pair arrives or the attempts are used up.
  template <class Driver>
  static auto grabPair(Driver& driver, int attempts = 20) -> decltype(driver.grabImagePair())
  {
    for (int i = 0; i < attempts; ++i)
      if (auto pair = driver.grabImagePair())
        return pair;
    return nullptr;
  }
};

// The log lines of one scope at the given level.
class DriverLog
{
public:
  explicit DriverLog(const char* level = "6")
    : path(TempPath("basler_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".log")),
      logger((std::remove(path.c_str()), level), path.c_str())
  {
  }
  ~DriverLog() { std::remove(path.c_str()); }
  // Lines of the tag at the level whose text begins with `text`.
  int count(const std::string& tag, const std::string& level, const std::string& text) const
  {
    std::istringstream in(ReadFile(path));
    std::string l;
    int n = 0;
    const std::string key = ": " + tag + ": " + text;
    while (std::getline(in, l))
      if (l.rfind("[" + level + "]", 0) == 0 && l.find(key) != std::string::npos)
        ++n;
    return n;
  }
  std::string text() const { return ReadFile(path); }

private:
  std::string path;
  ScopedLogger logger;
};

} // namespace qztest
