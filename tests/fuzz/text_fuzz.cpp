// Arbitrary bytes through the markup converters, then measured, and read as a
// font specification. The first byte sets how much room the buffer has past
// the text; the converters must stay inside it and leave a terminated text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/unit/fake_fonts.h"

namespace {

// Rich text elements are at most 6 bytes: zeros past the buffer let a walk that
// meets a cut-off element stop inside memory the text owns.
constexpr size_t walk_padding = 8;

void set_up_fonts() {
    static bool done = false;
    if (done) return;
    add_fake_font("ncgibig", 8, 5);
    add_fake_font("captionfont", 20, 11);
    done = true;
}

bool terminated(const std::vector<char>& buffer, size_t capacity) {
    return std::memchr(buffer.data(), 0, capacity) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    set_up_fonts();
    const size_t text_size = size - 1;
    const size_t capacity = text_size + 1 + data[0];
    std::vector<char> buffer(capacity + walk_padding, 0);
    std::memcpy(buffer.data(), data + 1, text_size);

    convert_greek_names(buffer.data(), capacity);
    if (!terminated(buffer, capacity)) std::abort();
    compile_scripts(buffer.data(), capacity, -1, 0, 256);
    if (!terminated(buffer, capacity)) std::abort();
    for (size_t i = capacity; i < buffer.size(); ++i)
        if (buffer[i] != 0) std::abort();

    select_font(data[0] & 1 ? "captionfont" : "ncgibig");
    if (!std::isfinite(measure_text(buffer.data()))) std::abort();

    std::vector<char> spec(data + 1, data + size);
    spec.push_back(0);
    font_params key = parse_font_spec(spec.data());
    if (!key.base) std::abort();
    return 0;
}
