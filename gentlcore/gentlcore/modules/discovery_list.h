// The list of module objects that a discovery keeps (the system's interfaces,
// an interface's devices) and the merge of one discovery result into it. The
// leading `published` entries are what the consumer sees; behind them stay
// objects that vanished while open and, after a run without update, new ones.
#pragma once

#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/os/log.h>
#include <gentlcore/os/tls_control.h>

#include <GenTL/GenTL.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace GenTLCore {

template <class Obj>
struct DiscoveryList
{
  std::vector<HandlePtr<Obj>> entries;
  uint32_t published = 0;

  // Never more published entries than there are entries.
  void Clamp()
  {
    if (published > entries.size())
      published = static_cast<uint32_t>(entries.size());
  }
  uint32_t PublishedCount() const { return std::min<uint32_t>(published, static_cast<uint32_t>(entries.size())); }
  void Clear()
  {
    entries.clear();
    published = 0;
  }
  std::vector<Obj*> PublishedObjects() const
  {
    std::vector<Obj*> out;
    for (uint32_t i = 0; i < PublishedCount(); ++i)
      out.push_back(entries[i].Get());
    return out;
  }
  bool ChangedSince(const std::vector<Obj*>& before) const { return PublishedObjects() != before; }
};

inline void LogDiscoveryStart(const char* noun, bool update)
{
  QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO,
            "Started new " << noun << " discovery procedure" << (update ? " including" : " without")
                           << " update of the published " << noun << " list");
  QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO, "Asking the discovery engine for updated " << noun << " list");
}

// Merges the candidates of one successful discovery into the list. The policy
// answers Matches(object, tag), Refresh(object, tag) and Create(tag), which
// returns a new, initialised object or an empty holder. Returns
// GC_ERR_OUT_OF_MEMORY when an object cannot be created (what was done stays).
template <class Obj, class Tag, class Policy>
GenTL::GC_ERROR MergeDiscovered(DiscoveryList<Obj>& list, bool update, const std::vector<HandlePtr<Tag>>& candidates,
                                const char* noun, Policy& policy)
{
  struct ClampOnExit
  {
    DiscoveryList<Obj>& list;
    ~ClampOnExit() { list.Clamp(); }
  } clamp{list};
  auto& entries = list.entries;
  auto removeAt = [&](size_t i) { entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i)); };

  if (update) {
    QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO, "Checking for dead " << noun << " objects to be destroyed");
    for (size_t i = 0; i < entries.size();) {
      if (entries[i]->IsInaccessible() && !entries[i]->IsOpen())
        removeAt(i);
      else
        ++i;
    }
  }

  QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO, "Inspecting candidates reported by discovery engine");
  std::set<std::string> seen;
  for (const HandlePtr<Tag>& candidate : candidates) {
    if (!candidate)
      continue;
    QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO, "Considering candidate tagged as " << candidate->GetID());
    bool known = false;
    for (const HandlePtr<Obj>& entry : entries) {
      if (policy.Matches(*entry, candidate)) {
        const std::string id = entry->GetID();
        QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO, "The " << noun << " is already in the list as " << id << ", skipping.");
        seen.insert(id);
        policy.Refresh(*entry, candidate);
        known = true;
        break;
      }
    }
    if (known)
      continue;
    if (candidate->GetID().empty()) {
      QZ_TL_LOG("DevDisc", LOG_LEVEL_ERROR,
                "A" << (noun[0] == 'i' ? "n " : " ") << noun
                    << " could not be added to the list due to missing identity (unique string).");
      continue;
    }
    HandlePtr<Obj> created;
    try {
      created = policy.Create(candidate);
    } catch (const std::bad_alloc&) {
      created = HandlePtr<Obj>();
    }
    if (!created) {
      // Out of memory, or the producer made no object: the code says the one,
      // the text both, so that a consumer learns which object is missing.
      const char* operation = noun[0] == 'i' ? "DiscoverAndUpdateInterfaces" : "DiscoverAndUpdateDevices";
      TLSControl::SetLastError(GenTL::GC_ERR_OUT_OF_MEMORY,
                               std::string(operation) + ": the " + noun + " object for " + candidate->GetID() +
                                   " could not be created (out of memory or refused by the producer)");
      return GenTL::GC_ERR_OUT_OF_MEMORY;
    }
    entries.push_back(created);
    const std::string id = created->GetID();
    seen.insert(id);
    QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO, "Added the " << noun << " to the list as " << id);
  }

  QZ_TL_LOG("DevDisc", LOG_LEVEL_INFO, "Checking for existing " << noun << " objects that were not rediscovered");
  for (size_t i = 0; i < entries.size();) {
    Obj& entry = *entries[i];
    if (seen.count(entry.GetID()))
      entry.ClearInaccessible();
    else if (!update || entry.IsOpen())
      entry.MarkInaccessible();
    else {
      removeAt(i);
      continue;
    }
    ++i;
  }

  if (update) {
    auto firstUnseen = std::stable_partition(entries.begin(), entries.end(), [&](const HandlePtr<Obj>& e) {
      return e && seen.count(e->GetID()) != 0;
    });
    list.published = static_cast<uint32_t>(firstUnseen - entries.begin());
  }
  return GenTL::GC_ERR_SUCCESS;
}

// The first entry that the predicate accepts, or an empty holder.
template <class Obj, class Pred>
HandlePtr<Obj> FindEntry(const DiscoveryList<Obj>& list, Pred pred)
{
  for (const HandlePtr<Obj>& e : list.entries)
    if (e && pred(*e))
      return e;
  return HandlePtr<Obj>();
}

} // namespace GenTLCore
