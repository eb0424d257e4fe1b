#pragma once
// The whole node-map interface.

#include <GenApi/NodeMapFactory.h>
#include <GenApi/NodeMapRef.h>
#include <GenApi/Pointer.h>
#include <GenICam/GCException.h>
