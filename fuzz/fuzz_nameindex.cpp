// Fuzz target: bytes as the name index beside a real catalogue that holds two seed lists. The
// header's generation and file size are set to the ones the catalogue expects, so that the
// bytes after them are what the readers see. The index's cursors read it whole or find the
// damage (catalogueDamaged); one the cursors read whole is searched, which gives rows or finds
// the damage too.
#include "catalog/catalog.h"
#include "catalog/nameindex.h"
#include "fuzz_files.h"
#include "listfile/io/error.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Made {
    std::unique_ptr<kx::catalog::Catalog> catalog;
    std::string index;
    std::uint8_t generation[8];
};

Made& made() {
    static Made m = [] {
        Made out;
        out.catalog = kx::catalog::Catalog::open(fuzzkit::folder() + "catalog.sqlite");
        // The lists of the seed's catalogue, in its order (fuzz/make-seeds).
        for (const char* name : {"sample.kx", "exact.kx"}) {
            const std::string list = fuzzkit::folder() + name;
            std::filesystem::copy_file(
                std::string(FENTARO_SOURCE_DIR "/fuzz/seeds/container/") + name, list);
            out.catalog->add(list);
        }
        out.catalog->prepareSearch();
        out.index = kx::catalog::nameIndexPath(fuzzkit::folder() + "catalog.sqlite");
        std::ifstream f(out.index, std::ios::binary);
        const std::string head((std::istreambuf_iterator<char>(f)), {});
        if (head.size() < 24) __builtin_trap();
        std::memcpy(out.generation, head.data() + 16, 8);
        return out;
    }();
    return m;
}

kx::EntryFilter filterOf(int which) {
    kx::EntryFilter f;
    switch (which) {
    case 0:
        f.setMaskText("a");
        break; // every name walked
    case 1:
        f.setMaskText("txt");
        break; // narrowed by the postings
    case 2:
        f.setMaskText("*.?xt");
        f.glob = true;
        break;
    case 3:
        f.setMaskText("e");
        f.inComments = true;
        break;
    default:
        f.minSize = 1;
        f.commentedOnly = true;
        break;
    }
    return f;
}

// Reads every part of every list through the index's own cursors, as a search does: names in
// order and by jumps, rows, comments, texts, the exact ords. Damage throws catalogueDamaged.
void readWhole(const kx::catalog::NameIndex& index) {
    using namespace kx::catalog;
    for (const IndexedList& list : index.lists()) {
        NameCursor names(index, list);
        RowCursor rows(index, list);
        const std::uint32_t last = std::min<std::uint32_t>(list.entries, 4096) - 1;
        for (std::uint32_t ord = 0; ord <= last; ++ord) {
            names.at(ord);
            const IndexRow row = rows.at(ord);
            if (row.comment) textAt(index, list.comments, list.commentsLength, row.comment - 1);
            if (row.path) textAt(index, list.texts, list.textsLength, row.path - 1);
        }
        names.at(0);
        rows.at(last);
        SectionReader comments(index, list.comments, list.commentsLength);
        std::uint32_t ord = 0;
        std::string_view text;
        while (comments.nextU32(ord) && comments.nextText(text)) {
        }
        SectionReader exacts(index, list.exacts, std::uint64_t(list.exactCount) * 4);
        while (exacts.nextU32(ord)) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Made& m = made();
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() >= 32) {
        std::memcpy(bytes.data() + 16, m.generation, 8);
        const std::uint64_t length = bytes.size();
        for (int i = 0; i < 8; ++i)
            bytes[24 + std::size_t(i)] = std::uint8_t(length >> (8 * i));
    }
    fuzzkit::writeFile(m.index, bytes.data(), bytes.size());
    std::int64_t generation = 0;
    std::memcpy(&generation, m.generation, 8);
    // An index that its cursors read whole is searched too (a damaged one is made again by the
    // search, which is slow: only the sound ones go on).
    try {
        const auto index = kx::catalog::NameIndex::open(m.index, generation);
        if (!index) return 0;
        readWhole(*index);
    } catch (const kx::Error& e) {
        if (e.code() != kx::ErrorCode::catalogueDamaged) __builtin_trap();
        return 0;
    }
    try {
        m.catalog->findStored(filterOf(size ? data[size - 1] % 5 : 0),
                              [](const auto&, const auto&) { return true; });
    } catch (const kx::Error& e) {
        if (e.code() != kx::ErrorCode::catalogueDamaged) __builtin_trap();
    }
    return 0;
}
