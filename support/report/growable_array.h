// growable_array: the one general container. Contiguous fixed-size elements that
// grow on append, are removed by moving the last element into the gap, and give
// memory back when they become sparse. Users read count and data directly.
#pragma once
#include <cstdint>

extern int initial_capacity;  // starting and minimum capacity of every array (1)

struct growable_array {
    void* data;
    void** alias;              // when set, receives every new data pointer
    uint32_t count;
    uint32_t capacity;
    uint32_t minimum_capacity;
    uint32_t element_size;
    float growth;              // 60.0 everywhere: resize to 80 % full, shrink below 60 %
};

void array_init(growable_array* a, uint32_t element_size, void** alias);
void array_append(growable_array* a, const void* element);
void array_remove(growable_array* a, uint32_t index);
void array_clear(growable_array* a);

template <typename T> T* array_at(const growable_array* a, uint32_t i) {
    return static_cast<T*>(a->data) + i;
}
