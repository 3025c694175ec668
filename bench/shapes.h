#pragma once

// The routine files the benchmark measures, on both platforms: the shapes
// that are hardest for a text box, at the loader's limits, and two that the
// loader refuses.

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct Shape {
    std::string name;
    std::function<std::string()> make;
};

// Short lines of assembly up to `bytes`.
inline std::string RoutineOfSize(std::size_t bytes) {
    const std::string line = "    ld hl,(ix+12)   ; copy the next row of the sprite into HL\r\n";
    std::string text;
    while (text.size() + line.size() <= bytes) text += line;
    text.append(bytes - text.size(), ';');
    return text;
}

// Lines of `line`, each ended by `lineBreak`, up to `bytes`.
inline std::string Lines(const std::string& line, const std::string& lineBreak, std::size_t bytes) {
    std::string text;
    while (text.size() + line.size() + lineBreak.size() <= bytes) text += line + lineBreak;
    text.append(bytes - text.size(), 'x');
    return text;
}

// Lines of `letter`s, each followed by `marks` copies of `mark` (one code
// point each), as many letters as fit in `longest` code points, to `bytes`.
inline std::string MarkedLines(const std::string& letter, const std::string& mark, std::size_t marks,
                               std::size_t longest, std::size_t bytes) {
    std::string marked = letter;
    for (std::size_t i = 0; i < marks; ++i) marked += mark;
    std::string line;
    for (std::size_t chars = 0; chars + marks + 1 <= longest; chars += marks + 1) line += marked;
    line += "\n";
    std::string text;
    while (text.size() + line.size() <= bytes) text += line;
    while (text.size() + marked.size() + 1 <= bytes) text += marked;  // a shorter last line
    text += "\n";
    text.append(bytes - text.size(), 'x');  // fewer than a marked letter's bytes
    return text;
}

inline std::vector<Shape> WorstShapes(std::size_t limit, std::size_t longest) {
    return {
        {"short lines", [=] { return RoutineOfSize(limit); }},
        {"mixed breaks",
         [=] {
             std::string text;
             const char* breaks[] = {"\r\n", "\n", "\r"};
             for (int i = 0; text.size() + 48 <= limit; ++i)
                 text += std::string("    ld hl,(ix+12)   ; the next row") + breaks[i % 3];
             return text;
         }},
        {"longest lines", [=] { return Lines(std::string(longest, 'x'), "\r\n", limit); }},
        {"longest lines of NULs", [=] { return Lines(std::string(longest, '\0'), "\n", limit); }},
        {"longest lines of tabs", [=] { return Lines(std::string(longest, '\t'), "\n", limit); }},
        {"control characters",
         [=] {
             std::string line;
             for (int c = 0; c < 32; ++c)
                 if (c != '\t' && c != '\n' && c != '\r') line += static_cast<char>(c);
             return Lines(line + "\x7f\x81", "\r\n", limit);
         }},
        {"Windows-1252 letters", [=] { return Lines(std::string(100, '\x93') + "caf\xe9", "\r\n", limit); }},
        // Every letter carrying as many combining marks as the loader takes,
        // lines as long as it takes: the text layout's hardest accepted case.
        {"30 marks on each letter", [=] { return MarkedLines("a", "\xcc\x81", 30, longest, limit); }},
        {"30 Arabic marks on each letter", [=] { return MarkedLines("\xd8\xa8", "\xd9\x8e", 30, longest, limit); }},
        {"30 Hebrew points on each letter", [=] { return MarkedLines("\xd7\x91", "\xd6\xb8", 30, longest, limit); }},
        {"random bytes",
         [=] {
             std::mt19937 random(1);
             std::string text(limit, '\0');
             for (char& c : text) c = static_cast<char>(random());
             return text;
         }},
        {"31 marks on a letter (refused)", [=] { return MarkedLines("a", "\xcc\x81", 31, longest, limit); }},
        {"one line of 1 MiB (refused)", [=] { return std::string(limit, 'x'); }},
        {"16 MiB (refused)", [=] { return RoutineOfSize(16 * limit); }},
    };
}
