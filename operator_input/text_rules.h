#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tickwell {

// Operator texts lose blanks, tabs, CR, LF, VT and FF, first at the end, then at the start.
std::string Trim(std::string_view text);

// The value of the decimal digits that text starts with, 0 for none; saturates at the largest
// uint64_t.
uint64_t LeadingDecimalValue(std::string_view text);

// An optional sign and decimal digits up to the first other character; no digit gives 0.
// Values beyond the 64-bit range saturate.
int64_t ParseSignedDecimal(std::string_view text);

// A time field: trimmed, cut to its first three bytes, read as an unsigned 32-bit number; a
// minus sign negates modulo 2^32.
uint32_t ParseNumberText(std::string_view text);

// The destination node: the trimmed text read as a signed number. Nothing when the text is
// empty or the number is not a node address (NodeInRange).
std::optional<int> ParseNodeText(std::string_view text);

}  // namespace tickwell
