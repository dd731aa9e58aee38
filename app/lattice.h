// The ring lattice: the built-in lattice text, the lattice file written and read
// back at start-up, the lattice tables, and the ring model (which element the
// beam is in, how much of it is left, distance and superperiod figures).
#pragma once
#include <cstddef>

#include "beam_state.h"

constexpr int lattice_capacity = 500;
constexpr int lattice_name_size = 16;  // 15 characters and a terminating zero
constexpr double beam_rigidity = 1.235293713;
constexpr int superperiod_count = 10;
constexpr const char* lattice_file_name = "orvel_sp.txt";

extern char lattice_name[lattice_capacity][lattice_name_size];
extern double lattice_length[lattice_capacity];
extern double lattice_k[lattice_capacity];
extern double lattice_radius[lattice_capacity];
extern int lattice_count;
extern double superperiod_length;
extern double superperiod_reciprocal;

// The built-in lattice text, byte for byte as the file is written.
extern const unsigned char default_lattice_text[];
extern const unsigned default_lattice_text_size;

bool write_default_lattice(const char* path);
bool read_lattice(const char* path);
// Fills the tables from lattice text in memory, with the same reader.
void read_lattice_text(const char* text, size_t length);
// Start-up: write the file into the data folder, read it back; the built-in
// text when either fails.
void load_lattice();

struct component_position {
    int index;
    double remaining;
};
// Element containing p (0 <= p < superperiod_length) and what is left of it.
component_position find_component(double p);
// Frame step: element lookup for beam->distance; sets component,
// component_remaining, bend_active and replaces quad_strength by lattice_k.
void locate_beam(beam_state* beam);

double distance_around_ring(double distance);
int superperiod_number(double distance);  // 1..superperiod_count
