/*
 * Decodes short byte strings to the end and compares the code points, with one replacement
 * character expected for each malformed sequence.
 */
#include <gtest/gtest.h>

#include "engine/draw/Utf8.h"

#include <string>
#include <vector>

namespace sb {
namespace {

std::vector<uint32_t> decodeAll(std::string_view s) {
    std::vector<uint32_t> out;
    // decodeUtf8 moves pos itself, so the loop ends only if each call consumes at least one byte.
    // For "a\xE2\x82" pos goes 0, 1, 3.
    for (size_t pos = 0; pos < s.size();) out.push_back(decodeUtf8(s, pos));
    return out;
}

TEST(RenderGlUtf8, DecodesWellFormedAndReplacesMalformedSequences) {
    constexpr uint32_t R = kReplacementChar;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> expected;
    };
    // A sequence that is complete but illegal costs one replacement however long it is, while
    // bytes that cannot start a sequence cost one each.
    const Case cases[] = {
        {"ascii", "Az", {'A', 'z'}},
        {"latin-1 range", "\xC3\xA9\xC3\xBF", {0xE9, 0xFF}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"stray continuation",
         "\x80"
         "a",
         {R, 'a'}},
        {"truncated at the end", "a\xE2\x82", {'a', R}},
        {"broken in the middle resumes at the breaking byte",
         "\xE2"
         "a",
         {R, 'a'}},
        {"overlong slash", "\xC0\xAF", {R}},
        {"surrogate", "\xED\xA0\x80", {R}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R}},
        {"invalid lead bytes", "\xFF\xFE", {R, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeAll(c.bytes), c.expected);
    }
}

} // namespace
} // namespace sb
