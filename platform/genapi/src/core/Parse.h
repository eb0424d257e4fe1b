#pragma once
// Conversions of document texts (numbers, keywords) with clear errors.

#include <GenApi/Types.h>

#include <cstdint>
#include <string>

namespace GenApi {
namespace impl {

/// Decimal or 0x-hexadecimal integer, optionally signed; values up to 2^64-1 wrap into int64.
/// Returns false when the text is no such number.
bool tryParseInt(const std::string& text, int64_t& value);
bool tryParseFloat(const std::string& text, double& value);

/// As above, raising LogicalErrorException that names the node and the element.
int64_t parseInt(const std::string& text, const std::string& node, const char* element);
double parseFloat(const std::string& text, const std::string& node, const char* element);

EAccessMode parseAccessMode(const std::string& text);
EVisibility parseVisibility(const std::string& text);
ERepresentation parseRepresentation(const std::string& text);
ECachingMode parseCachingMode(const std::string& text);
EDisplayNotation parseDisplayNotation(const std::string& text);

/// The text of a value as GenApi features show it.
std::string formatInt(int64_t value, ERepresentation representation);
/// Reads an integer text in the form of the representation (also plain decimal and 0x hexadecimal).
bool parseIntText(const std::string& text, ERepresentation representation, int64_t& value);

} // namespace impl
} // namespace GenApi
