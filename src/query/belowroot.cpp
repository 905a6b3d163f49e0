// Paths below the root and disk paths, made from an Entry's chain of parents.
#include "query/belowroot.h"

#include "listfile/exactname.h"

#include <algorithm>

namespace kx {

namespace {

// The caption join maps to Between::everyTwo and the export join to Between::afterText. With no
// start text, the root itself gives an empty path, and a path made of names below it never begins
// with a separator under the export join.
std::string joinedBelowRoot(const Entry* e, PathJoin join, NameForm form, char separator = '\\') {
    PathRun run(join == PathJoin::caption ? PathRun::Between::everyTwo
                                          : PathRun::Between::afterText,
                std::string_view(&separator, 1),
                form == NameForm::codePage ? appendCodePageName : appendShownName);
    return run.pathOf(e);
}

} // namespace

// An empty name, as in a list read without its path names, falls to "\".
char separatorOf(std::string_view rootName) {
    return !rootName.empty() && rootName.front() == '/' ? '/' : '\\';
}

char separatorOf(const Entry* e) {
    if (!e) return '\\';
    while (e->parent())
        e = e->parent();
    return separatorOf(e->name());
}

// Under the export join, folder "a" and name "b" give "a\b", and an empty folder gives just "b".
// Under the caption join, an empty folder that is not atTop still gives "\b".
std::string childPath(std::string_view folderPath, bool atTop, std::string_view name, PathJoin join,
                      char separator) {
    std::string out(folderPath);
    if (separates(join, atTop, folderPath)) out += separator;
    out += name;
    return out;
}

std::string nameIn(const Entry* e, NameForm form) {
    return form == NameForm::codePage ? std::string(e->name()) : nameUtf8(*e);
}

std::string captionBelowRoot(const Entry* e, NameForm form) {
    return joinedBelowRoot(e, PathJoin::caption, form);
}

std::string pathBelowRoot(const Entry* e, NameForm form, char separator) {
    return joinedBelowRoot(e, PathJoin::exportPath, form, separator);
}

// The root's name is the start text, and Between::unlessEnded skips the separator after a root
// like "/" or "C:\" that already ends in one.
std::string wholePath(const Entry* e) {
    if (!e) return {};
    const Entry* root = e;
    while (root->parent())
        root = root->parent();
    const char separator = separatorOf(root->name());
    PathRun run(PathRun::Between::unlessEnded, std::string_view(&separator, 1), appendShownName,
                nameUtf8(*root));
    return run.pathOf(e);
}

// link is how many names the chain holds before the one being added, so 0 means the first name
// below the root.
bool PathRun::separates(std::size_t link) const {
    switch (m_between) {
    case Between::everyTwo:
        return link > 0;
    case Between::afterText:
        return !m_path.empty();
    case Between::unlessEnded:
        break;
    }
    return m_path.size() < m_separator.size() ||
           m_path.compare(m_path.size() - m_separator.size(), m_separator.size(), m_separator) != 0;
}

const std::string& PathRun::pathOf(const Entry* e) {
    // The links below the part kept: most rows follow their sibling or their folder, and then
    // only the last name changes; any other row is compared with the one before from the top.
    m_links.clear();
    std::size_t keep = 0;
    const Entry* parent = e ? e->parent() : nullptr;
    // The Entry is a child of the previous one, so the whole previous chain is kept and only its
    // name is added.
    if (parent && !m_chain.empty() && parent == m_chain.back()) {
        keep = m_chain.size();
        m_links.push_back(e);
    } else if (parent && !m_chain.empty() && parent == m_chain.back()->parent()) {
        keep = m_chain.size() - 1;
        m_links.push_back(e);
    } else {
        for (; e && e->parent(); e = e->parent())
            m_links.push_back(e);
        std::reverse(m_links.begin(), m_links.end());
        // Longest common prefix of the new chain from the top and the previous chain. For the root
        // itself (no parent), nothing is pushed, keep stays 0 and the path becomes m_start.
        while (keep < m_links.size() && keep < m_chain.size() && m_links[keep] == m_chain[keep])
            ++keep;
        m_links.erase(m_links.begin(), m_links.begin() + std::ptrdiff_t(keep));
    }
    m_chain.resize(keep);
    m_ends.resize(keep);
    // m_ends.back() is where the last kept link's name ended, so truncating there drops the old
    // tail along with its separator.
    if (keep)
        m_path.resize(m_ends.back());
    else
        m_path = m_start;
    for (const Entry* link : m_links) {
        if (separates(m_chain.size())) m_path += m_separator;
        m_appendName(m_path, link);
        m_chain.push_back(link);
        m_ends.push_back(m_path.size());
    }
    return m_path;
}

void appendShownName(std::string& out, const Entry* e) {
    appendNameUtf8(out, *e);
}

void appendCodePageName(std::string& out, const Entry* e) {
    out += e->name();
}

// Only the first doubled backslash is reduced. For example, "C:\*dir*" becomes "C:\\dir\", and
// then "C:\dir\".
std::string diskPath(std::string_view folderPath) {
    std::string s(folderPath);
    for (char& c : s)
        if (c == '*') c = '\\';
    const auto twice = s.find("\\\\");
    if (twice != std::string::npos) s.erase(twice, 1);
    return s;
}

// Unlike pathOf, the chain here includes the root, whose name opens the path. A null folder gives
// "".
std::string folderDiskPath(const Entry* folder) {
    std::vector<const Entry*> chain;
    for (const Entry* e = folder; e; e = e->parent())
        chain.push_back(e);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path.append((*it)->name());
        path.push_back('*');
    }
    return diskPath(path);
}

} // namespace kx
