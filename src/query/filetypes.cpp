// File types: extensions, their groups, the totals by type and the largest files.
#include "query/filetypes.h"

#include "listfile/codepage.h"
#include "query/size80.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

namespace kx {

namespace {

struct GroupInfo {
    const char* name;
    std::uint32_t colour;
    const char* extensions; // separated by spaces
};

// The table is indexed by TypeGroup's value, so its order must match the enum. "other" lists
// nothing: every unlisted extension, including the empty one, reaches it through typeGroupOf's
// fallback.
constexpr GroupInfo kGroups[kTypeGroups] = {
    {"pictures", 0x4caf50,
     "jpg jpeg png gif bmp tif tiff webp heic heif raw cr2 nef arw dng svg ico psd xcf"},
    {"video", 0xe05050, "mp4 mkv avi mov wmv flv webm mpg mpeg m4v 3gp vob ts m2ts"},
    {"audio", 0xf0a030, "mp3 wav flac ogg oga opus aac m4a wma aiff ape mid midi"},
    {"documents", 0x4a90d9,
     "txt pdf doc docx odt rtf xls xlsx ods ppt pptx odp csv md html htm xml json epub djvu tex"},
    {"archives", 0x9c6ade, "zip rar 7z tar gz tgz bz2 xz zst lz4 iso img dmg cab arj lzh kx"},
    {"programs", 0x26a69a,
     "exe dll com bat cmd msi sys so dylib sh py pl js jar apk deb rpm app bin elf"},
    {"other", 0x9e9e9e, ""},
};

// Built once, on the first call. The keys view the string literals above, so they stay valid.
// emplace keeps the first group for an extension listed twice.
const std::unordered_map<std::string_view, TypeGroup>& groupByExtension() {
    static const auto table = [] {
        std::unordered_map<std::string_view, TypeGroup> m;
        for (int g = 0; g < kTypeGroups; ++g) {
            const std::string_view all = kGroups[g].extensions;
            // The extensions are split on single spaces. For "a b": at 0 the loop takes "a", at 2
            // find fails and it takes "b", and at 4 the loop stops.
            for (std::size_t at = 0; at < all.size();) {
                std::size_t end = all.find(' ', at);
                if (end == std::string_view::npos) end = all.size();
                m.emplace(all.substr(at, end - at), TypeGroup(g));
                at = end + 1;
            }
        }
        return m;
    }();
    return table;
}

constexpr std::size_t kLongestExtension = 16;

} // namespace

const char* typeGroupName(TypeGroup g) {
    return kGroups[std::size_t(g)].name;
}

std::uint32_t typeGroupColour(TypeGroup g) {
    return kGroups[std::size_t(g)].colour;
}

// On the early returns, lowered is left as it was, so the returned view is the result. For
// example, "x.tar.GZ" gives "gz", and "name." gives an empty view.
std::string_view extensionOf(std::string_view name, std::string& lowered) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view ext = name.substr(dot + 1);
    if (ext.size() > kLongestExtension || ext.find(' ') != std::string_view::npos) return {};
    lowered.assign(ext);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lowered;
}

std::string extensionOf(std::string_view name) {
    std::string lowered;
    extensionOf(name, lowered);
    return lowered;
}

// The check runs from the dot to the end, so any byte of 0x80 or more there makes the name
// convert. The returned view lies in lowered, not in the temporary utf8 string, so it outlives it.
std::string_view ansiExtensionOf(std::string_view ansiName, std::string& lowered) {
    // Only an extension beyond ASCII differs between the code page and UTF-8: the name is
    // converted for it alone, not for the many others.
    const std::size_t dot = ansiName.rfind('.');
    const bool ascii = dot == std::string_view::npos ||
                       std::all_of(ansiName.begin() + std::ptrdiff_t(dot), ansiName.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return extensionOf(ansiName, lowered);
    const std::string utf8 = fromAnsi(ansiName).toStdString();
    return extensionOf(utf8, lowered);
}

std::string_view extensionOf(const Entry& e, std::string& lowered) {
    // An exact name is already UTF-8, so it needs no code-page check.
    if (const auto exact = e.exactName()) return extensionOf(*exact, lowered);
    return ansiExtensionOf(e.name(), lowered);
}

TypeGroup typeGroupOf(std::string_view extension) {
    const auto& table = groupByExtension();
    const auto it = table.find(extension);
    return it == table.end() ? TypeGroup::other : it->second;
}

// The std::less<> comparator lets find take a string_view directly, so a std::string is made only
// the first time an extension is seen.
void TypeTotals::add(std::string_view ext, std::uint64_t size) {
    auto it = m_byExtension.find(ext);
    if (it == m_byExtension.end()) it = m_byExtension.emplace(std::string(ext), Tally{}).first;
    it->second.add(size);
}

namespace {

// The totals of the extensions that `counts` picks, summed.
template <class Counts>
Tally sumOf(const std::map<std::string, Tally, std::less<>>& byExtension, Counts counts) {
    // Entry counts are summed plainly, while bytes saturate instead of wrapping.
    Tally sum;
    for (const auto& [ext, t] : byExtension) {
        if (!counts(ext)) continue;
        sum.entries += t.entries;
        sum.bytes = addSaturating(sum.bytes, t.bytes);
    }
    return sum;
}

} // namespace

Tally TypeTotals::group(TypeGroup g) const {
    return sumOf(m_byExtension, [g](std::string_view ext) { return typeGroupOf(ext) == g; });
}

Tally TypeTotals::all() const {
    return sumOf(m_byExtension, [](std::string_view) { return true; });
}

std::vector<TypeRow> TypeTotals::rows() const {
    std::vector<TypeRow> out;
    out.reserve(m_byExtension.size());
    for (const auto& [ext, tally] : m_byExtension)
        out.push_back({typeGroupOf(ext), ext, tally});
    // m_byExtension iterates in ascending extension order, and stable_sort keeps that order for
    // rows equal in both bytes and files.
    std::stable_sort(out.begin(), out.end(), [](const TypeRow& a, const TypeRow& b) {
        if (a.files.bytes != b.files.bytes) return a.files.bytes > b.files.bytes;
        return a.files.entries > b.files.entries;
    });
    return out;
}

TypeTotals sizesByType(const Entry* folder) {
    TypeTotals totals;
    if (!folder) return totals;
    std::string lowered;
    // Returning true continues the walk. The lowered buffer is reused for every file, so there is
    // no allocation per name.
    walkBelow(folder, [&](const Entry* e) {
        if (!e->isFolder()) totals.add(extensionOf(*e, lowered), e->size());
        return true;
    });
    return totals;
}

// anyType overrides the other fields, and oneExtension overrides group.
bool TypeChoice::holds(std::string_view ext) const {
    if (anyType) return true;
    if (oneExtension) return ext == extension;
    return typeGroupOf(ext) == group;
}

std::vector<const Entry*> largestFiles(const Entry* folder, std::size_t most,
                                       const TypeChoice& choice) {
    // The kept files in a heap whose top is the one to drop first: the smallest, and of equal
    // sizes the latest in list order (walked in pre-order, ids grow along it).
    const auto before = [](const Entry* a, const Entry* b) {
        // before(a, b) says a ranks ahead of b: it is larger, or of equal size with a smaller id.
        // The priority_queue's top is therefore the lowest-ranked file kept.
        if (a->size() != b->size()) return a->size() > b->size();
        return a->id() < b->id();
    };
    std::priority_queue<const Entry*, std::vector<const Entry*>, decltype(before)> kept(before);
    std::string lowered;
    if (folder && most > 0)
        walkBelow(folder, [&](const Entry* e) {
            if (e->isFolder() || e->size() == 0) return true;
            // A full heap rejects a file that does not outrank its top before its extension is
            // worked out. With most 2 and kept sizes 9 and 5 (id 1), a later 5 (id 3) is skipped,
            // so the earlier of equal sizes stays.
            if (kept.size() == most && !before(e, kept.top())) return true;
            if (!choice.holds(extensionOf(*e, lowered))) return true;
            kept.push(e);
            if (kept.size() > most) kept.pop();
            return true;
        });
    std::vector<const Entry*> out(kept.size());
    // Pops come out lowest-ranked first, so filling from the back leaves the largest first.
    for (std::size_t i = out.size(); i-- > 0; kept.pop())
        out[i] = kept.top();
    return out;
}

std::vector<std::uint64_t> subtreeBytes(const EntryTree& tree) {
    const std::size_t n = tree.entryCount();
    std::vector<std::uint64_t> bytes(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Entry* e = tree.at(std::uint32_t(i));
        if (!e->isFolder()) bytes[i] = e->size();
    }
    // Children are folded into parents from the highest id down. Because a parent's id is below
    // its child's, a folder's total is complete before it is added to its own parent. For example,
    // a file of 10 bytes with id 2 under folder 1 under root 0 adds 10 to bytes[1] at i=2, then to
    // bytes[0] at i=1. Id 0 is never added anywhere.
    for (std::size_t i = n; i-- > 1;) {
        const Entry* parent = tree.at(std::uint32_t(i))->parent();
        if (parent) bytes[parent->id()] = addSaturating(bytes[parent->id()], bytes[i]);
    }
    return bytes;
}

} // namespace kx
