/*
 * Defines one base exception that carries a description and an optional source position, and a
 * macro that stamps out the specific kinds as direct subclasses. Catching GenericException
 * therefore covers them all, while catching one kind lets its siblings pass.
 */
#pragma once
// Exceptions of the GenICam interfaces. Every failure of the node-map layer is one of these.

#include <GenICam/GCString.h>

#include <exception>
#include <string>

namespace GenICam {

class GenericException : public std::exception {
public:
    // A null sourceFile becomes empty text, so GetSourceFileName() returns a usable pointer in
    // either case.
    explicit GenericException(const gcstring& description, const char* sourceFile = "", unsigned sourceLine = 0)
        : description_(description), sourceFile_(sourceFile ? sourceFile : ""), sourceLine_(sourceLine) {}

    const char* GetDescription() const noexcept { return description_.c_str(); }
    const char* GetSourceFileName() const noexcept { return sourceFile_.c_str(); }
    unsigned GetSourceLine() const noexcept { return sourceLine_; }
    // Returns the same text as GetDescription(); the pointer leads into description_ and lasts
    // only as long as the exception object.
    const char* what() const noexcept override { return description_.c_str(); }

private:
    gcstring description_;
    gcstring sourceFile_;
    unsigned sourceLine_;
};

// A kind adds no state, only a type to catch by, and forwards its three arguments to the base.
#define QZ_GENICAM_EXCEPTION_KIND(Kind)                                                      \
    class Kind : public GenericException {                                                   \
    public:                                                                                   \
        explicit Kind(const gcstring& description, const char* sourceFile = "",              \
                      unsigned sourceLine = 0)                                                \
            : GenericException(description, sourceFile, sourceLine) {}                        \
    };

QZ_GENICAM_EXCEPTION_KIND(AccessException)
QZ_GENICAM_EXCEPTION_KIND(LogicalErrorException)
QZ_GENICAM_EXCEPTION_KIND(OutOfRangeException)
QZ_GENICAM_EXCEPTION_KIND(InvalidArgumentException)
QZ_GENICAM_EXCEPTION_KIND(RuntimeException)
QZ_GENICAM_EXCEPTION_KIND(TimeoutException)
QZ_GENICAM_EXCEPTION_KIND(PropertyException)
QZ_GENICAM_EXCEPTION_KIND(DynamicCastException)
QZ_GENICAM_EXCEPTION_KIND(BadAllocException)

#undef QZ_GENICAM_EXCEPTION_KIND

} // namespace GenICam
