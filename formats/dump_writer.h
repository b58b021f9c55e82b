#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

// The text output of the chunk dump: printf-style lines with the
// conversions the dump uses (%i, %s, %f and %.Nf, %.Nx and %.NX), formatted
// to the character as printf formats them, at a fraction of its cost, and
// written out in large blocks. A scene of a few thousand faces makes tens of
// thousands of numbers.
class DumpWriter {
public:
    // One argument of a line.
    struct Arg {
        enum class Kind : uint8_t { Integer, Real, Text } kind = Kind::Integer;
        int64_t integer = 0;
        double real = 0.0;
        const char* text = nullptr;

        Arg() = default;
        template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
        Arg(T v) : kind(Kind::Integer), integer(static_cast<int64_t>(v))
        {
        }
        template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
        Arg(T v) : kind(Kind::Real), real(static_cast<double>(v))
        {
        }
        Arg(const char* s) : kind(Kind::Text), text(s) {}
    };

    DumpWriter() = default;
    ~DumpWriter() { close(); }
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    // Opens (empties) the file; false when it cannot be created.
    bool open(const char* path);
    // Writes what is buffered and closes the file.
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Nothing is formatted while no file is open.
    template <typename... A>
    void print(const char* format, const A&... args)
    {
        if (file_ != nullptr) {
            const Arg list[] = {Arg(args)..., Arg()};
            format_(format, list, sizeof...(A));
        }
    }
    void text(const char* s);

    // The line print would write, for tests.
    template <typename... A>
    static std::string formatted(const char* format, const A&... args)
    {
        const Arg list[] = {Arg(args)..., Arg()};
        std::string out;
        formatInto(out, format, list, sizeof...(A));
        return out;
    }

private:
    void format_(const char* format, const Arg* args, std::size_t count);
    static void formatInto(std::string& out, const char* format, const Arg* args, std::size_t count);
    void flushIfFull();

    std::FILE* file_ = nullptr;
    std::string buffer_;
};
