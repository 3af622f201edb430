// formatted_text.cpp - wsprintfA / wvsprintfA with the platform's own 32-bit rules, and the lstr text calls.
//
// Format: %[-][#][0][width][.precision][l|h]type with the types c C d i u x
// X s S p; there is no floating point and no '*'.  Numbers are 32 bits (a
// "long" is 32 bits on the platform), %s takes a char pointer and prints
// "(null)" for a null one, %S and %ls take a 16-bit character string.  An
// unknown type character is copied as it is ("%%" gives "%").  The output is
// cut at 1024 bytes, terminator included.
#include "sim_internal.h"

#include <cstring>

namespace {

enum { WSPRINTF_LIMIT = 1024, MAX_FIELD = 4096 };

// Bounded output: keeps room for the terminator and drops what does not fit.
class Output {
public:
    Output(char *out, size_t capacity) : out_(out), capacity_(capacity) {}
    void Put(char c)
    {
        if (count_ + 1 < capacity_)
            out_[count_++] = c;
        else
            full_ = true;
    }
    void Repeat(char c, int times)
    {
        for (int i = 0; i < times && !full_; ++i) Put(c);
    }
    bool Full() const { return full_; }
    int Finish()
    {
        out_[count_] = '\0';
        return static_cast<int>(count_);
    }

private:
    char *out_;
    size_t capacity_;
    size_t count_ = 0;
    bool full_ = false;
};

struct Conversion {
    bool left = false;
    bool prefix = false;  // '#': 0x / 0X before hexadecimal numbers
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
    char size = 0;       // 'l', 'h' or 0
};

void PutPadded(Output &out, const Conversion &conversion, const char *text, int length)
{
    int pad = conversion.width > length ? conversion.width - length : 0;
    if (!conversion.left) out.Repeat(' ', pad);
    for (int i = 0; i < length; ++i) out.Put(text[i]);
    if (conversion.left) out.Repeat(' ', pad);
}

void PutNumber(Output &out, const Conversion &conversion, uint64_t magnitude, bool negative, unsigned base, bool upper,
               int minimumDigits)
{
    char digits[24];
    int count = 0;
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[count++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    int precision = conversion.precision > minimumDigits ? conversion.precision : minimumDigits;
    if (precision > MAX_FIELD) precision = MAX_FIELD;
    int zeros = precision > count ? precision - count : 0;
    const char *lead = negative ? "-" : (base == 16 && conversion.prefix ? (upper ? "0X" : "0x") : "");
    int leadLength = static_cast<int>(std::strlen(lead));
    int length = leadLength + zeros + count;
    int pad = conversion.width > length ? conversion.width - length : 0;
    if (!conversion.left && !conversion.zero) out.Repeat(' ', pad);
    for (int i = 0; i < leadLength; ++i) out.Put(lead[i]);
    if (!conversion.left && conversion.zero) out.Repeat('0', pad);
    out.Repeat('0', zeros);
    while (count > 0) out.Put(digits[--count]);
    if (conversion.left) out.Repeat(' ', pad);
}

// Length of a string, not reading past precision characters.
template <class Char>
int BoundedLength(const Char *text, int precision)
{
    int length = 0;
    while ((precision < 0 || length < precision) && text[length] != 0) ++length;
    return length;
}

int Format(char *buffer, size_t capacity, const char *format, va_list args)
{
    Output out(buffer, capacity);
    const char *f = format;
    while (*f != '\0' && !out.Full()) {
        if (*f != '%') {
            out.Put(*f++);
            continue;
        }
        ++f;
        Conversion conversion;
        for (;; ++f) {
            if (*f == '-')
                conversion.left = true;
            else if (*f == '#')
                conversion.prefix = true;
            else if (*f == '0')
                conversion.zero = true;
            else
                break;
        }
        for (; *f >= '0' && *f <= '9'; ++f)
            if (conversion.width < MAX_FIELD) conversion.width = conversion.width * 10 + (*f - '0');
        if (*f == '.') {
            ++f;
            conversion.precision = 0;
            for (; *f >= '0' && *f <= '9'; ++f)
                if (conversion.precision < MAX_FIELD) conversion.precision = conversion.precision * 10 + (*f - '0');
        }
        if (*f == 'l' || *f == 'h') conversion.size = *f++;
        char type = *f;
        if (type == '\0') break;
        ++f;
        switch (type) {
        case 'c':
        case 'C': {
            int value = va_arg(args, int);
            bool wide = (type == 'C' && conversion.size != 'h') || (type == 'c' && conversion.size == 'l');
            char c = wide ? (value >= 0 && value < 256 ? static_cast<char>(value) : '?') : static_cast<char>(value);
            PutPadded(out, conversion, &c, 1);
            break;
        }
        case 's':
        case 'S': {
            bool wide = (type == 'S' && conversion.size != 'h') || (type == 's' && conversion.size == 'l');
            if (wide) {
                const uint16_t *text = va_arg(args, const uint16_t *);
                if (text == nullptr) {
                    PutPadded(out, conversion, "(null)", BoundedLength("(null)", conversion.precision));
                    break;
                }
                int length = BoundedLength(text, conversion.precision);
                std::string narrow;
                for (int i = 0; i < length; ++i) narrow += text[i] < 256 ? static_cast<char>(text[i]) : '?';
                PutPadded(out, conversion, narrow.data(), length);
            } else {
                const char *text = va_arg(args, const char *);
                if (text == nullptr) text = "(null)";
                PutPadded(out, conversion, text, BoundedLength(text, conversion.precision));
            }
            break;
        }
        case 'd':
        case 'i': {
            int32_t value = va_arg(args, int);
            if (conversion.size == 'h') value = static_cast<int16_t>(value);
            bool negative = value < 0;
            uint64_t magnitude = negative ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : value;
            PutNumber(out, conversion, magnitude, negative, 10, false, 1);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint32_t value = va_arg(args, unsigned int);
            if (conversion.size == 'h') value = static_cast<uint16_t>(value);
            PutNumber(out, conversion, value, false, type == 'u' ? 10 : 16, type == 'X', 1);
            break;
        }
        case 'p': {
            // An address in upper-case hexadecimal, at least 8 digits as on the 32-bit platform.
            uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(args, void *));
            Conversion plain = conversion;
            plain.prefix = false;
            PutNumber(out, plain, value, false, 16, true, 8);
            break;
        }
        default:
            out.Put(type);
            break;
        }
    }
    return out.Finish();
}

}  // namespace

extern "C" {

SIM_API int WINAPI wvsprintfA(LPSTR out, LPCSTR format, va_list args)
{
    sim::internal::ShouldFail("wvsprintfA");
    if (out == nullptr) return 0;
    if (format == nullptr) {
        out[0] = '\0';
        return 0;
    }
    return Format(out, WSPRINTF_LIMIT, format, args);
}

SIM_API int wsprintfA(LPSTR out, LPCSTR format, ...)
{
    sim::internal::ShouldFail("wsprintfA");
    if (out == nullptr) return 0;
    if (format == nullptr) {
        out[0] = '\0';
        return 0;
    }
    va_list args;
    va_start(args, format);
    int count = Format(out, WSPRINTF_LIMIT, format, args);
    va_end(args);
    return count;
}

SIM_API int WINAPI lstrlenA(LPCSTR text)
{
    sim::internal::ShouldFail("lstrlenA");
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// Equal without regard to ASCII case gives 0; otherwise the sign orders the
// two by their lower-case character codes (the real call orders by the
// user's locale, but agrees on what is equal for the texts used here).
SIM_API int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b)
{
    sim::internal::ShouldFail("lstrcmpiA");
    if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return x < y ? -1 : 1;
        if (x == '\0') return 0;
    }
}

// Copies at most size - 1 characters and always terminates (size > 0).
SIM_API LPSTR WINAPI lstrcpynA(LPSTR out, LPCSTR text, int size)
{
    sim::internal::ShouldFail("lstrcpynA");
    if (out == nullptr || size <= 0) return out;
    int count = 0;
    if (text)
        while (count < size - 1 && text[count] != '\0') {
            out[count] = text[count];
            ++count;
        }
    out[count] = '\0';
    return out;
}

}  // extern "C"
