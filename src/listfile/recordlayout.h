// The layout of a list's inner file: its header, then one 600-byte record per Entry, each field
// at a fixed offset. Every offset, size and byte value of the layout is named here, once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx {

constexpr std::size_t kHeaderSize = 256;
constexpr std::size_t kRecordSize = 600;

// Byte offsets of the record's fields, each field following the one before.
namespace rec {
constexpr std::size_t name = 0, nameSize = 256;
constexpr std::size_t comment = name + nameSize, commentSize = 256;
constexpr std::size_t created = comment + commentSize, createdSize = 28;
constexpr std::size_t changed = created + createdSize, changedSize = 28;
constexpr std::size_t kind = changed + changedSize;
constexpr std::size_t attributes = kind + 1;
constexpr std::size_t reserved = attributes + 1, reservedSize = 6;
constexpr std::size_t size = reserved + reservedSize, sizeSize = 10; // 80-bit x87 extended float
constexpr std::size_t crossedOut = size + sizeSize;
constexpr std::size_t mark = crossedOut + 1;
constexpr std::size_t markCount = mark + 1;  // little-endian 32-bit
constexpr std::size_t depth = markCount + 4; // little-endian 32-bit
constexpr std::size_t lastChild = depth + 4; // little-endian 32-bit
static_assert(created == 512 && kind == 568 && size == 576 && lastChild == 596,
              "the record's fields stand where every list has them");
static_assert(lastChild + 4 == kRecordSize, "the fields fill the record");
} // namespace rec

// Attribute bits of byte 569: the list format's own values, not the operating system's.
enum Attribute : std::uint8_t {
    readOnly = 0x01,
    hidden = 0x02,
    system = 0x04,
    volume = 0x08,
    archive = 0x10,
    temporary = 0x20,
    compressed = 0x40,
    damaged = 0x80,
};

constexpr char kFolder = 'D';
constexpr char kFile = 'F';

} // namespace kx
