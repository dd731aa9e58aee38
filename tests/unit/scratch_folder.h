// A fresh, uniquely named folder under the system's temporary folder, for tests
// that write files; works the same on every platform the tests build for.
#pragma once
#include <filesystem>
#include <random>
#include <string>

inline std::filesystem::path make_scratch_folder(const std::string& prefix) {
    std::random_device random;
    for (;;) {
        auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(dir)) return dir;
    }
}
