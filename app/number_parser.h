// Decimal numbers from text with the rules of std::from_chars for double,
// for standard libraries that have std::from_chars for integers only (the
// browser build's): an optional '-', decimal digits with an optional point and
// exponent, or inf/nan; no '+', no whitespace, no hexadecimal; out_of_range
// where the value is too large, or too small to be told from zero. Built on
// every platform, so the tests hold it against the standard library's own.
#pragma once
#include <charconv>

std::from_chars_result parse_double(const char* first, const char* last, double& value);
