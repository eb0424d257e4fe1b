// Failures of GPU code.
#pragma once

#include <stdexcept>
#include <string>

namespace qzimage
{

// Any failure of GPU code; the message is "GPU exception: " and the text.
class GPUException : public std::runtime_error
{
  public:

    explicit GPUException(const std::string& text);
    ~GPUException() override;
};

// Device memory could not be allocated; the message is "GPU exception: ",
// "No memory: " and the text.
class GPUMemoryAllocationException : public GPUException
{
  public:

    explicit GPUMemoryAllocationException(const std::string& text);
    ~GPUMemoryAllocationException() override;
};

}
