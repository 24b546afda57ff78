/*
 * Turns names stored in a cabinet into UTF-8, into relative paths and into text for messages.
 * storedNameToUtf8() makes the bytes well-formed, resolveStoredName() splits a name into folders
 * and a file or refuses it with a reason, and printableName() escapes control characters. The
 * functions keep no state between calls.
 */
#include "StoredName.h"

namespace cabunpack {
namespace {

// The lead byte tells the length and each further byte carries six bits: U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence at `s[i]`, or 0 when it is malformed (overlong forms,
// surrogates and code points above U+10FFFF included).
std::size_t validSequence(std::string_view s, std::size_t i) {
    // `b` does not check bounds; `cont` does, so a following byte may be examined only after
    // `cont` has accepted it.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const auto cont = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    // Leads C0 and C1 are left out because they could only encode values below 0x80, which is
    // overlong.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
        if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
        if (c == 0xF4 && b(1) >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string storedNameToUtf8(std::string_view raw, bool isUtf8) {
    std::string out;
    out.reserve(raw.size() + raw.size() / 2);
    if (!isUtf8) {
        // An ISO-8859-1 byte equals its code point. The cast keeps bytes from 0x80 up from being
        // sign-extended into huge values where char is signed.
        for (char c : raw) appendUtf8(out, static_cast<unsigned char>(c));
        return out;
    }
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t n = validSequence(raw, i);
        if (n == 0) {
            appendUtf8(out, kReplacement);
            // Skips one byte only, so that valid text after a bad byte survives: C3 41 becomes
            // U+FFFD and "A". A cut-off E2 82 at the end gives two replacements.
            ++i;
        } else {
            out.append(raw.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string RelativePath::str() const {
    std::string s;
    for (const auto& f : folders) {
        s += f;
        s += '/';
    }
    return s + file;
}

std::optional<RelativePath> resolveStoredName(std::string_view name, std::string& reason) {
    if (name.empty()) {
        reason = "empty name";
        return std::nullopt;
    }
    if (isSeparator(name.front())) {
        reason = "absolute path";
        return std::nullopt;
    }
    // Refuses "C:\x" as well as "C:x", whatever follows the colon.
    if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') {
        reason = "drive prefix";
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::string_view last;
    std::size_t start = 0;
    // `<=` lets a trailing separator produce one last empty component: "a/" yields "a" and then
    // "", which marks it as a folder name below.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            reason = "\"..\" component";
            return std::nullopt;
        }
        if (!part.empty() && part != ".") parts.emplace_back(part);
        last = part;
        start = end + 1;
    }
    // `last` is the final component even when it was dropped from `parts`, so "a/." is refused
    // rather than taken as file "a". Past this test parts.back() is that final component:
    // "a\.\b//c.txt" gives folders "a" and "b" and file "c.txt".
    if (parts.empty() || last.empty() || last == ".") {
        reason = "names a folder, not a file";
        return std::nullopt;
    }
    RelativePath path;
    path.file = std::move(parts.back());
    parts.pop_back();
    path.folders = std::move(parts);
    return path;
}

std::string printableName(std::string_view name) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable; byte 0x1B becomes
        // \x1b.
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace cabunpack
