/*
 * Wraps a node pointer after a dynamic_cast to the wanted interface, so a wrong interface shows up
 * as an empty pointer and not as an error. Access through -> or * passes one null check that
 * raises, while conversion to T* hands out the pointer unchecked. The access helpers at the end
 * test for emptiness before they ask for the access mode, so they accept empty pointers. Nothing
 * here owns the node, which must outlive the pointers to it.
 */
#pragma once
// Smart pointers that cast a node to one of its interfaces.

#include <GenApi/IBoolean.h>
#include <GenApi/ICategory.h>
#include <GenApi/IChunkPort.h>
#include <GenApi/ICommand.h>
#include <GenApi/IEnumeration.h>
#include <GenApi/IFloat.h>
#include <GenApi/IInteger.h>
#include <GenApi/INodeMap.h>
#include <GenApi/IRegister.h>
#include <GenApi/IString.h>
#include <GenICam/GCException.h>

namespace GenApi {

/// Holds a node as interface T, or nothing when the node lacks that interface.
/// Dereferencing an empty pointer raises LogicalErrorException.
template <class T>
class CPointer {
public:
    CPointer() = default;
    CPointer(T* p) : ptr_(p) {}
    // A failed cast and a null argument both leave ptr_ null without raising, so test IsValid()
    // before dereferencing.
    template <class U>
    CPointer(U* p) : ptr_(dynamic_cast<T*>(p)) {}
    // other.operator U*() fetches the raw pointer unchecked, so an empty source gives an empty
    // result, where operator-> would raise.
    template <class U>
    CPointer(const CPointer<U>& other) : ptr_(dynamic_cast<T*>(other.operator U*())) {}

    template <class U>
    CPointer& operator=(U* p) { ptr_ = dynamic_cast<T*>(p); return *this; }

    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    operator T*() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool IsValid() const { return ptr_ != nullptr; }
    // Only forgets the address; the node itself is not destroyed.
    void Release() { ptr_ = nullptr; }

private:
    T* checked() const {
        if (!ptr_) throw GenICam::LogicalErrorException("NULL pointer dereferenced");
        return ptr_;
    }
    T* ptr_ = nullptr;
};

template <class T, class U>
bool operator==(const CPointer<T>& a, const CPointer<U>& b) { return static_cast<const INode*>(a) == static_cast<const INode*>(b); }

using CBasePtr = CPointer<IBase>;
using CNodePtr = CPointer<INode>;
using CValuePtr = CPointer<IValue>;
using CSelectorPtr = CPointer<ISelector>;
using CIntegerPtr = CPointer<IInteger>;
using CFloatPtr = CPointer<IFloat>;
using CBooleanPtr = CPointer<IBoolean>;
using CCommandPtr = CPointer<ICommand>;
using CStringPtr = CPointer<IString>;
using CRegisterPtr = CPointer<IRegister>;
using CCategoryPtr = CPointer<ICategory>;
using CEnumerationPtr = CPointer<IEnumeration>;
using CEnumEntryPtr = CPointer<IEnumEntry>;
using CPortPtr = CPointer<IPort>;
using CChunkPortPtr = CPointer<IChunkPort>;

inline bool IsReadable(EAccessMode mode) { return mode == RO || mode == RW; }
inline bool IsWritable(EAccessMode mode) { return mode == WO || mode == RW; }
// Tests against NI alone, so NA counts as implemented, and so does _UndefinedAccesMode.
inline bool IsImplemented(EAccessMode mode) { return mode != NI; }
inline bool IsAvailable(EAccessMode mode) { return mode != NI && mode != NA; }
// The && stops before GetAccessMode() on null, so a missing node is reported as not readable.
inline bool IsReadable(const IBase* node) { return node && IsReadable(node->GetAccessMode()); }
inline bool IsWritable(const IBase* node) { return node && IsWritable(node->GetAccessMode()); }
inline bool IsImplemented(const IBase* node) { return node && IsImplemented(node->GetAccessMode()); }
inline bool IsAvailable(const IBase* node) { return node && IsAvailable(node->GetAccessMode()); }
template <class T>
bool IsReadable(const CPointer<T>& p) { return p.IsValid() && IsReadable(p->GetAccessMode()); }
template <class T>
bool IsWritable(const CPointer<T>& p) { return p.IsValid() && IsWritable(p->GetAccessMode()); }
template <class T>
bool IsImplemented(const CPointer<T>& p) { return p.IsValid() && IsImplemented(p->GetAccessMode()); }
template <class T>
bool IsAvailable(const CPointer<T>& p) { return p.IsValid() && IsAvailable(p->GetAccessMode()); }

} // namespace GenApi
