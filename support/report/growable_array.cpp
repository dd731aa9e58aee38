// growable_array: allocation, growth, swap-from-the-end removal and shrinking.
#include "growable_array.h"

#include <cstdlib>
#include <cstring>

// Read only by array_init, so a change affects arrays initialised afterwards.
int initial_capacity = 1;

// Counts are in elements, and keep must fit both the old and new blocks. Pointers into the old
// block dangle afterwards; only data and the alias are updated.
static void move_storage(growable_array* a, uint32_t new_capacity, uint32_t keep) {
    void* fresh = std::malloc(static_cast<size_t>(new_capacity) * a->element_size);
    if (keep) std::memcpy(fresh, a->data, static_cast<size_t>(keep) * a->element_size);
    std::free(a->data);
    a->data = fresh;
    a->capacity = new_capacity;
    if (a->alias) *a->alias = fresh;
}

// Frees nothing, so an array already in use is emptied with array_clear instead.
void array_init(growable_array* a, uint32_t element_size, void** alias) {
    a->count = 0;
    a->capacity = static_cast<uint32_t>(initial_capacity);
    a->minimum_capacity = static_cast<uint32_t>(initial_capacity);
    a->element_size = element_size;
    a->growth = 60.0f;
    a->alias = alias;
    a->data = std::malloc(static_cast<size_t>(a->capacity) * element_size);
    if (alias) *alias = a->data;
}

void array_append(growable_array* a, const void* element) {
    if (a->count >= a->capacity) {
        // Aims midway between growth percent and full: 60 gives 0.8, so appending to 4 full slots
        // allocates 5 / 0.8 = 6.25, cut to 6.
        double fill = a->growth * 0.005 + 0.5;
        move_storage(a, static_cast<uint32_t>((a->count + 1.0) / fill), a->count);
    }
    // element must not point into this array, since growing has already freed the old block.
    std::memcpy(static_cast<char*>(a->data) + static_cast<size_t>(a->count) * a->element_size,
                element, a->element_size);
    a->count++;
}

// Order is not kept: a forward loop must look at index again after removing there.
void array_remove(growable_array* a, uint32_t index) {
    if (a->count == 0 || index >= a->count) return;
    uint32_t last = a->count - 1;
    if (index < last) {
        char* base = static_cast<char*>(a->data);
        std::memcpy(base + static_cast<size_t>(index) * a->element_size,
                    base + static_cast<size_t>(last) * a->element_size, a->element_size);
    }
    a->count = last;
    float fill = static_cast<float>(last) / static_cast<float>(a->capacity);
    // With capacity 6 and 3 left, 0.5 is below 0.6, so capacity becomes 3 / 0.8, cut to 3.
    if (fill < a->growth * 0.01 && a->capacity > a->minimum_capacity) {
        auto wanted = static_cast<uint32_t>(last / (a->growth * 0.005 + 0.5));
        // Removing the last element makes wanted 0.
        if (wanted < a->minimum_capacity) wanted = a->minimum_capacity;
        move_storage(a, wanted, last);
    }
}

void array_clear(growable_array* a) {
    std::free(a->data);
    a->count = 0;
    a->capacity = a->minimum_capacity;
    a->data = std::malloc(static_cast<size_t>(a->capacity) * a->element_size);
    if (a->alias) *a->alias = a->data;
}
