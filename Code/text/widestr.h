// 16-bit strings: the game's texts are char16_t units holding code-page values. These are the
// wide-string operations the whole game formats and copies its texts with, in bounded forms:
// every write is limited by the size of its destination (in units, terminator included) and the
// result is always terminated when that size is at least 1. They overload the C library's
// wchar_t names on char16_t, so they never collide with them.
#pragma once
#include <cstdarg>
#include <cstddef>

// The formatter. Units other than '%' are copied. Conversions: flags " #+-0", a width of digits or
// '*', an optional precision ".digits" or ".*", one length letter h or l, then the letter:
//   c    one int; its low 16 bits become one unit
//   s    a const char16_t* copied unit by unit (width and precision do not apply); NULL: "(null)"
//   p    a pointer as upper-case hexadecimal, at least eight digits
//   f F e E g G a A   one double
//   d i  one int;  u o x X   one unsigned int
//   %    a '%' (takes no argument)
//   n    refused: formatting stops there and the result is -1
// Any other letter takes one int argument and is copied literally with its specification.
// Returns the number of units written (terminator not counted), or -1 when the output does not
// fit in `limit` units with its terminator (the output is then cut and terminated) or when the
// format was refused. With limit 0 nothing is written.
int vsnprintfW(char16_t* out, unsigned limit, const char16_t* format, va_list args);

// Bounded formatting into out[size].
int vswprintf(char16_t* out, size_t size, const char16_t* format, va_list args);
int swprintf(char16_t* out, size_t size, const char16_t* format, ...);

// Copy / append src into dest[size]; the result is cut to fit and terminated. A NULL src counts
// as an empty text. Both return dest.
char16_t* wcscpy(char16_t* dest, size_t size, const char16_t* src);
char16_t* wcscat(char16_t* dest, size_t size, const char16_t* src);

// Unit-by-unit comparison as unsigned 16-bit values: -1, 0 or 1.
int wcscmp(const char16_t* a, const char16_t* b);
// Units before the terminator (NULL: 0).
int wcslen(const char16_t* text);

// Array forms: the destination's size is taken from its type.
template <size_t N> inline char16_t* wcscpy(char16_t (&dest)[N], const char16_t* src) { return wcscpy(dest, N, src); }
template <size_t N> inline char16_t* wcscat(char16_t (&dest)[N], const char16_t* src) { return wcscat(dest, N, src); }
template <size_t N> inline int vswprintf(char16_t (&out)[N], const char16_t* format, va_list args)
{
    return vswprintf(out, N, format, args);
}
template <size_t N> int swprintf(char16_t (&out)[N], const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vswprintf(out, N, format, args);
    va_end(args);
    return n;
}
