/*
 * Converts text between Windows-1252 bytes and UTF-8, and works on UTF-8 text by characters. One
 * 32-entry table serves both directions for bytes 0x80 to 0x9F; every other byte stands for the
 * code point of the same value. Decoding goes through utf8Next, which the validity check, the
 * UTF-8 to Windows-1252 conversion and the upper-casing all use. Encoding goes through utf8Append.
 */
#include "config/encoding.h"

#include <array>
#include <cstdio>

namespace tcese {
namespace {

// Code points of bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Used in error messages; for example, U+0100 gives "'Ā' (U+0100)". %04X pads to at least four
// digits.
std::string describe(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    std::string s = buf;
    std::string ch;
    utf8Append(ch, cp);
    return "'" + ch + "' (" + s + ")";
}

}  // namespace

char32_t cp1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

int cp1252FromCodePoint(char32_t cp) {
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. Anything else is searched
    // for in the table, and the matching index plus 0x80 is the byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

// Example: é (U+00E9) gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void utf8Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// i must be below s.size(). On error, i is left unchanged and the message names the position of
// the lead byte.
char32_t utf8Next(std::string_view s, std::size_t& i) {
    auto bad = [&](std::size_t at) -> EncodingError {
        return EncodingError("invalid UTF-8 at byte " + std::to_string(at));
    };
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        // A continuation byte (10xxxxxx), or any byte from 0xF8 up, cannot start a character.
        throw bad(i);
    }
    // All the extra bytes must follow i; for example, a two-byte lead as the last byte throws.
    if (i + extra >= s.size()) throw bad(i);
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) throw bad(i);
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (for example, C0 80 decodes to 0 with one extra byte), values past
    // U+10FFFF, and UTF-16 surrogates.
    const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw bad(i);
    i += extra + 1;
    return cp;
}

bool isValidUtf8(std::string_view s) {
    try {
        std::size_t i = 0;
        while (i < s.size()) utf8Next(s, i);
        return true;
    } catch (const EncodingError&) {
        return false;
    }
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Each non-ASCII byte grows by one or two bytes; the extra eighth leaves room for one such
    // byte in eight.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else
            utf8Append(out, cp1252ToCodePoint(c));
    }
    return out;
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Runs of ASCII, most of every record, are copied as they are.
        std::size_t run = i;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
        out.append(utf8.data() + i, run - i);
        i = run;
        // When the text ends in ASCII, the loop stops before calling utf8Next, which needs i
        // inside the text.
        if (i == utf8.size()) break;
        const char32_t cp = utf8Next(utf8, i);
        const int b = cp1252FromCodePoint(cp);
        if (b < 0) throw EncodingError("character " + describe(cp) + " has no Windows-1252 form");
        out.push_back(static_cast<char>(b));
    }
    return out;
}

// Counts every byte that is not a continuation byte, without validating; "aé" (three bytes) has
// length 2.
std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Skips `from` characters, then takes up to n more, each step passing over continuation bytes; for
// example, utf8Mid("açúcar", 1, 3) is "çúc".
std::string_view utf8Mid(std::string_view s, std::size_t from, std::size_t n) {
    std::size_t i = 0, ch = 0;
    while (i < s.size() && ch < from) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++ch;
    }
    const std::size_t start = i;
    ch = 0;
    while (i < s.size() && ch < n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++ch;
    }
    return s.substr(start, i - start);
}

std::string_view utf8Prefix(std::string_view s, std::size_t n) { return utf8Mid(s, 0, n); }

std::string asciiUpper(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string asciiLower(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Only ASCII letters fold, so 'é' and 'É' compare unequal.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string upperText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        try {
            cp = utf8Next(utf8, i);
        } catch (const EncodingError&) {
            out.push_back(utf8[i]);
            ++i;
            continue;
        }
        // Latin-1 lower-case letters lie 0x20 above their upper case, except ÷ (0xF7). ÿ becomes Ÿ
        // (U+0178), and š, ž and œ sit one above theirs. ß, below 0xE0, stays as it is.
        if (cp >= 'a' && cp <= 'z')
            cp -= 0x20;
        else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
            cp -= 0x20;
        else if (cp == 0xFF)
            cp = 0x178;
        else if (cp == 0x161 || cp == 0x17E || cp == 0x153)
            cp -= 1;
        utf8Append(out, cp);
    }
    return out;
}

}  // namespace tcese
