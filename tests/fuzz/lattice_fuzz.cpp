// Arbitrary bytes through the lattice reader, then through the lookups that
// use its tables, which must stay inside them whatever the text held.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/lattice.h"

// Turns each broken rule into an abort, which the fuzzer reports as a crash: the count and table
// entries are checked first, then the position lookups run on that same shared lattice state.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    read_lattice_text(reinterpret_cast<const char*>(data), size);
    if (lattice_count < 0 || lattice_count > lattice_capacity) std::abort();
    double sum = 0;
    for (int i = 0; i < lattice_count; i++) {
        if (std::memchr(lattice_name[i], 0, lattice_name_size) == nullptr) std::abort();
        // Negating the comparison also rejects a NaN length, which a plain "less than zero" test
        // would let through.
        if (!(lattice_length[i] >= 0) || !std::isfinite(lattice_k[i])) std::abort();
        sum += lattice_length[i];
    }
    // Exact equality leaves no rounding tolerance, so the stored total must match adding the
    // lengths in table order from zero.
    if (sum != superperiod_length) std::abort();

    beam_state beam{};
    for (double distance : {0.0, 1e-6, 0.5, 7.25, 163.362818, 1e7}) {
        beam.distance = distance;
        locate_beam(&beam);
        // -1 is accepted as no component, and the remaining length is then not checked.
        if (beam.component < -1 || beam.component >= lattice_count) std::abort();
        if (beam.component >= 0 && !(beam.component_remaining >= 0)) std::abort();
        int superperiod = superperiod_number(distance);
        if (superperiod < 1 || superperiod > superperiod_count) std::abort();
        distance_around_ring(distance);
    }
    return 0;
}
