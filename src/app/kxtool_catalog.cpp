// kxtool catalog: the catalogue of many lists and its commands add, remove, lists, label, note,
// ls, find and dups.
#include "kxtool_commands.h"
#include "kxtool_output.h"

#include "browser/document.h"
#include "catalog/catalog.h"

#include <ctime>
#include <iostream>
#include <unistd.h>

namespace kxtool {

namespace {

// The catalogue that catalog's --db names, or the user's; only add makes one. A wait for another
// program's write is told to the terminal; a catalogue that other users can read is told once,
// whether or not standard error is a terminal.
std::unique_ptr<kx::catalog::Catalog>
openCatalog(const CommandLine& line, kx::catalog::OpenMode mode = kx::catalog::OpenMode::existing) {
    // An empty --db value counts as not given, and the user's default catalogue path is used
    // instead.
    std::string db = line.outer()->value("db");
    if (db.empty()) db = kx::catalog::defaultCatalogPath();
    // The told flag is a function-local static, so the notice is printed once per process across
    // every call of openCatalog, not once per catalogue path.
    kx::catalog::setReadableNotice([](const std::string& path) {
        static bool told = false;
        if (told) return;
        told = true;
        printMessage("The catalogue " + path +
                     " can be read by other users; make it private (chmod 600 the file, "
                     "chmod 700 its folder).");
    });
    // When standard error is not a terminal, no wait notice is installed here, so waits pass
    // silently.
    if (::isatty(2))
        kx::catalog::setWaitNotice([] {
            printMessage("waiting for another program to finish its change of the catalogue");
        });
    // Both notices are set before Catalog::open runs, so anything it reports during this open goes
    // through them; mode is existing unless a caller asks for create.
    return kx::catalog::Catalog::open(db, mode);
}

// The list that LIST names (its path or its label); an unknown or ambiguous one fails.
kx::catalog::ListRecord namedList(const kx::catalog::Catalog& catalog, const std::string& name) {
    // An exact match on path or label wins; only when there is none are the labels counted to
    // choose which message the failure carries.
    if (const auto list = catalog.listByPathOrLabel(name)) return *list;
    const std::size_t labelled = catalog.listsLabelled(name).size();
    // For example, two lists labelled "backup" give "2 lists have the label ..."; with no such
    // label the message names the absolute path instead.
    throw std::runtime_error(labelled > 1
                                 ? std::to_string(labelled) + " lists have the label \"" + name +
                                       "\"; name the list by its path."
                                 : kx::catalog::absoluteListPath(name) +
                                       " is not in the catalogue, and no list has that label.");
}

// Shared help text for commands that accept a list by path or by label.
const char* const kNamedListHelp = "a catalogued list: its path or its label";

// Shared help text for commands that take list file paths only.
const char* const kListsHelp = "list files (.kx)";

// catalog add LIST...
const Handler addCommand = {
    [](CommandLine& line) {
        line.about("Adds lists to the catalogue, or indexes a list again when its file changed; "
                   "one row per\nlist: added, updated or unchanged, its absolute path, its number "
                   "of entries. A list that\ncannot be read is reported and skipped; the others "
                   "are still added, and the status is then 1.");
        line.argument("LIST", "list files (.kx), or folders: every list file below them",
                      Arity::oneOrMore);
    },
    [](const CommandLine& line) {
        // Create mode lets the first add make the catalogue; every other command opens it as
        // existing.
        const auto catalog = openCatalog(line, kx::catalog::OpenMode::create);
        // Progress lines are written only when standard error is a terminal.
        const bool showProgress = ::isatty(2) != 0;
        int status = 0;
        std::vector<std::string> lists;
        // Folders are expanded to their list files first; an argument that cannot be expanded is
        // reported and skipped, while the rest still go on to the second loop.
        for (const std::string& given : line.arguments()) {
            try {
                const std::vector<std::string> below = kx::catalog::listFilesAt(given);
                lists.insert(lists.end(), below.begin(), below.end());
            } catch (const kx::Error& e) {
                printMessage(sentenceOf(e) + " It was skipped.");
                status = 1;
            }
        }
        for (const std::string& list : lists) {
            try {
                // A default Progress is passed when not on a terminal; the callback always returns
                // true, so indexing is never cancelled from here.
                kx::Progress progress;
                if (showProgress)
                    progress = [&list](std::uint64_t done, std::uint64_t total) {
                        printProgress("indexing " + list + ": " + std::to_string(done) + " of " +
                                          std::to_string(total) + " entries",
                                      done == total);
                        return true;
                    };
                const kx::catalog::AddResult r = catalog->add(list, progress);
                // The words are indexed by the outcome's integer value, so their order must follow
                // AddResult's outcome order.
                static const char* const words[] = {"added", "updated", "unchanged", "cancelled"};
                std::cout << words[int(r.outcome)] << '\t' << escaped(r.path) << '\t' << r.entries
                          << '\n'
                          << std::flush;
            } catch (const std::exception& e) {
                // The catalogue itself failed: no other list would fare better.
                if (const auto* error = dynamic_cast<const kx::Error*>(&e))
                    if (kx::isCatalogueError(error->code())) throw;
                // Any other failure concerns this list alone: it is reported and the loop goes on
                // to the next list.
                printMessage(sentenceOf(e) + " It was skipped.");
                status = 1;
            }
        }
        // The name index is made now rather than at the next search.
        catalog->prepareSearch();
        // The status is 1 if any argument or any list failed, even when others were added.
        return status;
    },
};

// catalog remove LIST...
const Handler removeCommand = {
    [](CommandLine& line) {
        line.about("Forgets lists. A list that is not in the catalogue is reported, and the "
                   "status is then 1.");
        line.argument("LIST", kListsHelp, Arity::oneOrMore);
    },
    [](const CommandLine& line) {
        const auto catalog = openCatalog(line);
        int status = 0;
        for (const std::string& list : line.arguments()) {
            // remove returns false for a list the catalogue does not hold, and the message shows
            // its absolute path.
            if (!catalog->remove(list)) {
                printMessage(kx::catalog::absoluteListPath(list) + " is not in the catalogue.");
                status = 1;
            }
        }
        return status;
    },
};

// catalog lists
const Handler listsCommand = {
    [](CommandLine& line) {
        line.about("Prints rows PATH, ENTRIES, INDEXED (local time), HEADER, ROOT, LABEL, NOTE, "
                   "in the order the\nlists were first added.");
    },
    [](const CommandLine& line) {
        for (const kx::catalog::ListRecord& l : openCatalog(line)->lists()) {
            // indexedAt is turned into local time; the "%Y-%m-%d %H:%M:%S" form takes 19
            // characters plus the NUL, which fits in the 32-byte buffer.
            const std::time_t t = std::time_t(l.indexedAt);
            std::tm local{};
            localtime_r(&t, &local);
            char when[32];
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
            std::cout << escaped(l.path) << '\t' << l.entries << '\t' << when << '\t'
                      << ansiCell(l.headerText) << '\t' << escaped(kx::catalog::shownRoot(l))
                      << '\t' << escaped(l.label) << '\t' << escaped(l.note) << '\n';
        }
        return 0;
    },
};

// catalog label|note LIST [TEXT]
void declareListText(CommandLine& line, const char* about, const char* what) {
    line.about(about);
    line.argument("LIST", kNamedListHelp);
    line.argument("TEXT", what, Arity::optional);
}

// label and note share this code and differ only in the Catalog member function passed in; the
// list is resolved by namedList, so an unknown or ambiguous name throws before anything is set.
int setListText(const CommandLine& line,
                void (kx::catalog::Catalog::*set)(std::int64_t, const std::string&)) {
    const auto catalog = openCatalog(line);
    const Words& args = line.arguments();
    ((*catalog).*set)(namedList(*catalog, args[0]).id, args.size() > 1 ? args[1] : "");
    // A missing TEXT reaches the setter as an empty string, which clears the label or note.
    return 0;
}

const Handler labelCommand = {
    [](CommandLine& line) {
        declareListText(line,
                        "Sets the label of a catalogued list, the name of its disk, or clears it "
                        "when TEXT is\nnot given.",
                        "the label");
    },
    [](const CommandLine& line) { return setListText(line, &kx::catalog::Catalog::setLabel); },
};

const Handler noteCommand = {
    [](CommandLine& line) {
        declareListText(line,
                        "Sets the note of a catalogued list, or clears it when TEXT is not given.",
                        "the note");
    },
    [](const CommandLine& line) { return setListText(line, &kx::catalog::Catalog::setNote); },
};

// catalog ls LIST [FOLDER] [--marks]
const Handler listLsCommand = {
    [](CommandLine& line) {
        line.about("Prints the rows \"kxtool ls\" prints for the list as it was indexed, from the "
                   "catalogue\nalone: the list file may be away.");
        declareFolderRows(line, kNamedListHelp);
    },
    [](const CommandLine& line) {
        const auto catalog = openCatalog(line);
        const Words& args = line.arguments();
        const kx::catalog::ListRecord list = namedList(*catalog, args[0]);
        // The tree is read from the catalogue alone, so the list file itself need not be present;
        // list.path is given to the Document along with it.
        kx::Document doc(catalog->loadTree(list.id), list.path);
        // FOLDER is optional; a null pointer stands for no folder argument.
        printFolderRows(doc, args.size() > 1 ? &args[1] : nullptr, line.has("marks"));
        return 0;
    },
};

// catalog find [MASK] [FILTERS]
const Handler findCommand = {
    [](CommandLine& line) {
        line.about("Prints the rows find gives on each catalogued list, each led by the list's "
                   "absolute path;\nlists in the order they were added, without opening the "
                   "list files.");
        line.argument("MASK", "the text to look for", Arity::optional);
        declareFilters(line);
        declareLimit(line);
    },
    [](const CommandLine& line) {
        // The filter and limit come from the options before the catalogue is opened, so a bad
        // option fails without touching it.
        kx::EntryFilter filter = filterOf(line);
        std::uint64_t left = limitOf(line);
        // With neither a mask nor any filter condition there would be nothing to search for, so
        // MASK is reported as missing.
        if (line.arguments().empty() && !filter.hasConditions()) line.missingArgument("MASK");
        const auto catalog = openCatalog(line);
        // A character the code page cannot hold is in no name or comment there, only in exact
        // names.
        if (!line.arguments().empty()) filter.setMaskText(line.arguments()[0]);
        // A limit of 0 prints nothing and skips the search; this also keeps the decrement below
        // from wrapping from 0.
        if (left == 0) return 0;
        RowWriter out;
        // -1 matches no list id, so the first row always computes the lead; the path is escaped
        // once per list rather than once per row.
        std::int64_t lastList = -1;
        std::string lead;
        catalog->findStored(
            filter, [&](const kx::catalog::ListRecord& list, const kx::catalog::StoredRow& r) {
                if (list.id != lastList) {
                    lead = escaped(list.path);
                    lastList = list.id;
                }
                out.row(lead, {r.caption, r.size, r.created, r.changed, r.attributes, r.comment});
                // Returning false stops the search: with a limit of 3 the callback returns true,
                // true, then false after the third row.
                return --left != 0;
            });
        return 0;
    },
};

// catalog dups [--min-size BYTES] [--summary] [--across-lists]
const Handler dupsCommand = {
    [](CommandLine& line) {
        line.about("Prints every file whose name and size equal another file's in the "
                   "catalogue: rows SIZE\n(bytes), NAME, LIST, PATH, largest first. Empty files "
                   "are left out unless --min-size 0.");
        line.option("min-size", "BYTES", "only files of at least BYTES bytes (1 unless given)");
        line.flag("summary", "one row per name and size: SIZE, NAME, COPIES, WASTED (the bytes "
                             "of all\ncopies but one), most wasted first");
        line.flag("across-lists", "only files with copies in lists of different roots (two "
                                  "lists of one root are\ntwo snapshots of one disk)");
    },
    [](const CommandLine& line) {
        // Without --min-size the least size is 1, which leaves empty files out; --min-size 0 lets
        // them in.
        const std::uint64_t least = byteCount(line, "min-size").value_or(1);
        const auto catalog = openCatalog(line);
        std::vector<kx::catalog::Duplicate> rows = catalog->duplicates(least);
        // The across-lists filter runs before the summary, so the groups count only the copies
        // that remain after it.
        if (line.has("across-lists")) rows = kx::catalog::acrossLists(rows, catalog->lists());
        if (line.has("summary")) {
            // duplicateGroups folds the rows into one per name and size, with the copy count and
            // the wasted bytes.
            for (const kx::catalog::DuplicateGroup& g : kx::catalog::duplicateGroups(rows))
                std::cout << g.size << '\t' << escaped(g.name) << '\t' << g.copies << '\t'
                          << g.wasted << '\n';
            return 0;
        }
        for (const kx::catalog::Duplicate& d : rows)
            std::cout << d.size << '\t' << escaped(d.name) << '\t' << escaped(d.listPath) << '\t'
                      << escaped(d.caption) << '\n';
        return 0;
    },
};

// Subcommand table: name, one-line help and handler, handed to the outer command line below.
const Command kCatalogCommands[] = {
    {"add", "adds lists, or indexes a list again when its file changed", &addCommand},
    {"remove", "forgets lists", &removeCommand},
    {"lists", "the catalogued lists", &listsCommand},
    {"label", "sets or clears the label of a list", &labelCommand},
    {"note", "sets or clears the note of a list", &noteCommand},
    {"ls", "the rows ls gives on a catalogued list, from the catalogue alone", &listLsCommand},
    {"find", "the rows find gives on each catalogued list", &findCommand},
    {"dups", "every file whose name and size equal another file's", &dupsCommand},
};

} // namespace

// catalog [--db FILE] COMMAND ...
const Handler catalogCommand = {
    [](CommandLine& line) {
        line.about("The catalogue of many lists: which of my disks holds a file, without opening "
                   "the lists.");
        // --db is declared on this outer command, which is why openCatalog reads it through
        // line.outer().
        line.option("db", "FILE", "the catalogue to use");
        // The table is passed as a pointer and a count; std::size keeps the count in step with the
        // array.
        line.commands({kCatalogCommands, std::size(kCatalogCommands)});
        line.note("The catalogue is $XDG_DATA_HOME/fentaro-light/catalog.sqlite (or\n"
                  "~/.local/share/fentaro-light/catalog.sqlite) unless --db names another file. "
                  "\"kxtool catalog\nCOMMAND --help\" tells more of each command.");
    },
    [](const CommandLine& line) { return line.runNamedCommand(); },
};

} // namespace kxtool
