// CSV export: the rows of the Entries that pass a filter, in list order.
#include "output/csvexport.h"

#include "listfile/codepage.h"
#include "output/rowpieces.h"
#include "query/rowformat.h"
#include "query/storeddate.h"

#include <charconv>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kx::out {

namespace {

// Whether the text holds a character that makes a cell quoted: a comma, a double quote, CR or LF.
bool needsQuotes(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
#ifdef __SSE2__
    // Sixteen bytes at a time against the four characters: one pass over a path of a few hundred
    // bytes, where a search for each character alone would make four.
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'),
                  lf = _mm_set1_epi8('\n');
    for (; n >= 16; p += 16, n -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, quote)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (_mm_movemask_epi8(hit) != 0) return true;
    }
#endif
    for (; n > 0; ++p, --n)
        if (*p == ',' || *p == '"' || *p == '\r' || *p == '\n') return true;
    return false;
}

} // namespace

void appendCsvCell(std::string& line, std::string_view text) {
    const bool formula =
        !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    const bool quoted = needsQuotes(text);
    if (quoted) line += '"';
    if (formula) line += '\'';
    if (!quoted) {
        line += text;
        return;
    }
    for (char c : text) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

namespace {

void writeHeader(kx::ByteSink& out) {
    out.write(kCsvHeader.data(), kCsvHeader.size());
    out.write("\r\n", 2);
}

// One row, appended to `out`: the path in UTF-8 (names as shown), then the other cells made in
// the list's code page in `line` (scratch space; the quoting characters are the same in both)
// and converted. The record is looked at once for its three texts.
void appendRow(std::string& out, std::string& line, const std::string& path, const kx::Entry& e) {
    appendCsvCell(out, path);
    line.clear();
    line += ',';
    const char kind = e.kind();
    if (kind != '\0') appendCsvCell(line, std::string_view(&kind, 1));
    line += ',';
    char digits[24];
    if (e.hasWholeSize()) {
        const auto end = std::to_chars(digits, digits + sizeof digits, e.size()).ptr;
        line.append(digits, std::size_t(end - digits));
    } else {
        line += sizeBytes(e.sizeValue());
    }
    line += ',';
    const kx::Entry::RecordTexts texts = e.texts();
    thread_local std::string date;
    for (const std::string_view stored : {texts.created(), texts.changed()}) {
        date.clear();
        appendIsoDate(date, stored);
        appendCsvCell(line, date);
        line += ',';
    }
    line += attributeFlags(e.attributes());
    line += ',';
    const auto end = std::to_chars(digits, digits + sizeof digits, int(e.mark())).ptr;
    line.append(digits, std::size_t(end - digits));
    line += ',';
    if (!texts.comment().empty()) appendCsvCell(line, texts.comment());
    appendAnsiAsUtf8(out, line);
    out += "\r\n";
}

// The rows of Entries handed over in order, made on every core (each piece a run of paths of its
// own) and written in order to the sink.
struct CsvRows : RowPieces {
    CsvRows(kx::ByteSink& out, char separator)
        : RowPieces([&out](std::string_view text) { out.write(text.data(), text.size()); },
                    [separator](const std::vector<const kx::Entry*>& rows, std::string& out) {
                        PathRun paths(PathRun::Between::afterText, std::string_view(&separator, 1),
                                      appendShownName);
                        std::string line;
                        for (const kx::Entry* e : rows)
                            appendRow(out, line, paths.pathOf(e), *e);
                    }) {}
};

} // namespace

bool writeCsvLines(const kx::Entry* root, const EntryFilter& filter, kx::ByteSink& out,
                   const kx::Progress& progress) {
    writeHeader(out);
    if (!root) return true;
    const EntryTest test(filter);
    CsvRows rows(out, separatorOf(root));
    const std::uint64_t total = progress ? kx::countBelow(root) : 0;
    std::uint64_t reached = 0;
    bool complete = true;
    walkBelow(root, [&](const kx::Entry* e) {
        if (!kx::goOn(progress, ++reached, total)) return complete = false;
        if (test(*e)) rows.add(e);
        return true;
    });
    // Stopped or not, the rows of the Entries visited are written.
    rows.finish();
    return complete;
}

bool writeCsvRows(const std::vector<kx::Entry*>& entries, kx::ByteSink& out,
                  const kx::Progress& progress) {
    writeHeader(out);
    CsvRows rows(out, separatorOf(entries.empty() ? nullptr : entries.front()));
    std::uint64_t reached = 0;
    bool complete = true;
    for (const kx::Entry* e : entries) {
        if (!kx::goOn(progress, ++reached, entries.size())) {
            complete = false;
            break;
        }
        rows.add(e);
    }
    rows.finish();
    return complete;
}

bool exportCsvToFile(const kx::Entry* root, const EntryFilter& filter, const QString& path,
                     const kx::Progress& progress, const QString& protectedPath) {
    return writeExportFile(path, protectedPath, [&](kx::ByteSink& sink) {
        return writeCsvLines(root, filter, sink, progress);
    });
}

bool exportCsvRowsToFile(const std::vector<kx::Entry*>& entries, const QString& path,
                         const kx::Progress& progress, const QString& protectedPath) {
    return writeExportFile(path, protectedPath, [&](kx::ByteSink& sink) {
        return writeCsvRows(entries, sink, progress);
    });
}

} // namespace kx::out
