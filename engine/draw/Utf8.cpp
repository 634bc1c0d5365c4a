/*
 * Decodes one character per call: the lead byte sets the length, the following bytes add six bits
 * each, and the result is range-checked. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
 */
#include "engine/draw/Utf8.h"

namespace sb {

uint32_t decodeUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra;
    uint32_t cp;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos; // a continuation byte or 0xF8..0xFF cannot start a character
        return kReplacementChar;
    }
    size_t i = pos + 1;
    for (int k = 0; k < extra; ++k, ++i) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) {
            // In E2 82 41 this leaves pos at 41, so the "A" survives.
            pos = i; // resume at the byte that broke the sequence
            return kReplacementChar;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    pos = i;
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacementChar;
    return cp;
}

} // namespace sb
