#include <gtest/gtest.h>

#include "cli/json_text.h"

namespace pw {
namespace {

// Paths come from the command line as bytes; whatever they hold, the string must be valid JSON
// (and valid UTF-8) and keep every byte recognisable.
TEST(JsonString, EscapesAndKeepsEveryByte) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", R"("")"},
        {"plain name.pix", R"("plain name.pix")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"t\tn\nr\r", R"("t\tn\nr\r")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81\""},  // valid UTF-8 kept
        {"\xe9t\xe9", "\"\xc3\xa9t\xc3\xa9\""},              // Latin-1 bytes
        {"\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},                // an overlong '/' is two Latin-1 characters
        {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\""},    // a surrogate is no character
        {"\xe2\x82", "\"\xc3\xa2\xc2\x82\""},                // cut short at the end
        {"\xf4\x90\x80\x80", "\"\xc3\xb4\xc2\x90\xc2\x80\xc2\x80\""},  // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pw
