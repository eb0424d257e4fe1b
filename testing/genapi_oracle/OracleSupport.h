#pragma once
// Both engines over one register space: this layer's node map and Aravis' engine.

#include "ArvMemoryDevice.h"
#include <support/MemoryPort.h>

#include <GenApi/GenApi.h>

#include <string>

namespace qztest {

/// The value of a feature as text in one common form, or "error: ..." / "unreadable".
struct Reading {
    bool ok = false;
    std::string text;
};

class TwoEngines {
public:
    TwoEngines(const std::string& xml, size_t registerSpace);
    ~TwoEngines();

    GenApi::CNodeMapRef ours;
    MemoryPort port;
    ArvGc* arv = nullptr;

    /// The value as this layer shows it, read past its caches (as Aravis, which keeps no cache,
    /// reads the device) or, with ignoreCache false, as its caches allow.
    Reading readOurs(const std::string& name, bool ignoreCache = true);
    Reading readAravis(const std::string& name);
    bool aravisAvailable(const std::string& name);
    /// Access mode as text (NI, NA, RO, WO, RW) in both engines.
    std::string accessOurs(const std::string& name);
    std::string accessAravis(const std::string& name);
    /// Minimum, maximum and increment of an integer feature as text, or empty when it is none.
    std::string limitsOurs(const std::string& name);
    std::string limitsAravis(const std::string& name);
    /// Available entries of an enumeration, joined by ",".
    std::string entriesOurs(const std::string& name);
    std::string entriesAravis(const std::string& name);
    /// Writes a value given as text to the feature in both engines; returns the errors (empty when none).
    std::string write(const std::string& name, const std::string& value);
};

} // namespace qztest
