// The ring lattice: the tables filled at start-up, the lattice file written from
// the built-in text and read back, and the ring model used in lattice mode
// (element lookup, distance round the ring, superperiod number).
#include "lattice.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "number_parser.h"
#include "support/gfx_opengl/files.h"

char lattice_name[lattice_capacity][lattice_name_size];
double lattice_length[lattice_capacity];
double lattice_k[lattice_capacity];
double lattice_radius[lattice_capacity];
int lattice_count;
double superperiod_length;
double superperiod_reciprocal;

bool write_default_lattice(const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool written = std::fwrite(default_lattice_text, 1, default_lattice_text_size, file) == default_lattice_text_size;
    return std::fclose(file) == 0 && written;
}

static bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next run of non-whitespace characters; empty at the end of the text.
static std::string_view next_field(std::string_view* text) {
    size_t start = 0;
    while (start < text->size() && is_space((*text)[start])) start++;
    size_t end = start;
    while (end < text->size() && !is_space((*text)[end])) end++;
    std::string_view field = text->substr(start, end - start);
    text->remove_prefix(end);
    return field;
}

// A whole field as a finite decimal number; anything else makes the record malformed.
static bool parse_number(std::string_view field, double* value) {
    if (field.size() > 1 && field[0] == '+' && field[1] != '-' && field[1] != '+') field.remove_prefix(1);
    const char* end = field.data() + field.size();
    // The standard library's own where it parses doubles, else ours.
#if __cpp_lib_to_chars >= 201611L
    auto [stop, error] = std::from_chars(field.data(), end, *value);
#else
    auto [stop, error] = parse_double(field.data(), end, *value);
#endif
    return error == std::errc{} && stop == end && std::isfinite(*value);
}

// Records are read until the text ends, the tables are full, or a record is
// incomplete or malformed (a field that is not a number, a negative length);
// the records before it are kept. Names longer than 15 characters are cut.
void read_lattice_text(const char* text, size_t length) {
    std::string_view rest(text, length);
    lattice_count = 0;
    while (lattice_count < lattice_capacity) {
        std::string_view name = next_field(&rest);
        if (name.empty()) break;
        double element_length, gradient, angle;
        if (!parse_number(next_field(&rest), &element_length) || element_length < 0) break;
        if (!parse_number(next_field(&rest), &gradient)) break;
        if (!parse_number(next_field(&rest), &angle)) break;

        int i = lattice_count;
        size_t kept = name.size() < lattice_name_size - 1 ? name.size() : lattice_name_size - 1;
        std::memset(lattice_name[i], 0, lattice_name_size);
        std::memcpy(lattice_name[i], name.data(), kept);
        lattice_length[i] = element_length;
        lattice_k[i] = gradient / beam_rigidity;
        lattice_radius[i] = angle != 0 ? element_length / angle : 0;
        lattice_count++;
    }
    superperiod_length = 0;
    for (int i = 0; i < lattice_count; i++) superperiod_length += lattice_length[i];
    superperiod_reciprocal = superperiod_length > 0 ? 1 / superperiod_length : 0;
}

// Read in binary: carriage returns are whitespace to the reader, so the tables
// come out the same on every platform.
bool read_lattice(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    read_lattice_text(text.data(), text.size());
    return true;
}

void load_lattice() {
    std::string path = file_in_folder(data_folder, lattice_file_name);
    if (write_default_lattice(path.c_str()) && read_lattice(path.c_str())) return;
    // The folder may be read-only or the file locked: run on the built-in lattice.
    read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
}

// An empty lattice, or one whose lengths are all zero, has no ring to be in.
static bool lattice_usable() {
    return lattice_count > 0 && superperiod_length > 0;
}

component_position find_component(double p) {
    if (lattice_count == 0) return {-1, 0};
    double sum = 0;
    for (int i = 0; i < lattice_count; i++) {
        sum += lattice_length[i];
        if (sum > p) return {i, sum - p};
    }
    // Rounding can leave p at or past the total: the beam is at the end of the last element.
    return {lattice_count - 1, 0};
}

void locate_beam(beam_state* beam) {
    if (!lattice_usable()) {
        beam->component = -1;
        beam->component_remaining = 1e20;
        beam->bend_active = false;
        beam->quad_strength = 0;
        return;
    }
    component_position at = find_component(std::fmod(beam->distance, superperiod_length));
    beam->component = at.index;
    beam->component_remaining = at.remaining;
    beam->quad_strength = lattice_k[at.index];
    beam->bend_active = lattice_radius[at.index] != 0;
}

double distance_around_ring(double distance) {
    if (!lattice_usable()) return 0;
    return std::fmod(distance, superperiod_count * superperiod_length);
}

int superperiod_number(double distance) {
    double n = std::floor(distance * superperiod_reciprocal);
    if (!(n >= 0) || !std::isfinite(n)) return 1;
    return static_cast<int>(std::fmod(n, superperiod_count)) + 1;
}
