// kxtool's cells, rows and failure sentences.
#include "kxtool_output.h"

#include "listfile/codepage.h"
#include "listfile/exactname.h"
#include "listfile/io/error.h"
#include "output/rowpieces.h"
#include "query/rowformat.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iostream>
#include <new>

namespace kxtool {

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

void appendEscaped(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    const auto code = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        // A run of printable ASCII other than "\\" goes in as it is.
        std::size_t run = i;
        while (run < text.size() && text[run] >= 0x20 && text[run] < 0x7F && text[run] != '\\')
            ++run;
        if (run > i) {
            out.append(text, i, run - i);
            i = run;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = kx::utf8Length(text.substr(i));
        if (length == 0) { // a byte of no character: its value in octal, so \xHH stays a character
            out += '\\';
            out += char('0' + (c >> 6));
            out += char('0' + ((c >> 3) & 7));
            out += char('0' + (c & 7));
            i += 1;
            continue;
        }
        const auto next = static_cast<unsigned char>(length == 2 ? text[i + 1] : 0);
        if (c == 0xC2 && next <= 0x9F) // U+0080-U+009F
            code(next);
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F)
            code(c);
        else
            out.append(text, i, length);
        i += length;
    }
}

std::string ansiCell(std::string_view ansi) {
    return escaped(kx::fromAnsi(ansi).toStdString());
}

namespace {

// Every byte of the code page as its cell text: the code page is one byte a character, so a
// text's cell is the cells of its bytes one after another. A cell is a few bytes (a UTF-8
// character or an escape), kept in a fixed slot so that it is copied in one store.
struct AnsiCell {
    char bytes[7];
    std::uint8_t length;
};

const std::array<AnsiCell, 256>& ansiCells() {
    static const std::array<AnsiCell, 256> cells = [] {
        std::array<AnsiCell, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const std::string cell = ansiCell(std::string(1, char(b)));
            AnsiCell& c = t[std::size_t(b)];
            c.length = std::uint8_t(std::min(cell.size(), sizeof c.bytes));
            std::memcpy(c.bytes, cell.data(), c.length);
        }
        return t;
    }();
    return cells;
}

// Bytes whose cell is the byte itself: printable ASCII other than "\\".
const std::array<bool, 256>& plainBytes() {
    static const std::array<bool, 256> plain = [] {
        std::array<bool, 256> t{};
        for (int b = 0x20; b < 0x7F; ++b)
            t[std::size_t(b)] = b != '\\';
        return t;
    }();
    return plain;
}

// A text in the code page as its cell (ansiCell), appended: the run of plain bytes it opens with
// as it is, the rest a cell at a time, each copied in one store.
void appendAnsiCells(std::string& out, std::string_view text) {
    const auto& plain = plainBytes();
    std::size_t i = 0;
    while (i < text.size() && plain[static_cast<unsigned char>(text[i])])
        ++i;
    out.append(text.data(), i);
    if (i == text.size()) return;
    const auto& cells = ansiCells();
    const std::size_t start = out.size();
    out.resize(start + (text.size() - i) * sizeof(AnsiCell));
    char* at = out.data() + start;
    for (; i < text.size(); ++i) {
        const AnsiCell& cell = cells[static_cast<unsigned char>(text[i])];
        std::memcpy(at, cell.bytes, sizeof cell.bytes);
        at += cell.length;
    }
    out.resize(std::size_t(at - out.data()));
}

const std::array<std::string, 256>& attributeCells() {
    static const std::array<std::string, 256> cells = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = kx::attributeLetters(std::uint8_t(b));
        return t;
    }();
    return cells;
}

constexpr std::size_t kFlushAt = 1 << 20;

} // namespace

namespace {

// A name as shown, escaped: the links of a row's path.
void appendEscapedName(std::string& out, const kx::Entry* e) {
    if (const auto exact = e->exactName())
        appendEscaped(out, *exact);
    else
        appendAnsiCells(out, e->name());
}

} // namespace

RowWriter::RowWriter()
    : m_paths(kx::PathRun::Between::everyTwo, "\\\\", appendEscapedName), m_out(m_own),
      m_writes(true) {}

RowWriter::RowWriter(std::string& into)
    : m_paths(kx::PathRun::Between::everyTwo, "\\\\", appendEscapedName), m_out(into),
      m_writes(false) {}

RowWriter::~RowWriter() {
    flush();
}

void RowWriter::flush() {
    if (!m_writes) return;
    std::cout.write(m_out.data(), std::streamsize(m_out.size()));
    std::cout.flush();
    m_out.clear();
}

void RowWriter::rowDone() {
    if (m_writes && m_out.size() >= kFlushAt) flush();
}

void RowWriter::ansiOrDashes(std::string_view text) {
    if (text.empty())
        m_out += "----";
    else
        appendAnsiCells(m_out, text);
}

void RowWriter::size(const std::uint8_t* tenBytes) {
    const std::uint64_t whole = kx::extendedToUint64(tenBytes);
    if (!kx::isExactExtended(whole, tenBytes)) {
        m_out += kx::sizeCell(kx::decodeExtended(tenBytes));
        return;
    }
    wholeSize(whole);
}

void RowWriter::wholeSize(std::uint64_t whole) {
    const std::uint64_t kb = kx::kilobytesOf(whole);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, kb).ptr;
    m_out.append(digits, std::size_t(end - digits));
}

void RowWriter::row(std::string_view lead, const RowCells& c) {
    if (!lead.empty()) {
        m_out += lead;
        m_out += '\t';
    }
    m_out += escaped(c.caption);
    m_out += '\t';
    size(c.size);
    m_out += '\t';
    ansiOrDashes(c.created);
    m_out += '\t';
    ansiOrDashes(c.changed);
    m_out += '\t';
    m_out += attributeCells()[c.attributes];
    m_out += '\t';
    ansiOrDashes(c.comment);
    m_out += '\n';
    rowDone();
}

void RowWriter::row(const kx::Entry* e, std::string_view caption, bool marks) {
    entryRow(e, escaped(caption), marks);
}

void RowWriter::pathRow(const kx::Entry* e, bool marks) {
    entryRow(e, m_paths.pathOf(e), marks);
}

void RowWriter::entryRow(const kx::Entry* e, std::string_view escapedLead, bool marks) {
    m_out += escapedLead;
    m_out += '\t';
    if (e->hasWholeSize())
        wholeSize(e->size());
    else
        m_out += kx::sizeCell(e->sizeValue());
    m_out += '\t';
    // The three texts from one look at the record: it is unpacked once, not once for each.
    const kx::Entry::RecordTexts texts = e->texts();
    ansiOrDashes(texts.created());
    m_out += '\t';
    ansiOrDashes(texts.changed());
    m_out += '\t';
    m_out += attributeCells()[e->attributes()];
    m_out += '\t';
    ansiOrDashes(texts.comment());
    if (marks) {
        m_out += '\t';
        m_out += std::to_string(int(e->mark()));
    }
    m_out += '\n';
    rowDone();
}

void printRow(const kx::Entry* e, const std::string& caption, bool marks) {
    RowWriter writer;
    writer.row(e, caption, marks);
}

void printPathRows(const std::vector<kx::Entry*>& entries, std::size_t count, bool marks,
                   bool wholePaths) {
    if (count == 0) return;
    kx::out::RowPieces::MakeRows makeRows = [marks](const auto& rows, std::string& out) {
        RowWriter writer(out);
        for (const kx::Entry* e : rows)
            writer.pathRow(e, marks);
    };
    if (wholePaths) {
        // Made of escaped names: a text ends in an escaped separator exactly when it ends in the
        // separator itself. The rows of a search share one root.
        const kx::Entry* root = entries.front();
        while (root->parent())
            root = root->parent();
        const char separator = kx::separatorOf(root->name());
        makeRows = [start = escaped(kx::nameUtf8(*root)),
                    between = escaped(std::string_view(&separator, 1))](const auto& rows,
                                                                        std::string& out) {
            kx::PathRun run(kx::PathRun::Between::unlessEnded, between, appendEscapedName, start);
            for (const kx::Entry* e : rows) {
                out += run.pathOf(e);
                out += '\n';
            }
        };
    }
    kx::out::RowPieces pieces(
        [](std::string_view t) { std::cout.write(t.data(), std::streamsize(t.size())); },
        std::move(makeRows));
    for (std::size_t i = 0; i < count; ++i)
        pieces.add(entries[i]);
    pieces.finish();
    std::cout.flush();
}

std::string sentenceOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const kx::Error*>(&e))
        return kx::errorText(error->code(), error->path(), error->sysErrno(), error->detail());
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "There is not enough memory.";
    return e.what();
}

void printMessage(const std::string& sentence) {
    std::cerr << "kxtool: " << escaped(sentence) << '\n';
}

void printProgress(const std::string& text, bool last) {
    std::cerr << "\rkxtool: " << escaped(text) << (last ? "\n" : "") << std::flush;
}

} // namespace kxtool
