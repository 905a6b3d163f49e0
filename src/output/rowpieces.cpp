// Rows cut into pieces of a bounded size for the workers of an OrderedText.
#include "output/rowpieces.h"

namespace kx::out {

namespace {

// A piece: a few thousand rows, and at most about 1 MiB of text.
constexpr std::size_t kPieceRows = 4096, kPieceBytes = 1 << 20, kOtherCells = 80;

} // namespace

RowPieces::RowPieces(OrderedText::Write write, MakeRows makeRows)
    : m_makeRows(std::move(makeRows)), m_text(std::move(write)) {}

std::size_t RowPieces::rowBytes(const Entry* e) {
    const Entry* folder = e->parent();
    if (folder != m_folder) {
        m_folder = folder;
        m_folderBytes = 0;
        for (const Entry* x = folder; x && x->parent(); x = x->parent())
            m_folderBytes += x->name().size() + 1;
    }
    return kOtherCells + 2 * (m_folderBytes + e->name().size());
}

void RowPieces::add(const Entry* e) {
    m_piece.push_back(e);
    m_bytes += rowBytes(e);
    if (m_piece.size() == kPieceRows || m_bytes >= kPieceBytes) handOver();
}

void RowPieces::finish() {
    handOver();
    m_text.finish();
}

void RowPieces::handOver() {
    if (m_piece.empty()) return;
    m_text.add(
        [rows = std::move(m_piece), bytes = m_bytes, makeRows = &m_makeRows](std::string& out) {
            out.reserve(bytes);
            (*makeRows)(rows, out);
        });
    m_piece.clear();
    m_bytes = 0;
}

} // namespace kx::out
