// The rows of a long output (a search's rows, a CSV export) made on every core: Entries handed
// over in order are cut into pieces, worker threads make each piece's text, and the pieces are
// written in order.
#pragma once

#include "listfile/entry.h"
#include "support/orderedtext.h"

#include <functional>
#include <string>
#include <vector>

namespace kx::out {

class RowPieces {
public:
    // Appends the text of a piece's rows, in order, to `out`. Called on the workers, any number
    // at once: it only reads the tree. Each piece begins its own run of paths (query/belowroot.h
    // PathRun), so a path is made whole once per piece.
    using MakeRows = std::function<void(const std::vector<const Entry*>& rows, std::string& out)>;

    RowPieces(OrderedText::Write write, MakeRows makeRows);
    // An Entry's row next; writes the pieces that are made.
    void add(const Entry* e);
    // Writes every row added.
    void finish();

private:
    void handOver();
    // About how many bytes e's row takes: its path's names in the code page with a separator
    // each, twice (a name as shown in UTF-8 takes up to three times its code-page bytes, most
    // take one or two), and the other cells. An Entry in the folder of the one before costs no
    // walk up the tree.
    std::size_t rowBytes(const Entry* e);

    MakeRows m_makeRows; // before m_text: the workers call it until m_text has stopped them
    OrderedText m_text;
    std::vector<const Entry*> m_piece;
    std::size_t m_bytes = 0;
    const Entry* m_folder = nullptr;
    std::size_t m_folderBytes = 0;
};

} // namespace kx::out
