#pragma once

// Just enough of the calculator to run a routine file on a real Z80 core
// (z80ex): 64 KiB of memory, the system calls the routines make, the
// home screen, the keypad and the LCD driver's two ports.

#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class Calculator {
public:
    static constexpr std::uint16_t kOrigin = 0x9D95;
    static constexpr std::uint16_t kOP1 = 0x8478;
    static constexpr std::uint16_t kPlotSScreen = 0x9340;
    static constexpr std::uint16_t kCurRow = 0x844B;
    static constexpr std::uint16_t kCurCol = 0x844C;
    static constexpr std::uint16_t kFlags = 0x89F0;  // IY
    static constexpr std::uint16_t kShiftFlags = kFlags + 0x12;

    // Assembles the routine file (after the test prelude) and loads it at kOrigin.
    explicit Calculator(const std::string& routineFile);
    ~Calculator();
    Calculator(const Calculator&) = delete;
    Calculator& operator=(const Calculator&) = delete;

    // The address of a label of the routine file.
    std::uint16_t Symbol(const std::string& name) const;

    // Calls the routine at the address and runs it until it returns.
    void Call(std::uint16_t address);
    void Call(const std::string& label) { Call(Symbol(label)); }

    std::uint16_t Reg(Z80_REG_T reg) const { return z80ex_get_reg(cpu_, reg); }
    void SetReg(Z80_REG_T reg, std::uint16_t value) { z80ex_set_reg(cpu_, reg, value); }
    std::uint8_t A() const { return static_cast<std::uint8_t>(Reg(regAF) >> 8); }
    bool Carry() const { return (Reg(regAF) & 1) != 0; }
    void SetA(std::uint8_t a) { SetReg(regAF, static_cast<std::uint16_t>(a << 8 | (Reg(regAF) & 0xFF))); }

    std::array<std::uint8_t, 65536> memory{};

    // The keys _GetKey hands out, in order, and the shift flags it saw each time.
    std::deque<std::uint8_t> keys;
    std::vector<std::uint8_t> shiftFlagsAtGetKey;

    // The home screen, 8 rows of 16 characters, as _PutC and _PutMap leave it.
    std::array<std::string, 8> screen;
    std::string Row(int row) const { return screen[static_cast<std::size_t>(row)]; }

    // Programs that _ChkFindSym finds, and the OP1 it was last asked about.
    std::set<std::string> programs;
    std::vector<std::uint8_t> op1AtFind;

    // The LCD's memory, 64 rows of 12 bytes, and writes made while it was busy.
    std::array<std::uint8_t, 64 * 12> lcd{};
    int writesWhileBusy = 0;

    // Instructions run by the last Call.
    long steps = 0;

private:
    static Z80EX_BYTE ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self);
    static void WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* self);
    static void WritePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE ReadInterrupt(Z80EX_CONTEXT*, void*) { return 0xFF; }

    void SystemCall(std::uint16_t id);
    void Show(std::uint8_t character, bool advance);
    void LcdBusy() { busyReads_ = 2; }

    Z80EX_CONTEXT* cpu_;
    std::map<std::string, std::uint16_t> symbols_;
    int lcdRow_ = 0, lcdColumn_ = 0, busyReads_ = 0;
    bool lcdRowIncrement_ = false;
};
