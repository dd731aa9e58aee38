// The game's words for its keys: for each key the program acts on, the label
// of its on-screen control (empty: no control), what it does (in the key
// list's words where the key list has words) and how it acts. The platform
// knows the keys by code and name only (support/gfx_opengl/key_table.h); the
// start-up hands this table to it for a platform that shows the keys (the
// browser's page), and halvex-replay's random keys come from it.
#pragma once
#include <span>

#include "support/gfx_opengl/input.h"

// clang-format off
inline constexpr key_description key_bindings[] = {
    // magnets and slow motion, while held
    {'2', "2 steer left", "Left steering dipole", key_use::held},
    {'3', "3 steer right", "Right steering dipole", key_use::held},
    {'4', "4 focus", "Focussing quadrupole", key_use::held},
    {'5', "5 defocus", "Defocussing quadrupole", key_use::held},
    {'6', "6 sext +", "Sextupoles, one way", key_use::held},
    {'7', "7 sext \xe2\x88\x92", "Sextupoles, the other way", key_use::held},
    {'8', "8 oct +", "Octupoles, one way", key_use::held},
    {'9', "9 oct \xe2\x88\x92", "Octupoles, the other way", key_use::held},
    {'O', "O sol +", "Apply solenoid field, one way", key_use::held},
    {'0', "0 sol \xe2\x88\x92", "Apply solenoid field, the other way", key_use::held},
    {vk::left, "\xe2\x86\x90 focus", "Focussing quadrupole; moves the scraper left", key_use::held},
    {vk::right, "\xe2\x86\x92 defocus", "Defocussing quadrupole; moves the scraper right", key_use::held},
    {vk::shift, "Slow", "Slow motion", key_use::held},
    {'R', "R max", "Reset the held maxima of the phase-space graphs", key_use::held},
    // beams, modes and toggles, once per press
    {'P', "P parallel", "Create matched Parallel beam", key_use::press},
    {'K', "K K-V", "Create matched K-V beam", key_use::press},
    {'W', "W water\302\255bag", "Create matched Waterbag beam", key_use::press},
    {'G', "G Gauss", "Create matched Gaussian beam", key_use::press},
    {vk::space, "Space new beam", "Reset the beam", key_use::press},
    {'D', "D \xce\x94p", "Toggle momentum spread", key_use::press},
    {'F', "F FODO", "Toggle FODO cell with matched beam", key_use::press},
    {'I', "I ring", "Toggle ORVEL lattice with matched beam", key_use::press},
    {'H', "H mark", "Toggle highlighting of one particle", key_use::press},
    {'A', "A phase", "Toggle phase-space graphs", key_use::press},
    {'L', "L glow", "Toggle luminous particles", key_use::press},
    {'S', "S scraper", "Toggle scraper", key_use::press},
    {'C', "C space charge", "Toggle space-charge (uniform beam approximation)", key_use::press},
    {vk::add, "+ faster", "Increase simulation speed", key_use::press},
    {vk::subtract, "\xe2\x88\x92 slower", "Decrease simulation speed", key_use::press},
    {vk::main_plus, "", "Increase simulation speed", key_use::press},
    {vk::main_minus, "", "Decrease simulation speed", key_use::press},
    {vk::pause, "Pause", "Pause or resume the simulation", key_use::press},
    {'B', "", "Pause or resume the simulation", key_use::press},
    {'N', "N step", "One step while paused", key_use::press},
    {'E', "E record", "Record every frame's figures to a CSV file, or stop", key_use::press},
    {'M', "Measure", "Toggle the measurement panel", key_use::press},
    {vk::f1, "Keys", "Key list", key_use::press},
    // the handout's exercises played as demonstrations, one key each
    {0x71, "", "Demonstration: exercise 1, Steer the beam", key_use::press},
    {0x72, "", "Demonstration: exercise 2, One quadrupole, two planes", key_use::press},
    {0x73, "", "Demonstration: exercise 3, Find the focus", key_use::press},
    {0x74, "", "Demonstration: exercise 4, The phase-space ellipse", key_use::press},
    {0x75, "", "Demonstration: exercise 5, A matched beam in a FODO cell", key_use::press},
    {0x76, "", "Demonstration: exercise 6, Off-momentum particles", key_use::press},
    {0x77, "", "Demonstration: exercise 7, Space charge", key_use::press},
    {0x78, "", "Demonstration: exercise 8, The scraper", key_use::press},
    // quitting, while held
    {'Q', "Quit", "Quit", key_use::held},
    {vk::escape, "", "Quit", key_use::held},
    // modifiers: Ctrl+S saves a screenshot, Ctrl with + and - zooms (the
    // browser's own zoom in the page), Alt+Tab leaves the full screen; the chords' keys
    {vk::ctrl, "", "With S, save a screenshot; with + or -, zoom; with 0, the automatic zoom", key_use::modifier},
    {vk::alt, "", "With Tab, switch to another window", key_use::modifier},
    {vk::tab, "", "With Alt, switch to another window", key_use::press},
    {vk::end, "", "With Ctrl and Alt, end kiosk mode", key_use::press},
};
// clang-format on

inline constexpr std::span<const key_description> bindings() { return key_bindings; }
