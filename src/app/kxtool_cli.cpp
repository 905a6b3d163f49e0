// kxtool's command lines: parsing with one QCommandLineParser per command, the usage errors, the
// help and the dispatch through a table of commands.
#include "kxtool_cli.h"

#include <algorithm>
#include <iostream>

namespace kxtool {

namespace {

// The parser sees every word as Latin-1, one character per byte, so that any bytes (a file name
// that is not UTF-8) come back exactly as they were given.
QString latin1(const std::string& bytes) {
    // Passing the size keeps every byte, NULs included, and each byte becomes the character with
    // the same code, so bytes() gives the word back unchanged.
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Meant for text that latin1() produced, whose characters each map back to the byte they came
// from.
std::string bytes(const QString& latin1Text) {
    return latin1Text.toLatin1().toStdString();
}

// How an argument appears in the synopsis: a required LIST as LIST, an optional FOLDER as
// [FOLDER], a oneOrMore NAME as NAME... and an any ARGUMENT as [ARGUMENT...].
std::string shown(const char* name, Arity arity) {
    switch (arity) {
    case Arity::one:
        return name;
    case Arity::optional:
        return std::string("[") + name + "]";
    case Arity::oneOrMore:
        return std::string(name) + "...";
    case Arity::any:
        return std::string("[") + name + "...]";
    }
    // Reached only by a value outside the four arities, which then shows the name bare.
    return name;
}

// The parser's sentence on an option's value in the words kxtool uses for it.
std::string valueError(const std::string& parserText) {
    // Each pair is the start of a parser message and the ending that replaces its closing quote
    // and full stop.
    static const std::pair<const char*, const char*> rewordings[] = {
        {"Missing value after '", " needs a value."},
        {"Unexpected value after '", " takes no value."},
    };
    for (const auto& [start, end] : rewordings) {
        const std::string head = start;
        // The text must start with the head, end in "'." and hold at least one character between
        // them; e.g. "Missing value after '--mark'." keeps "--mark" and becomes "The option --mark
        // needs a value.". Any other message is passed on as it is.
        if (parserText.rfind(head, 0) == 0 && parserText.size() > head.size() + 2 &&
            parserText.compare(parserText.size() - 2, 2, "'.") == 0)
            return "The option " +
                   parserText.substr(head.size(), parserText.size() - head.size() - 2) + end;
    }
    return parserText;
}

} // namespace

CommandLine::CommandLine(std::string command, const char* summary, const CommandLine* outer)
    : m_command(std::move(command)), m_summary(summary), m_outer(outer),
      m_help(QStringList{QStringLiteral("h"), QStringLiteral("help")}) {
    // The help option goes on every parser before any declared option, so parse() can test it the
    // same way for each command.
    m_parser.addOption(m_help);
    // "-name" is the option "name" (unknown to every command but -h), never a row of letters.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

void CommandLine::about(const char* paragraph) {
    m_about.push_back(paragraph);
}

void CommandLine::note(const char* paragraph) {
    m_notes.push_back(paragraph);
}

// The order of m_declared matters: checkArgumentCount() names m_declared[given] as the missing
// argument, which is the right one only when required arguments come first.
void CommandLine::argument(const char* name, const char* help, Arity arity) {
    m_declared.push_back({name, help, arity});
}

// The parser gets the bare name and no description; the help rows come from m_options, which
// stores "--name".
void CommandLine::flag(const char* name, const char* help) {
    m_parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    m_options.push_back({std::string("--") + name, help});
}

// The value name makes the parser expect a value after the option; the help row then reads e.g.
// "--mark N".
void CommandLine::option(const char* name, const char* valueName, const char* help) {
    m_parser.addOption(
        QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName)));
    m_options.push_back({std::string("--") + name + " " + valueName, help});
}

void CommandLine::commands(CommandTable table) {
    m_table = table;
    // Once the command's name is read, every later word, options included, stays a positional
    // argument, so the named command can parse those words itself.
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // COMMAND is required and ARGUMENT takes any number, so at least one word must be given and
    // there is no upper bound.
    argument("COMMAND", nullptr);
    argument("ARGUMENT", nullptr, Arity::any);
}

bool CommandLine::parse(const Words& words) {
    m_given = words;
    // The parser takes its first word as the program's name, so a placeholder goes first and all
    // the given words are parsed.
    QStringList list{QStringLiteral("kxtool")};
    for (const std::string& w : words)
        list << latin1(w);
    const bool parsed = m_parser.parse(list);
    // Help is tested before the parse result, so asking for it skips the error and the argument
    // count checks.
    if (m_parser.isSet(m_help)) return false;
    if (!parsed) {
        // An unknown option is reported by name as it was spelled; any other failure uses the
        // parser's reworded text. Both throw, so nothing below runs after a failure.
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            usageError("Unknown option \"" + spelled(bytes(unknown.first())) + "\"" + forCommand() +
                       ".");
        usageError(valueError(bytes(m_parser.errorText())));
    }
    // Arguments are appended, so parse() is meant to run once for each CommandLine.
    for (const QString& a : m_parser.positionalArguments())
        m_arguments.push_back(bytes(a));
    checkArgumentCount();
    return true;
}

// An unknown option as it was written: "--name" or "-name".
std::string CommandLine::spelled(const std::string& unknownOption) const {
    // Single-dash words parse as long options, so "-x" and "--x" both report "x". The words up to
    // "--" are searched for "--x" or "--x=..."; e.g. "--colour=red" gives "--colour", and with no
    // match the result is "-colour".
    const std::string dashed = "--" + unknownOption;
    for (const std::string& w : m_given) {
        if (w == "--") break;
        if (w == dashed || w.rfind(dashed + "=", 0) == 0) return dashed;
    }
    return "-" + unknownOption;
}

void CommandLine::checkArgumentCount() const {
    // least counts the one and oneOrMore arguments and most counts the one and optional ones. E.g.
    // LIST one and FOLDER optional give least 1 and most 2: no words report LIST as missing, and
    // three words report the third as unexpected.
    std::size_t least = 0, most = 0;
    bool unbounded = false;
    for (const Argument& a : m_declared) {
        least += a.arity == Arity::one || a.arity == Arity::oneOrMore;
        most += a.arity == Arity::one || a.arity == Arity::optional;
        unbounded = unbounded || a.arity == Arity::oneOrMore || a.arity == Arity::any;
    }
    const std::size_t given = m_arguments.size();
    if (given < least) missingArgument(m_declared[given].name);
    if (!unbounded && given > most)
        usageError("Unexpected argument \"" + m_arguments[most] + "\"" + forCommand() + ".");
}

bool CommandLine::has(const char* option) const {
    return m_parser.isSet(QString::fromLatin1(option));
}

Words CommandLine::values(const char* option) const {
    Words out;
    for (const QString& v : m_parser.values(QString::fromLatin1(option)))
        out.push_back(bytes(v));
    return out;
}

// The last value wins: --mask a --mask b gives "b".
std::string CommandLine::value(const char* option) const {
    const Words all = values(option);
    return all.empty() ? std::string() : all.back();
}

namespace {

// A whole number of decimal digits only that is at most `most`.
std::optional<std::uint64_t> wholeNumber(const std::string& text, std::uint64_t most) {
    // Twenty digits is the length of the largest 64-bit value, so longer text cannot fit. Leading
    // zeros are accepted.
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = unsigned(c - '0');
        // Rejects the digit before v * 10 + digit can pass most: with most 255 and v 25, digit 6
        // fails because 25 > 24, while digit 5 passes because 25 is not above 25.
        if (v > (most - digit) / 10) return std::nullopt;
        v = v * 10 + digit;
    }
    return v;
}

} // namespace

std::optional<std::uint64_t> CommandLine::number(const char* option, std::uint64_t least,
                                                 std::uint64_t most,
                                                 const char* whatItTakes) const {
    // Every value is checked, not just the last, so a bad earlier value is still an error. When
    // the option is not given, the result is empty.
    std::optional<std::uint64_t> last;
    for (const std::string& value : values(option)) {
        last = wholeNumber(value, most);
        if (!last || *last < least)
            usageError(std::string("--") + option + " takes " + whatItTakes + ", not \"" + value +
                       "\".");
    }
    return last;
}

std::string CommandLine::forCommand() const {
    return m_command.empty() ? std::string() : " for " + m_command;
}

void CommandLine::usageError(const std::string& line) const {
    // The error carries this command's usage, so the synopsis and sections shown are those of the
    // command that failed.
    throw UsageError{line, usage()};
}

void CommandLine::missingArgument(const char* name) const {
    usageError(std::string("Missing argument ") + name + forCommand() + ".");
}

std::string CommandLine::synopsis() const {
    // E.g. "kxtool ls [OPTIONS] LIST [FOLDER]"; [OPTIONS] appears only when options are declared,
    // and -h is not counted.
    std::string s = m_command.empty() ? "kxtool" : "kxtool " + m_command;
    if (!m_options.empty()) s += " [OPTIONS]";
    for (const Argument& a : m_declared)
        s += " " + shown(a.name, a.arity);
    return s;
}

// The commands or the arguments, then the options: a name and its help on each line.
std::string CommandLine::sections() const {
    std::vector<std::pair<const char*, std::vector<Row>>> parts;
    // A table of commands takes the place of the argument rows. The -h row is added to a copy of
    // m_options, so repeated calls never add it twice.
    if (m_table.size > 0) {
        std::vector<Row> rows;
        for (std::size_t i = 0; i < m_table.size; ++i)
            rows.push_back({m_table.first[i].name, m_table.first[i].summary});
        parts.emplace_back("Commands:", rows);
    } else if (!m_declared.empty()) {
        std::vector<Row> rows;
        for (const Argument& a : m_declared)
            rows.push_back({a.name, a.help});
        parts.emplace_back("Arguments:", rows);
    }
    std::vector<Row> options = m_options;
    options.push_back({"-h, --help", "shows this help"});
    parts.emplace_back("Options:", options);

    // One width taken over the names of every section puts all help texts in one column, two
    // spaces after the longest name.
    std::size_t width = 0;
    for (const auto& part : parts)
        for (const Row& r : part.second)
            width = std::max(width, r.left.size());
    std::string text;
    for (const auto& [title, rows] : parts) {
        text += std::string(text.empty() ? "" : "\n") + title + "\n";
        for (const Row& r : rows) {
            // E.g. with width 10, "--marks" gets five spaces; a newline in a help text continues
            // it under that column, width + 4 spaces in.
            text += "  " + r.left + std::string(width + 2 - r.left.size(), ' ');
            for (const char* c = r.help; *c; ++c)
                text += *c == '\n' ? "\n" + std::string(width + 4, ' ') : std::string(1, *c);
            text += '\n';
        }
    }
    return text;
}

std::string CommandLine::usage() const {
    // The shorter text that goes with a usage error: no about paragraphs, summary or notes.
    return "Usage: " + synopsis() + "\n\n" + sections();
}

std::string CommandLine::help() const {
    std::string text = "Usage: " + synopsis() + "\n";
    // The summary stands in for the about paragraphs only when there are none.
    if (m_about.empty()) text += std::string("\n") + m_summary + "\n";
    for (const char* paragraph : m_about)
        text += std::string("\n") + paragraph + "\n";
    text += "\n" + sections();
    for (const char* paragraph : m_notes)
        text += std::string("\n") + paragraph + "\n";
    return text;
}

const Command& CommandLine::commandNamed(const std::string& name) const {
    // Names are matched exactly and the first match wins; an unknown name throws, so the function
    // never runs off its end.
    for (std::size_t i = 0; i < m_table.size; ++i)
        if (name == m_table.first[i].name) return m_table.first[i];
    usageError("Unknown command \"" + name + "\"" + forCommand() + ".");
}

std::string CommandLine::subcommand(const Command& c) const {
    return m_command.empty() ? c.name : m_command + " " + c.name;
}

int CommandLine::runNamedCommand() const {
    // COMMAND is a required argument, so parse() left at least one; the named command parses the
    // rest of the words, with this line as its outer one.
    const Command& c = commandNamed(m_arguments.at(0));
    return runCommand(c, subcommand(c), Words(m_arguments.begin() + 1, m_arguments.end()), this);
}

std::string CommandLine::helpOf(const std::string& name) const {
    const Command& c = commandNamed(name);
    // A fresh line for the named command, declared but never parsed, used only to build its help.
    CommandLine line(subcommand(c), c.summary, this);
    c.handler->declare(line);
    return line.help();
}

int runCommand(const Command& c, const std::string& name, const Words& words,
               const CommandLine* outer) {
    CommandLine line(name, c.summary, outer);
    c.handler->declare(line);
    // A UsageError from parse() or run() passes to the caller; the help goes to standard output
    // with status 0.
    if (!line.parse(words)) {
        std::cout << line.help();
        return 0;
    }
    return c.handler->run(line);
}

} // namespace kxtool
