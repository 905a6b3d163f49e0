// kxtool scan: a list of a folder of this computer, with its progress on a terminal and one
// closing line on standard error.
#include "kxtool_commands.h"
#include "kxtool_output.h"

#include "listfile/scan.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kxtool {

namespace {

// The last `columns` characters of UTF-8 text (a character is taken as one column), "..." first
// when some are left out.
std::string tailToFit(const std::string& text, std::size_t columns) {
    // A character is counted as each byte that is not a UTF-8 continuation byte (10xxxxxx), so
    // "héllo" counts five though it is six bytes.
    std::size_t chars = 0;
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    if (chars <= columns) return text;
    // Dots plus the kept tail fill exactly `columns`: for "abcdefgh" and 6 columns, dots is 3 and
    // drop is 8 - 3 = 5, giving "...fgh". Below 3 columns only dots remain, so 2 columns give
    // "..".
    const std::size_t dots = columns < 3 ? columns : 3;
    std::size_t drop = chars - (columns - dots), at = 0;
    while (at < text.size() && drop > 0) {
        // Steps over one whole character, its lead byte and then its continuation bytes, so the
        // cut never splits a UTF-8 sequence.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
        --drop;
    }
    return std::string(dots, '.') + text.substr(at);
}

// A count and its noun: "1 folder", "2 folders".
std::string counted(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

std::size_t terminalColumns() {
    winsize ws{};
    // Asks the terminal that standard error is on, since the progress goes there; 80 columns when
    // it is no terminal or reports a width of 0. The result is at least 1, so the caller's
    // subtraction of 1 cannot wrap.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

// One line on the terminal, written over again: entries, entries a second, the folder.
void showProgress(const kx::ScanStatus& s) {
    std::ostringstream head;
    head << counted(s.entries, "entry", "entries") << ", "
         << static_cast<std::uint64_t>(s.seconds > 0 ? double(s.entries) / s.seconds : 0) << "/s, ";
    const std::string lead = head.str();
    const std::size_t columns = terminalColumns() - 1; // the cursor stays on the line
    const std::string folder =
        columns > lead.size() ? tailToFit(escaped(s.folder), columns - lead.size()) : "";
    // The CR returns to the line's start and ESC [K erases whatever a longer earlier line left
    // after the new text.
    std::cerr << '\r' << lead.substr(0, columns) << folder << "\x1b[K" << std::flush;
}

std::string closingLine(const kx::ScanReport& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
    std::ostringstream line;
    line << "scanned " << counted(r.entries, "entry", "entries") << ": "
         << counted(r.folders, "folder", "folders") << ", " << counted(r.files, "file", "files")
         << ", " << counted(r.bytes, "byte", "bytes") << " in " << seconds << " s; " << r.unreadable
         << " unreadable, " << counted(r.inexact, "inexact name", "inexact names");
    // This clause appears only when some folder on another file system was listed but not entered.
    if (r.otherFileSystems)
        line << "; " << counted(r.otherFileSystems, "folder", "folders")
             << " on other file systems not entered";
    return line.str();
}

} // namespace

// scan FOLDER OUT [--label TEXT] [--cross-file-systems] [--quiet] [--threads N]
const Handler scanCommand = {
    [](CommandLine& line) {
        line.about("Makes a list file of a folder of this computer. Folders on other file "
                   "systems are listed,\nnot entered; the kernel's pseudo file systems (/proc, "
                   "/sys, /dev, ...) never. What could not be\nread is listed with the damaged "
                   "attribute. A terminal shows the progress; at the end one\nline on standard "
                   "error counts entries, folders, files, bytes, seconds, unreadable entries\nand "
                   "names the list's code page cannot hold (the first of them named before it).");
        line.argument("FOLDER", "the folder to list");
        line.argument("OUT", "the new list file (a file that is there is never replaced)");
        line.option("label", "TEXT",
                    "the list's header text (else the folder, its disk's label or UUID and the "
                    "time)");
        line.flag("cross-file-systems", "enters folders on other file systems too");
        line.flag("quiet", "shows no progress and no closing line");
        line.option("threads", "N", "threads that read folders (1 to 64; 4 when not given)");
        line.note("Exit status: 0 all was read and named exactly; 1 the list was written with "
                  "unreadable\nentries or inexact names; 2 no list was written (a usage error, "
                  "or the sentence says\nwhy).");
    },
    [](const CommandLine& line) {
        kx::ScanOptions options;
        if (line.has("label")) options.label = line.value("label");
        options.crossFileSystems = line.has("cross-file-systems");
        // Without --threads, the options keep their own thread count.
        if (const auto threads = line.number("threads", 1, 64, "a whole number from 1 to 64"))
            options.threads = unsigned(*threads);
        const bool quiet = line.has("quiet");
        // Progress needs a terminal on standard error, so piped or quiet runs get no CR-rewritten
        // lines.
        const bool terminal = !quiet && ::isatty(STDERR_FILENO);
        if (terminal) options.progress = showProgress;
        kx::ScanReport report;
        try {
            report = kx::scanFolderToListFile(line.arguments()[0], line.arguments()[1], options);
        } catch (const std::exception& e) {
            // The unfinished progress line is erased before the failure sentence so the two do not
            // share a line.
            if (terminal) std::cerr << "\r\x1b[K";
            printMessage(sentenceOf(e));
            return 2;
        }
        if (terminal) std::cerr << "\r\x1b[K";
        if (!quiet) {
            // Escaped as every message is: bytes that are no UTF-8 as \ooo.
            for (const std::string& name : report.inexactNames)
                printMessage("name not exact in the list: " + name);
            // inexactNames can hold fewer names than the inexact count; the rest are summed in
            // this one line, so 7 inexact with 5 named gives "and 2 more names not exact".
            if (report.inexact > report.inexactNames.size())
                printMessage("and " +
                             counted(report.inexact - report.inexactNames.size(), "more name",
                                     "more names") +
                             " not exact");
            printMessage(closingLine(report));
        }
        // 1 when the list was written but is not exact; 2 was returned above when no list was
        // written.
        return report.exact() ? 0 : 1;
    },
};

} // namespace kxtool
