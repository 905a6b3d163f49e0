// Date texts as numbers: the lenient reading that orders rows and the exact one that packs them.
#include "query/storeddate.h"

namespace kx {

namespace {

// Reads minDigits..maxDigits decimal digits at `pos`; false when there are fewer.
bool readNumber(std::string_view s, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits,
                std::uint32_t& value) {
    // Greedy up to maxDigits: "123" read as a one- or two-digit day yields 12 and leaves "3" for
    // the next step to reject.
    std::size_t n = 0;
    value = 0;
    while (pos < s.size() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + std::uint32_t(s[pos] - '0');
        ++pos;
        ++n;
    }
    return n >= minDigits;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// Only space and tab count as blanks here.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Each field takes the two decimal places below the one before; 5.3.2024 07:05:00 gives
// 20240305070500.
std::uint64_t joined(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                     std::uint32_t minute, std::uint32_t second) {
    return ((((std::uint64_t(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 +
           second;
}

// Where each character of "DD.MM.YYYY hh:mm:ss" comes from among the 14 digits YYYYMMDDhhmmss;
// -1 for the separators.
constexpr char kPackedShape[] = "dd.dd.dddd dd:dd:dd";
// Maps each position of kPackedShape to its digit index in YYYYMMDDhhmmss: positions 6 to 9 of the
// text (the year) go to digits 0 to 3.
constexpr int kDigitOf[] = {6, 7, -1, 4, 5, -1, 0, 1, 2, 3, -1, 8, 9, -1, 10, 11, -1, 12, 13};

} // namespace

std::optional<std::uint64_t> dateValue(std::string_view text) {
    // Blanks at both ends are dropped before reading, so " 5.3.2024 " reads like "5.3.2024".
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    const std::string_view s = text.substr(b, e - b);
    std::size_t pos = 0;
    std::uint32_t day, month, year, hour = 0, minute = 0, second = 0;
    // The year needs exactly four digits; day and month take one or two.
    if (!readNumber(s, pos, 1, 2, day) || !expect(s, pos, '.') ||
        !readNumber(s, pos, 1, 2, month) || !expect(s, pos, '.') || !readNumber(s, pos, 4, 4, year))
        return std::nullopt;
    if (pos < s.size()) {
        // At least one blank must separate the date from the time; any number of them is allowed.
        if (!isBlank(s[pos])) return std::nullopt;
        while (pos < s.size() && isBlank(s[pos]))
            ++pos;
        if (!readNumber(s, pos, 1, 2, hour) || !expect(s, pos, ':') ||
            !readNumber(s, pos, 2, 2, minute))
            return std::nullopt;
        // Seconds are optional; anything left after them refuses the whole text.
        if (pos < s.size() && (!expect(s, pos, ':') || !readNumber(s, pos, 2, 2, second)))
            return std::nullopt;
        if (pos != s.size()) return std::nullopt;
    }
    // Ranges are checked only here, after parsing; 31.2.2024 still passes.
    if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return joined(year, month, day, hour, minute, second);
}

std::string isoDateText(std::string_view text) {
    std::string iso;
    appendIsoDate(iso, text);
    return iso;
}

namespace {

// A text of the scan's own shape "DD.MM.YYYY hh:mm:ss" (nearly every stored date) as dateValue
// reads it, without the general reading; empty for every other text.
std::optional<std::uint64_t> scanDateValue(std::string_view text) {
    // packedDate checks only the shape, so the ranges are tested here to accept exactly what
    // dateValue accepts.
    const std::optional<std::int64_t> packed = packedDate(text);
    if (!packed) return std::nullopt;
    const auto v = std::uint64_t(*packed);
    const auto at = [v](std::uint64_t place) { return v / place % 100; };
    const std::uint64_t second = at(1), minute = at(100), hour = at(10000), day = at(1000000),
                        month = at(100000000);
    if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return v;
}

} // namespace

void appendIsoDate(std::string& out, std::string_view text) {
    // The fast path handles the scan's own shape; only other texts go through the general reading.
    std::optional<std::uint64_t> value = scanDateValue(text);
    if (!value) value = dateValue(text);
    if (!value) {
        out += text;
        return;
    }
    // YYYYMMDDhhmmss into its places in "YYYY-MM-DD hh:mm:ss".
    char iso[] = "0000-00-00 00:00:00";
    std::uint64_t v = *value;
    // Fills each '0' of the template from the right with the next lowest digit of v, so the
    // separators stay: 20240305070500 becomes "2024-03-05 07:05:00".
    for (std::size_t i = sizeof iso - 1; i-- > 0;) {
        if (iso[i] != '0') continue;
        iso[i] = char('0' + v % 10);
        v /= 10;
    }
    // A text without ':' held no time, so only the 10 characters of the date are appended.
    out.append(iso, text.find(':') == std::string_view::npos ? 10 : sizeof iso - 1);
}

std::optional<std::int64_t> packedDate(std::string_view text) {
    // The text must be exactly 19 characters, the length of the shape.
    if (text.size() != sizeof kPackedShape - 1) return std::nullopt;
    char digits[14];
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kPackedShape[i] != 'd') {
            if (text[i] != kPackedShape[i]) return std::nullopt;
        } else if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        } else {
            digits[kDigitOf[i]] = text[i];
        }
    }
    // Fourteen digits stay below 10^14, well inside int64.
    std::int64_t v = 0;
    for (char d : digits)
        v = v * 10 + (d - '0');
    return v;
}

std::string packedDateText(std::int64_t packed) {
    char digits[14];
    // Fills digits from the lowest, so only the last 14 decimal digits of packed are used.
    for (int i = 13; i >= 0; --i) {
        digits[i] = char('0' + packed % 10);
        packed /= 10;
    }
    std::string t = "DD.MM.YYYY hh:mm:ss";
    for (std::size_t i = 0; i < t.size(); ++i)
        if (kDigitOf[i] >= 0) t[i] = digits[kDigitOf[i]];
    return t;
}

} // namespace kx
