/*
 * Collects formatted dump text in a string and writes it to the file once about 64 KiB have
 * gathered, and again on close. formatInto walks a printf-like format, takes the arguments in
 * order, and hands each conversion to the to_chars helpers above it. The hex helper pads to a
 * minimum digit count itself.
 */
#include "formats/dump_writer.h"

#include <charconv>
#include <cstring>

namespace {

// Flush threshold; open reserves 1024 bytes more, so a line that crosses it rarely forces a
// reallocation.
constexpr std::size_t kBlock = 64 * 1024;

void appendInteger(std::string& out, int64_t v)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

// printf's %.Nf: the value rounded exactly to N decimals.
void appendFixed(std::string& out, double v, int precision)
{
    char digits[512];
    const auto result = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
    out.append(digits, result.ptr);
}

// printf's %.Nx and %.NX of an unsigned int: at least N digits.
void appendHex(std::string& out, uint32_t v, int minDigits, bool upper)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v, 16).ptr;
    // For 0x1A with four digits wanted, to_chars gives 1a, two zeros pad it, and upper case turns
    // it into 001A.
    const auto count = static_cast<int>(end - digits);
    if (count < minDigits) {
        out.append(static_cast<std::size_t>(minDigits - count), '0');
    }
    for (char* c = digits; c != end; ++c) {
        out.push_back(upper && *c >= 'a' ? static_cast<char>(*c - 'a' + 'A') : *c);
    }
}

} // namespace

bool DumpWriter::open(const char* path)
{
    // close first writes out and closes any file already open.
    close();
    // Without a file, print and text return before formatting anything.
    file_ = path != nullptr ? std::fopen(path, "w") : nullptr;
    buffer_.reserve(kBlock + 1024);
    return file_ != nullptr;
}

void DumpWriter::close()
{
    if (file_ != nullptr) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        std::fclose(file_);
        file_ = nullptr;
    }
    buffer_.clear();
}

void DumpWriter::text(const char* s)
{
    if (file_ != nullptr) {
        buffer_.append(s);
        flushIfFull();
    }
}

void DumpWriter::format_(const char* format, const Arg* args, std::size_t count)
{
    formatInto(buffer_, format, args, count);
    flushIfFull();
}

void DumpWriter::flushIfFull()
{
    if (buffer_.size() >= kBlock) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }
}

void DumpWriter::formatInto(std::string& out, const char* format, const Arg* args, std::size_t count)
{
    std::size_t next = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            // Copies the literal run up to the next % in one append; c lands on the run's last
            // character because the loop's ++c follows.
            const char* run = std::strchr(c, '%');
            const std::size_t length = run != nullptr ? static_cast<std::size_t>(run - c) : std::strlen(c);
            out.append(c, length);
            c += length - 1;
            continue;
        }
        const char* start = c;
        const char* spec = c + 1;
        int precision = -1;
        // Only a precision is parsed, with no width or flags: in %.4X the 4 is read and X is the
        // conversion, so 0x4D4D prints as 4D4D.
        if (*spec == '.') {
            precision = 0;
            for (++spec; *spec >= '0' && *spec <= '9'; ++spec) {
                precision = precision * 10 + (*spec - '0');
            }
        }
        const char conversion = *spec;
        // A lone trailing % or %.N is printed as written and ends formatting.
        if (conversion == '\0') {
            out.append(start);
            return;
        }
        c = spec;
        if (conversion == '%') {
            out.push_back('%');
            continue;
        }
        // A missing or mismatched argument prints as a zero or empty text.
        const Arg arg = next < count ? args[next] : Arg();
        ++next;
        switch (conversion) {
        case 'i':
        case 'd':
            appendInteger(out, arg.kind == Arg::Kind::Integer ? arg.integer : 0);
            break;
        case 'f':
            appendFixed(out, arg.kind == Arg::Kind::Real ? arg.real : 0.0, precision < 0 ? 6 : precision);
            break;
        case 'x':
        case 'X':
            // Negative integers print as their 32-bit two's complement, so -1 prints as ffffffff.
            appendHex(out, static_cast<uint32_t>(arg.kind == Arg::Kind::Integer ? arg.integer : 0),
                      precision < 0 ? 1 : precision, conversion == 'X');
            break;
        case 's':
            out.append(arg.kind == Arg::Kind::Text && arg.text != nullptr ? arg.text : "");
            break;
        default: // not a conversion the dump uses: kept as written
            out.append(start, spec + 1);
            // The unknown conversion gives its argument back to the next conversion.
            --next;
            break;
        }
    }
}
