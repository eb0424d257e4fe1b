// The frame shared by the feature helpers: lookup, access and kind checks, and
// the two ways of reporting a failure.
#pragma once

#include <GenApi/NodeMapRef.h>
#include <GenApi/Pointer.h>
#include <GenICam/GCException.h>

#include <stdexcept>
#include <string>

namespace qzg {
namespace detail {

// Raised inside a helper for a failure that the exception flag governs.
struct FeatureFailure
{
  std::string message;
};

[[noreturn]] inline void failFeature(const std::string& message) { throw FeatureFailure{message}; }

enum class Need { Readable, Writable };

// The node of that name with the access needed, or a failure.
inline GenApi::INode* lookUp(const GenApi::CNodeMapRef* nodemap, const char* name, Need need)
{
  const std::string n = name ? name : "";
  // A reference without a node map raises GenApi's access error here.
  GenApi::INode* node = nodemap ? nodemap->_GetNode(n.c_str()) : GenApi::CNodeMapRef()._GetNode(n.c_str());
  if (!node)
    failFeature("Feature not found: " + n);
  if (need == Need::Readable && !GenApi::IsReadable(node))
    failFeature("Feature not readable: " + n);
  if (need == Need::Writable && !GenApi::IsWritable(node))
    failFeature("Feature not writable: " + n);
  return node;
}

// The node as interface T, or the kind failure.
template <class T>
T* as(GenApi::INode* node, const char* kindMessage, const char* name)
{
  T* p = dynamic_cast<T*>(node);
  if (!p)
    failFeature(kindMessage + std::string(name ? name : ""));
  return p;
}

// Runs body(); a failure of the frame or a GenICam exception becomes a
// std::invalid_argument (exception true) or `fallback`. Every other exception
// passes unchanged.
template <class R, class F>
R guarded(bool exception, R fallback, F&& body)
{
  try {
    return body();
  } catch (const FeatureFailure& f) {
    if (exception)
      throw std::invalid_argument(f.message);
  } catch (const GenICam::GenericException& e) {
    if (exception)
      throw std::invalid_argument(e.what());
  }
  return fallback;
}

} // namespace detail
} // namespace qzg
