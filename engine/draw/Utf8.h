// UTF-8 decoding for text drawing. Malformed input (stray continuation bytes,
// overlong forms, surrogates, truncated sequences) never stops a string: each
// bad sequence becomes one U+FFFD and decoding goes on after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sb {

constexpr uint32_t kReplacementChar = 0xFFFD;

// Decodes the code point starting at text[pos] and moves pos past it.
// Precondition: pos < text.size().
uint32_t decodeUtf8(std::string_view text, size_t& pos);

} // namespace sb
