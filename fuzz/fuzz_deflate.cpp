// Fuzz target: bytes through the parallel deflater, cut into small pieces and handed over in
// writes of lengths the input chooses: one raw deflate stream of exactly the bytes written, with
// their CRC-32 and sizes, whatever the cuts, the pieces and the level.
#include "listfile/zip/crc32.h"
#include "listfile/zip/deflater.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <zlib.h>

namespace {

std::string inflated(const std::string& stream) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) __builtin_trap();
    std::string out, buffer(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = uInt(stream.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = uInt(buffer.size());
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - z.avail_out);
    }
    // One stream ended by its final block, and nothing after it.
    if (rc != Z_STREAM_END || z.avail_in != 0) __builtin_trap();
    inflateEnd(&z);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the level and the piece size (the smallest pieces keep many workers
    // busy on short inputs), the second the length of each write.
    const int level = 1 + data[0] % 9;
    const std::size_t piece = std::size_t(64) << (data[0] >> 4 & 7);
    const std::size_t cut = 1 + data[1];
    data += 2;
    size -= 2;
    std::string stream;
    kx::zip::ParallelDeflate d(
        level,
        [&](const std::uint8_t* p, std::size_t n) {
            stream.append(reinterpret_cast<const char*>(p), n);
        },
        piece);
    for (std::size_t at = 0; at < size; at += cut)
        d.write(data + at, std::min(cut, size - at));
    d.finish();
    if (d.size() != size || d.compressedSize() != stream.size()) __builtin_trap();
    if (d.crc() != kx::crc32Update(0, data, size)) __builtin_trap();
    const std::string back = inflated(stream);
    if (back.size() != size || (size && std::memcmp(back.data(), data, size) != 0))
        __builtin_trap();
    return 0;
}
