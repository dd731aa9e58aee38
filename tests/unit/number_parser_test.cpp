// The lattice reader's own number parser, for standard libraries without
// std::from_chars(double), held against the desktop standard library's own on
// every kind of field a lattice file holds, and on the malformed ones it must
// reject the same way.
#include "app/number_parser.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>

namespace {

const char* const fields[] = {
    "1", "-1", "+1", "0", "-0", "00012", "1.5", ".5", "5.", "-.5", ".", "-", "", "1e5", "1E-5", "2.5e+3",
    "1e", "1e+", "1e-x", "1.5e3x", "1.2.3", "0x10", "0X1p3", "inf", "-inf", "infinity", "INF", "Infinit", "nan",
    "NaN", "nan(123)", "nan(", "nan()x", "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308",
    "0.1", "123456789012345678901234567890", "1.7976931348623157e308", " 1", "1 ", "e5", "--1", "1,5",
    "0.36", "-4.54", "12.5E-2",
};

TEST(NumberParser, ParsesEveryFieldAsTheStandardLibraryDoes) {
    for (const char* field : fields) {
        SCOPED_TRACE(std::string("field \"") + field + "\"");
        const char* end = field + std::strlen(field);
        double ours = -7.25, theirs = -7.25;
        auto a = parse_double(field, end, ours);
        auto b = std::from_chars(field, end, theirs);
        EXPECT_EQ(a.ec, b.ec);
        EXPECT_EQ(a.ptr - field, b.ptr - field);
        if (b.ec != std::errc{}) {
            EXPECT_EQ(ours, -7.25) << "the value is left alone on failure";
        } else if (theirs != theirs) {
            EXPECT_NE(ours, ours) << "NaN";
        } else {
            EXPECT_EQ(ours, theirs);
        }
    }
}

}  // namespace
