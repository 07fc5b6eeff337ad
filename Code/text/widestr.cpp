// 16-bit string operations and the wide formatter.
#include "text/widestr.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

// Formats, copies, joins and compares char16_t texts within a fixed destination size. The
// formatter walks the format once: plain units go straight to an output cursor, while a numeric
// specification is rebuilt as a narrow string, with '*' replaced by its argument, and given to
// snprintf, whose bytes are then widened. Overflow of the cursor and refusal of a specification
// both end the walk and give -1, with the output still terminated. Appending is a copy to the end
// of the existing text, so it shares the copy's cutting rule.
constexpr int kConversionMax = 63;  // a conversion ("%-08.3d"), the '%' included
constexpr int kResultMax = 255;     // the 8-bit result of one conversion

// Output cursor that never writes past limit - 1 units (the last one is kept for the terminator).
struct Out {
    char16_t* buf;
    unsigned limit;
    unsigned pos;
    bool overflow;

    void put(char16_t u)
    {
        if (overflow)
            return;
        // With limit 4, three units are stored and the fourth put sets overflow, leaving index 3
        // for the terminator.
        if (pos + 1 >= limit) {
            overflow = true;
            return;
        }
        buf[pos++] = u;
    }
    void putBytes(const char* s, int n)
    {
        // The step through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would
        // be sign-extended to 0xFFE9.
        for (int i = 0; i < n && !overflow; ++i)
            put(static_cast<char16_t>(static_cast<unsigned char>(s[i])));
    }
    void terminate()
    {
        if (limit > 0)
            buf[pos < limit ? pos : limit - 1] = 0;
    }
};

bool isFlag(unsigned char c) { return c == ' ' || c == '#' || c == '+' || c == '-' || c == '0'; }

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Appends c to the conversion being read; false when it would exceed its room.
bool conversionPut(char* conversion, int& len, char c)
{
    // The array holds kConversionMax + 1 characters, so the last one accepted lands at index 62
    // and its terminator at 63.
    if (len >= kConversionMax)
        return false;
    conversion[len++] = c;
    conversion[len] = 0;
    return true;
}

bool conversionPutInt(char* conversion, int& len, int value)
{
    char digits[16];
    // A negative width keeps its minus sign, which printf reads as the '-' flag: '*' with -8
    // builds "%-8d", left-aligned in eight columns.
    int n = snprintf(digits, sizeof digits, "%d", value);
    for (int i = 0; i < n; ++i)
        if (!conversionPut(conversion, len, digits[i]))
            return false;
    return true;
}

}  // namespace

int vsnprintfW(char16_t* out, unsigned limit, const char16_t* format, va_list args)
{
    if (out == nullptr || limit == 0)
        return -1;
    Out o{out, limit, 0, false};
    if (format == nullptr) {
        o.terminate();
        return 0;
    }

    bool refused = false;
    const char16_t* f = format;
    while (*f != 0 && !o.overflow && !refused) {
        if (*f != u'%') {
            o.put(*f++);
            continue;
        }
        // Kept for the default case, which copies the specification as it was written, not as
        // rebuilt.
        const char16_t* conversionStart = f;
        ++f;
        if (*f == 0)
            break;  // a '%' that ends the format ends it

        char conversion[kConversionMax + 1];
        int len = 0;
        bool ok = conversionPut(conversion, len, '%');
        // Flags.
        while (ok && *f != 0 && isFlag(static_cast<unsigned char>(*f & 0xFF)))
            ok = conversionPut(conversion, len, static_cast<char>(*f++ & 0xFF));
        // Width.
        if (ok && (*f & 0xFF) == '*') {
            ++f;
            ok = conversionPutInt(conversion, len, va_arg(args, int));
        } else {
            while (ok && *f != 0 && isDigit(static_cast<unsigned char>(*f & 0xFF)))
                ok = conversionPut(conversion, len, static_cast<char>(*f++ & 0xFF));
        }
        // Precision.
        if (ok && *f != 0 && (*f & 0xFF) == '.') {
            ++f;
            if ((*f & 0xFF) == '*') {
                ++f;
                int precision = va_arg(args, int);
                // A negative precision counts as none.
                if (precision >= 0)
                    ok = conversionPut(conversion, len, '.') && conversionPutInt(conversion, len, precision);
            } else {
                // A '.' with no digits after it is passed on alone, which printf takes as
                // precision zero.
                ok = conversionPut(conversion, len, '.');
                while (ok && *f != 0 && isDigit(static_cast<unsigned char>(*f & 0xFF)))
                    ok = conversionPut(conversion, len, static_cast<char>(*f++ & 0xFF));
            }
        }
        // One length letter. 'h' is passed on; 'l' is dropped: integers are 32-bit here.
        bool shortLength = false;
        // Only one letter is taken. In "%lld" the second 'l' becomes the conversion letter and
        // falls to the default case, and 'd' follows as plain text.
        if (ok && *f != 0 && ((*f & 0xFF) == 'h' || (*f & 0xFF) == 'l')) {
            shortLength = (*f & 0xFF) == 'h';
            ++f;
        }
        // Ending inside a specification is no error: "ab%5" writes "ab" and returns 2. This is
        // tested before ok, so it also holds when the conversion was too long.
        if (*f == 0)
            break;  // conversion cut off by the end of the format
        if (!ok) {
            refused = true;  // conversion too long
            break;
        }

        const unsigned char conv = static_cast<unsigned char>(*f & 0xFF);
        ++f;
        char result[kResultMax + 1];
        int n = 0;
        switch (conv) {
        case 'c':
            // Small character types reach a variadic function as int, so int is what must be read.
            // A zero is stored and counted like other units, so the returned count can exceed
            // wcslen of the result.
            o.put(static_cast<char16_t>(va_arg(args, int) & 0xFFFF));
            break;
        case 's': {
            const char16_t* s = va_arg(args, const char16_t*);
            if (s == nullptr) {
                o.putBytes("(null)", 6);
            } else {
                // Copied directly to the cursor, so kResultMax does not apply and only the
                // destination's size limits the text.
                while (*s != 0 && !o.overflow)
                    o.put(*s++);
            }
            break;
        }
        case 'p': {
            const void* p = va_arg(args, const void*);
            // The format is fixed, so flags, width and precision written before 'p' have no
            // effect: 0x1A2B prints as 00001A2B.
            n = snprintf(result, sizeof result, "%08llX",
                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
            o.putBytes(result, n < kResultMax ? n : kResultMax);
            break;
        }
        case '%':
            o.put(u'%');
            break;
        case 'n':
            // The pointer argument is not fetched and nothing is stored through it.
            refused = true;
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const double d = va_arg(args, double);
            if (!conversionPut(conversion, len, static_cast<char>(conv))) {
                refused = true;
                break;
            }
            n = snprintf(result, sizeof result, conversion, d);
            // snprintf returns the full length even when it had to cut, so the count is capped to
            // what result holds. A negative return writes nothing.
            o.putBytes(result, n < kResultMax ? n : kResultMax);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            const int v = va_arg(args, int);
            // 'h' has to come before the letter, and makes snprintf narrow the value: "%hd" with
            // 70000 prints 4464.
            if ((shortLength && !conversionPut(conversion, len, 'h')) ||
                !conversionPut(conversion, len, static_cast<char>(conv))) {
                refused = true;
                break;
            }
            // The unsigned letters get the same bits as unsigned, so "%u" with -1 prints
            // 4294967295.
            if (conv == 'd' || conv == 'i')
                n = snprintf(result, sizeof result, conversion, v);
            else
                n = snprintf(result, sizeof result, conversion, static_cast<unsigned>(v));
            o.putBytes(result, n < kResultMax ? n : kResultMax);
            break;
        }
        default:
            // Any other letter takes an int like the integer conversions (so later conversions
            // keep their arguments) and is copied as written.
            (void)va_arg(args, int);
            for (const char16_t* s = conversionStart; s < f; ++s)
                o.put(*s);
            break;
        }
    }

    o.terminate();
    if (o.overflow || refused)
        return -1;
    return static_cast<int>(o.pos);
}

int vswprintf(char16_t* out, size_t size, const char16_t* format, va_list args)
{
    // Clamped because a plain cast would wrap: a size of 0x100000000 would become 0 and be
    // refused.
    const unsigned limit = size > UINT_MAX ? UINT_MAX : static_cast<unsigned>(size);
    return vsnprintfW(out, limit, format, args);
}

int swprintf(char16_t* out, size_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vswprintf(out, size, format, args);
    va_end(args);
    return n;
}

char16_t* wcscpy(char16_t* dest, size_t size, const char16_t* src)
{
    if (dest == nullptr || size == 0)
        return dest;
    size_t i = 0;
    // A null src leaves i at 0, so dest becomes empty. With size 4, "abcdef" is cut to "abc".
    if (src != nullptr)
        for (; i + 1 < size && src[i] != 0; ++i)
            dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

char16_t* wcscat(char16_t* dest, size_t size, const char16_t* src)
{
    if (dest == nullptr || size == 0)
        return dest;
    size_t end = 0;
    // The size is tested first, so an unterminated dest is not read beyond its end.
    while (end < size && dest[end] != 0)
        ++end;
    if (end == size) {  // not terminated within its size: cut it
        dest[size - 1] = 0;
        return dest;
    }
    // end is below size here, so the copy has room for at least the terminator. With "ab" in 5
    // units it gets 3 and can add two.
    wcscpy(dest + end, size - end, src);
    return dest;
}

int wcscmp(const char16_t* a, const char16_t* b)
{
    if (a == nullptr)
        a = u"";
    if (b == nullptr)
        b = u"";
    // Testing *a alone is enough: if b ends first, its 0 differs from *a and stops the loop.
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    // A terminator counts as 0, so a text sorts before any longer one it begins: "ab" against
    // "abc" gives -1.
    const unsigned ua = static_cast<uint16_t>(*a), ub = static_cast<uint16_t>(*b);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

int wcslen(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    int n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}
