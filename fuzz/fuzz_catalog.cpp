// Fuzz target: bytes as the catalogue's SQLite file, opened as an existing catalogue through the
// defensive open. A file that is no catalogue of ours, or a damaged one, is refused with a
// catalogue error; one that opens is read whole (its lists, a search, the duplicates, every
// list's tree) and fails, if at all, with a catalogue error too.
#include "catalog/catalog.h"
#include "fuzz_files.h"
#include "listfile/io/error.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzkit::folder() + "catalog.sqlite";
    for (const char* beside : {"", "-wal", "-shm", "-journal", ".names"})
        std::remove((path + beside).c_str());
    fuzzkit::writeFile(path, data, size);
    try {
        const auto catalog = kx::catalog::Catalog::open(path, kx::catalog::OpenMode::existing);
        for (const auto& list : catalog->lists())
            catalog->loadTree(list.id);
        kx::EntryFilter filter;
        filter.setMaskText("a");
        catalog->findStored(filter, [](const auto&, const auto&) { return true; });
        catalog->duplicates(0);
    } catch (const kx::Error& e) {
        if (!kx::isCatalogueError(e.code())) __builtin_trap();
    }
    return 0;
}
