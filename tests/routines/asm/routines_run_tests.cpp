// Runs each routine file on a Z80 core and checks that it does what its
// name and its comment block promise.

#include <doctest/doctest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calculator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Key codes as the prelude gives them.
constexpr std::uint8_t kEnter = 0x05, kDel = 0x0A, kClear = 0x09, k0 = 0x8E, kSpace = 0x99, kCapA = 0x9A;

// Takes '0' to '9'; the digit codes run on from k0, so '4' gives 0x8E + 4 = 0x92.
std::uint8_t Digit(char c) { return static_cast<std::uint8_t>(k0 + (c - '0')); }
// Takes capitals 'A' to 'Z', whose codes run on from kCapA: 'H' gives 0x9A + 7 = 0xA1.
std::uint8_t Letter(char c) { return static_cast<std::uint8_t>(kCapA + (c - 'A')); }

// Sprites are placed 0x26B (619) bytes above kOrigin, where the routine is loaded; a routine
// reaching this far would be overwritten by its sprite.
constexpr std::uint16_t kSprite = 0xA000;

// Returns a copy of the 768 bytes (64 rows of 12), so a buffer kept from before a draw does not
// change with the draw.
Bytes Buffer(const Calculator& calc) {
    return {calc.memory.begin() + Calculator::kPlotSScreen, calc.memory.begin() + Calculator::kPlotSScreen + 768};
}

// The same seed gives the same bytes. It is passed by value, so the caller's own seed does not
// move on.
void FillBuffer(Calculator& calc, unsigned seed) {
    for (int i = 0; i < 768; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 23 are used because the low bits of such a generator repeat after short
        // periods; the lowest one merely alternates.
        calc.memory[static_cast<std::size_t>(Calculator::kPlotSScreen + i)] = static_cast<std::uint8_t>(seed >> 16);
    }
}

// What XOR-drawing a sprite of `width` bytes a row at (x, y) does to a buffer.
Bytes XorSprite(Bytes buffer, int x, int y, int width, const Bytes& rows) {
    // The height is not passed but follows from the data, so rows must hold a whole number of rows
    // of width bytes.
    const int height = static_cast<int>(rows.size()) / width;
    for (int r = 0; r < height; ++r) {
        for (int i = 0; i < width * 8; ++i) {
            // Bit 7 is the leftmost pixel: i = 9 looks at bit 6 of the row's second byte. Clear
            // bits leave the buffer as it was.
            if ((rows[static_cast<std::size_t>(r * width + i / 8)] >> (7 - i % 8) & 1) == 0) continue;
            const int px = x + i, py = y + r;
            // px = 13 falls in byte 1 with mask 0x80 >> 5 = 0x04. Nothing is clipped, so callers
            // keep x + width * 8 within 96 and y + height within 64.
            buffer[static_cast<std::size_t>(py * 12 + px / 8)] ^= static_cast<std::uint8_t>(0x80 >> (px % 8));
        }
    }
    return buffer;
}

// A real as the calculator keeps it: sign, exponent (80h for 10^0), 14 BCD digits.
Bytes Real(bool negative, int exponent, const std::string& digits) {
    Bytes real(9, 0);
    real[0] = negative ? 0x80 : 0x00;
    // The exponent is stored with 0x80 added: 2 becomes 0x82, and -1, as in 0.5, becomes 0x7F.
    real[1] = static_cast<std::uint8_t>(0x80 + exponent);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const auto d = static_cast<std::uint8_t>(digits[i] - '0');
        // Two digits share a byte, the first in the high half: "1239" gives 0x12, 0x39. Digits not
        // given stay 0; more than 14 would run past the nine bytes.
        real[2 + i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? d << 4 : d);
    }
    return real;
}

Bytes RealOf(unsigned n) {
    const std::string digits = std::to_string(n);
    // The exponent is one less than the number of digits: 12345 gives 00 84 12 34 50 and four zero
    // bytes. Zero has exponent 0 and no digits.
    return Real(false, static_cast<int>(digits.size()) - 1, n == 0 ? "" : digits);
}

Bytes Op1(const Calculator& calc) {
    return {calc.memory.begin() + Calculator::kOP1, calc.memory.begin() + Calculator::kOP1 + 9};
}

void SetOp1(Calculator& calc, const Bytes& real) {
    std::copy(real.begin(), real.end(), calc.memory.begin() + Calculator::kOP1);
}

}  // namespace

// Goes through all 96 * 64 pixels, with x in A and y in DE. The last one, (95, 63), must give the
// buffer's last byte, 0x9340 + 767, and mask 0x01.
TEST_CASE("Kestrin Find Pixel Routine gives the byte and bit mask of every pixel") {
    Calculator calc("fpix.txt");
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            calc.SetA(static_cast<std::uint8_t>(x));
            calc.SetReg(regDE, static_cast<std::uint16_t>(y));
            calc.Call("FindPixel");
            CAPTURE(x);
            CAPTURE(y);
            REQUIRE(calc.Reg(regHL) == Calculator::kPlotSScreen + y * 12 + x / 8);
            REQUIRE(calc.A() == (0x80 >> (x % 8)));
        }
    }
}

TEST_CASE("Ditmo Sprite Routine XORs an 8-pixel-wide sprite into the graph buffer") {
    Calculator calc("Ditmo.txt");
    const Bytes sprite = {0x3C, 0x42, 0x81, 0xFF, 0x00, 0xA5, 0x5A};
    // The columns cover byte boundaries and shifts in between. 88 is the last x at which eight
    // pixels fit, and y = 57 puts the seventh row on the bottom line, 63.
    for (int x : {0, 1, 3, 7, 8, 13, 47, 80, 87, 88}) {
        for (int y : {0, 9, 57}) {
            CAPTURE(x);
            CAPTURE(y);
            // Another background for each position, so that a routine which stores or ORs instead
            // of XORing shows up.
            FillBuffer(calc, static_cast<unsigned>(x * 64 + y));
            const Bytes before = Buffer(calc);
            std::copy(sprite.begin(), sprite.end(), calc.memory.begin() + kSprite);
            auto draw = [&] {
                calc.SetA(static_cast<std::uint8_t>(x));
                calc.SetReg(regHL, static_cast<std::uint16_t>(y));
                // The height goes in B: seven rows make BC 0x0700.
                calc.SetReg(regBC, static_cast<std::uint16_t>(sprite.size() << 8));
                calc.SetReg(regIX, kSprite);
                calc.Call("PutSprite8");
            };
            draw();
            CHECK(Buffer(calc) == XorSprite(before, x, y, 1, sprite));
            // IX must come back pointing just past the last row, at 0xA007.
            CHECK(calc.Reg(regIX) == kSprite + sprite.size());
            // XORing the same sprite twice cancels out, so the second draw has to bring the old
            // buffer back.
            draw();
            CHECK(Buffer(calc) == before);
        }
    }
}

TEST_CASE("Brumm's Large Sprite Routine XORs a sprite of any width into the graph buffer") {
    Calculator calc("Large.txt");
    struct Case {
        int width, height;
        std::vector<int> xs;
    };
    // Each x keeps the sprite inside the 96 columns: 80 + 16, 72 + 24 and 88 + 8 end exactly at
    // the edge. A sprite 12 bytes wide fills the row, so x = 0 is its one place.
    const Case cases[] = {
        {1, 5, {0, 3, 88}}, {2, 9, {0, 1, 6, 7, 8, 45, 80}}, {3, 4, {0, 5, 72}}, {12, 64, {0}}, {4, 16, {2, 29, 63}},
    };
    unsigned seed = 7;
    for (const Case& c : cases) {
        Bytes sprite(static_cast<std::size_t>(c.width * c.height));
        // The seed runs on from case to case, so each sprite gets its own bytes; unsigned
        // arithmetic makes its overflow well defined.
        for (auto& byte : sprite) byte = static_cast<std::uint8_t>((seed = seed * 75 + 74) >> 3);
        for (int x : c.xs) {
            // The sprite's last row lands on the screen's last line, where drawing one row too
            // many would leave the buffer.
            const int y = 64 - c.height;
            CAPTURE(c.width);
            CAPTURE(x);
            FillBuffer(calc, seed);
            const Bytes before = Buffer(calc);
            std::copy(sprite.begin(), sprite.end(), calc.memory.begin() + kSprite);
            auto draw = [&] {
                calc.SetA(static_cast<std::uint8_t>(x));
                calc.SetReg(regHL, static_cast<std::uint16_t>(y));
                // B holds the height and C the width in bytes: 9 rows of 2 bytes make BC 0x0902.
                calc.SetReg(regBC, static_cast<std::uint16_t>(c.height << 8 | c.width));
                calc.SetReg(regIX, kSprite);
                calc.Call("LargeSprite");
            };
            draw();
            CHECK(Buffer(calc) == XorSprite(before, x, y, c.width, sprite));
            draw();
            CHECK(Buffer(calc) == before);
        }
    }
}

TEST_CASE("Fast Buffer copy Routine puts the graph buffer on the LCD, never writing while it is busy") {
    Calculator calc("Fast.txt");
    // The modelled LCD starts as zeros, so a routine that copies nothing cannot pass against this
    // pattern.
    FillBuffer(calc, 42);
    calc.Call("FastCopy");
    const Bytes buffer = Buffer(calc);
    CHECK(Bytes(calc.lcd.begin(), calc.lcd.end()) == buffer);
    CHECK(calc.writesWhileBusy == 0);
    // IFF1 is the processor's interrupt enable: the routine has to return with interrupts on.
    CHECK(calc.Reg(regIFF1) == 1);
}

TEST_CASE("Random Number stays within 0 to B-1, keeps B and reaches every value") {
    Calculator calc("rand.txt");
    for (int range : {1, 2, 6, 10, 100, 255}) {
        CAPTURE(range);
        std::vector<int> seen(static_cast<std::size_t>(range), 0);
        // With 255 values, 3000 calls give about 12 hits for each on average, enough to expect
        // that none is missed.
        for (int i = 0; i < 3000; ++i) {
            calc.SetReg(regBC, static_cast<std::uint16_t>(range << 8));
            calc.Call("Random");
            // REQUIRE, not CHECK: A is used as an index into seen below, and a value out of range
            // would write past its end.
            REQUIRE(calc.A() < range);
            REQUIRE((calc.Reg(regBC) >> 8) == range);
            ++seen[calc.A()];
        }
        for (int count : seen) CHECK(count > 0);
    }
}

TEST_CASE("OP1 to De gives the whole part of the real in OP1, carry when it does not fit") {
    struct Case {
        const char* name;
        Bytes real;
        int de;  // -1: carry set
    };
    // 65535 and 65536 have the same exponent, so the digits must decide whether the number fits.
    // The sign is dropped (-123 gives 123), and so is the fraction (123.9 gives 123).
    const Case cases[] = {
        {"0", Real(false, 0, ""), 0},           {"7", Real(false, 0, "7"), 7},
        {"10", Real(false, 1, "1"), 10},        {"123.9", Real(false, 2, "1239"), 123},
        {"-123", Real(true, 2, "123"), 123},    {"0.5", Real(false, -1, "5"), 0},
        {"4096", Real(false, 3, "4096"), 4096}, {"65535", Real(false, 4, "65535"), 65535},
        {"65536", Real(false, 4, "65536"), -1}, {"99999", Real(false, 4, "99999"), -1},
        {"100000", Real(false, 5, "1"), -1},    {"1E99", Real(false, 99, "1"), -1},
    };
    Calculator calc("OP1.txt");
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        SetOp1(calc, c.real);
        calc.Call("OP1toDE");
        // When carry is set, DE is left unchecked.
        if (c.de < 0) {
            CHECK(calc.Carry());
        } else {
            CHECK_FALSE(calc.Carry());
            CHECK(calc.Reg(regDE) == c.de);
        }
    }
}

TEST_CASE("De to OP1 makes the real of DE, and OP1 to De takes it back") {
    Calculator toReal("De.txt");
    Calculator toInteger("OP1.txt");
    std::vector<unsigned> numbers = {0, 1, 9, 10, 99, 100, 101, 1000, 9999, 10000, 12345, 65535};
    // Steps of 997 add 66 numbers spread over the 16-bit range, from 3 to 64808.
    for (unsigned n = 3; n < 65536; n += 997) numbers.push_back(n);
    for (unsigned n : numbers) {
        CAPTURE(n);
        // 0xEE is no pair of BCD digits, so a byte the routine fails to write shows up in the
        // comparison.
        SetOp1(toReal, Bytes(9, 0xEE));
        toReal.SetReg(regDE, static_cast<std::uint16_t>(n));
        toReal.Call("DEtoOP1");
        const Bytes real = Op1(toReal);
        CHECK(real == RealOf(n));
        SetOp1(toInteger, real);
        toInteger.Call("OP1toDE");
        CHECK_FALSE(toInteger.Carry());
        CHECK(toInteger.Reg(regDE) == n);
    }
}

TEST_CASE("Detect Program puts the name in OP1 as a program and reports what the system finds") {
    struct Case {
        std::string name;
        bool found;
    };
    // ABCDEFGH has the full eight characters. PRO is the beginning of a program that exists and
    // must still not be found.
    const Case cases[] = {{"PROG", true}, {"ABCDEFGH", true}, {"NOPE", false}, {"PRO", false}};
    Calculator calc("detect.txt");
    calc.programs = {"PROG", "ABCDEFGH"};
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::copy(c.name.begin(), c.name.end(), calc.memory.begin() + 0xA100);
        // The routine is handed a zero-terminated name. Shorter names are written over ABCDEFGH,
        // so without this zero its tail would be read as part of them.
        calc.memory[0xA100 + c.name.size()] = 0;
        calc.SetReg(regHL, 0xA100);
        calc.Call("DetectProgram");
        CHECK(calc.Carry() == !c.found);
        // The type byte, the name and the closing zero are indexed below: for ABCDEFGH that takes
        // ten bytes.
        REQUIRE(calc.op1AtFind.size() >= 2 + c.name.size());
        CHECK(calc.op1AtFind[0] == 0x05);
        CHECK(std::string(calc.op1AtFind.begin() + 1, calc.op1AtFind.begin() + 1 + static_cast<long>(c.name.size())) ==
              c.name);
        CHECK(calc.op1AtFind[1 + c.name.size()] == 0);
        if (c.found) CHECK(calc.Reg(regDE) == 0xA000);
    }
}

namespace {

struct TypedResult {
    std::string text;  // the routine's result
    int count;         // C
    // Rows as the screen holds them: 16 characters with trailing spaces, or empty where nothing
    // was shown.
    std::string row0, row1;
    int cursorRow, cursorColumn;
};

}  // namespace

TEST_CASE("String Input takes letters, digits and spaces, with DEL and a length limit") {
    struct Case {
        const char* name;
        std::uint8_t limit;
        int startColumn;
        std::vector<std::uint8_t> keys;
        TypedResult expected;
    };
    // CLEAR is ignored, and so is a letter beyond the limit. In the row-crossing case A goes to
    // column 15 and B to the next row; two DELs take both back, and Q lands in column 15 again,
    // leaving the cursor at row 1, column 0.
    const Case cases[] = {
        {"letters, space, digit, DEL",
         10,
         0,
         {Letter('H'), Letter('I'), kSpace, Digit('4'), kDel, Digit('2'), kClear, kEnter},
         {"HI 2", 4, "HI 2            ", "", 0, 4}},
        {"no more than the limit",
         3,
         0,
         {Letter('A'), Letter('B'), Letter('C'), Letter('D'), kEnter},
         {"ABC", 3, "ABC             ", "", 0, 3}},
        {"DEL with nothing typed", 5, 0, {kDel, Letter('Z'), kEnter}, {"Z", 1, "Z               ", "", 0, 1}},
        {"DEL back across the end of a row",
         5,
         15,
         {Letter('A'), Letter('B'), kDel, kDel, Letter('Q'), kEnter},
         {"Q", 1, "               Q", "                ", 1, 0}},
        {"ENTER at once", 5, 0, {kEnter}, {"", 0, "", "", 0, 0}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        Calculator calc("Input.txt");
        calc.memory[Calculator::kCurRow] = 0;
        calc.memory[Calculator::kCurCol] = static_cast<std::uint8_t>(c.startColumn);
        calc.keys.assign(c.keys.begin(), c.keys.end());
        // Filled with non-zero bytes, so the text read below ends where it should only if the
        // routine wrote the closing zero itself.
        std::fill(calc.memory.begin() + 0xA100, calc.memory.begin() + 0xA140, 0xEE);
        calc.SetReg(regHL, 0xA100);
        calc.SetReg(regBC, static_cast<std::uint16_t>(c.limit << 8));
        calc.Call("StringInput");
        // Every key must be used up, ENTER included: the routine may not return early.
        CHECK(calc.keys.empty());
        const char* text = reinterpret_cast<const char*>(&calc.memory[0xA100]);
        CHECK(std::string(text) == c.expected.text);
        // C counts the characters without the closing zero.
        CHECK((calc.Reg(regBC) & 0xFF) == c.expected.count);
        CHECK(calc.Row(0) == c.expected.row0);
        CHECK(calc.Row(1) == c.expected.row1);
        CHECK(calc.memory[Calculator::kCurRow] == c.expected.cursorRow);
        CHECK(calc.memory[Calculator::kCurCol] == c.expected.cursorColumn);
        for (std::uint8_t flags : calc.shiftFlagsAtGetKey) CHECK((flags & 0x50) == 0x50);  // alpha-lock on
        CHECK((calc.memory[Calculator::kShiftFlags] & 0x50) == 0);                         // and off after
    }
}

TEST_CASE("Numeric Input reads a number up to 65535, with DEL, ignoring what does not fit") {
    auto digits = [](const std::string& typed) {
        std::vector<std::uint8_t> keys;
        // '<' stands for DEL and 'A' for a letter key; the rest must be digits. "7A8" presses 7,
        // A, 8 and then ENTER.
        for (char c : typed) keys.push_back(c == '<' ? kDel : c == 'A' ? Letter('A') : Digit(c));
        keys.push_back(kEnter);
        return keys;
    };
    struct Case {
        const char* typed;  // '<' is DEL
        unsigned number;
        int count;
        const char* shown;
    };
    // A digit is dropped when the number would pass 65535: after 9999 another 9 would make 99999,
    // so 9999 stays. In "000001" the five zeros use up the digits, and the 1 is dropped.
    const Case cases[] = {
        {"123<4", 124, 3, "124"},      {"655365", 65535, 5, "65535"},  // the fifth key, 6, would make 65536
        {"123456", 12345, 5, "12345"}, {"7A8", 78, 2, "78"},          {"<<5", 5, 1, "5"}, {"", 0, 0, ""},
        {"0042", 42, 4, "0042"},       {"000001", 0, 5, "00000"},  // five digits at most, leading zeros too
        {"99999", 9999, 4, "9999"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.typed));
        Calculator calc("Num.txt");
        calc.keys = {};
        for (std::uint8_t key : digits(c.typed)) calc.keys.push_back(key);
        calc.Call("NumericInput");
        CHECK(calc.keys.empty());
        CHECK(calc.Reg(regHL) == c.number);
        CHECK((calc.Reg(regBC) & 0xFF) == c.count);
        std::string shown = calc.Row(0);
        // For an empty or blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole string is erased, as the case with no digits needs.
        shown.erase(shown.find_last_not_of(' ') + 1);
        CHECK(shown == c.shown);
    }
}
