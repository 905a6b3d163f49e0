// What the fuzz targets share: a folder of their own for the files they write, and the bytes of
// an input written as a file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzzkit {

// A new folder below /tmp, made once per process; its path ends in '/'.
inline const std::string& folder() {
    static const std::string made = [] {
        char tmpl[] = "/tmp/fuzz-XXXXXX";
        if (!::mkdtemp(tmpl)) __builtin_trap();
        return std::string(tmpl) + "/";
    }();
    return made;
}

inline void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

} // namespace fuzzkit
