#pragma once

#include <GenApi/IPort.h>

namespace GenApi {

/// A port node that stands for one chunk of a buffer (its ChunkID element).
struct IChunkPort : virtual IPort {
    /// The chunk identifier as written in the document (hexadecimal digits), empty for device ports.
    virtual gcstring GetChunkID() const = 0;
    /// True when a port is connected to the port node.
    virtual bool IsConnected() const = 0;
};

} // namespace GenApi
