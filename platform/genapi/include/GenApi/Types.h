/*
 * Gives the GenApi interfaces their shared vocabulary: plain enums for access, visibility,
 * caching, display and the like, and vectors of node pointers. Where an enum has an undefined
 * marker, it is a separate value and not zero, so a zero-initialised variable already names a real
 * setting.
 */
#pragma once
// Enumerations and list types of the GenApi interfaces.

#include <GenICam/GCString.h>

#include <cstdint>
#include <vector>

namespace GenApi {

using GenICam::gcstring;
using GenICam::gcstring_vector;

// The numbers are not bit flags: RO is 3 and RW is 4, so readability is tested by comparing with
// both, as IsReadable does.
enum EAccessMode { NI = 0, NA = 1, WO = 2, RO = 3, RW = 4, _UndefinedAccesMode = 5, _CycleDetectAccesMode = 6 };

enum EVisibility { Beginner = 0, Expert = 1, Guru = 2, Invisible = 3, _UndefinedVisibility = 99 };

enum ECachingMode { NoCache = 0, WriteThrough = 1, WriteAround = 2, _UndefinedCachingMode = 3 };

enum ERepresentation {
    Linear = 0, Logarithmic = 1, Boolean = 2, PureNumber = 3, HexNumber = 4, IPV4Address = 5, MACAddress = 6,
    _UndefinedRepresentation = 7
};

enum EEndianess { BigEndian = 0, LittleEndian = 1, _UndefinedEndian = 2 };

enum ESign { Signed = 0, Unsigned = 1, _UndefinedSign = 2 };

enum ENameSpace { Custom = 0, Standard = 1, _UndefinedNameSpace = 2 };

enum EIncMode { noIncrement = 0, fixedIncrement = 1, listIncrement = 2 };

enum EDisplayNotation { fnAutomatic = 0, fnFixed = 1, fnScientific = 2, _UndefinedEDisplayNotation = 3 };

enum ESlope { Increasing = 0, Decreasing = 1, Varying = 2, Automatic = 3, _UndefinedESlope = 4 };

enum EInterfaceType {
    intfIValue = 0, intfIBase = 1, intfIInteger = 2, intfIBoolean = 3, intfICommand = 4, intfIFloat = 5,
    intfIString = 6, intfIRegister = 7, intfICategory = 8, intfIEnumeration = 9, intfIEnumEntry = 10, intfIPort = 11
};

// Forward declarations suffice because the lists hold plain pointers, which do not own the nodes.
struct INode;
struct IValue;

using NodeList_t = std::vector<INode*>;
using FeatureList_t = std::vector<IValue*>;
using StringList_t = gcstring_vector;

/// Text of an access mode ("NI", "NA", "WO", "RO", "RW").
const char* AccessModeName(EAccessMode mode);

} // namespace GenApi
