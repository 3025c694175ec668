/*
 * Assembles a Z80 routine with pasmo, loads it into a 64K-style memory array and runs it on a
 * z80ex core so that tests can inspect what it did. The constructor must succeed first: it fills
 * memory and the symbol table that Symbol reads to give Call an address. Call steps the processor,
 * handing each rst 28h to SystemCall, which imitates a few system routines in C++. Meanwhile the
 * core reaches memory and the LCD ports through static callbacks that share the object's state.
 */
#include "calculator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kReturnTrap = 0x0100;  // the routine's return lands here
constexpr long kMostSteps = 20'000'000;

enum SystemCallId : std::uint16_t {
    kChkFindSym = 0x42F1,
    kGetKey = 0x4972,
    kPutC = 0x4504,
    kPutMap = 0x4501,
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

Calculator::Calculator(const std::string& routineFile) {
    std::random_device random;
    // The random suffix keeps test processes running side by side out of each other's files.
    const fs::path work = fs::temp_directory_path() / ("quarvel-asm-" + std::to_string(random()));
    fs::create_directories(work);
    {
        // The inner scope closes and flushes the stream before pasmo reads the file.
        std::ofstream source(work / "routine.asm", std::ios::binary);
        source << ReadAll(QUARVEL_ASM_PRELUDE) << ReadAll(fs::path(QUARVEL_ROUTINES_DIR) / routineFile);
    }
    // Merging stderr into stdout puts the assembler's messages in the log that the exception
    // carries.
    const std::string command = "cd '" + work.string() + "' && pasmo --err routine.asm routine.bin routine.sym 2>&1";
    std::string log;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) log += buffer;
        if (pclose(pipe) != 0) throw std::runtime_error(routineFile + " does not assemble: " + log);
    }
    const std::string binary = ReadAll(work / "routine.bin");
    std::copy(binary.begin(), binary.end(), memory.begin() + kOrigin);

    // pasmo's symbol table: "Label\tEQU 09D95H"
    std::istringstream table(ReadAll(work / "routine.sym"));
    // The optional 0 takes up the leading zero, so 09D95H is captured as 9D95 and stored as
    // 0x9D95.
    const std::regex line(R"((\w+)\s+EQU\s+0?([0-9A-Fa-f]+)H)");
    for (std::string text; std::getline(table, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) {
            symbols_[match[1]] = static_cast<std::uint16_t>(std::stoul(match[2], nullptr, 16));
        }
    }
    fs::remove_all(work);

    // The core keeps this as callback data, so the object must stay at the same address while cpu_
    // exists.
    cpu_ = z80ex_create(ReadMemory, this, WriteMemory, this, ReadPort, this, WritePort, this, ReadInterrupt, this);
}

Calculator::~Calculator() { z80ex_destroy(cpu_); }

std::uint16_t Calculator::Symbol(const std::string& name) const {
    const auto found = symbols_.find(name);
    if (found == symbols_.end()) throw std::runtime_error("no label " + name);
    return found->second;
}

// Runs until the routine's final ret pops kReturnTrap, planted low byte first at 0xFFF0. Only SP,
// IY and PC are set here; other registers and memory keep what the test or an earlier call left in
// them.
void Calculator::Call(std::uint16_t address) {
    SetReg(regSP, 0xFFF0);
    memory[0xFFF0] = kReturnTrap & 0xFF;
    memory[0xFFF1] = kReturnTrap >> 8;
    SetReg(regIY, kFlags);
    SetReg(regPC, address);
    for (steps = 0; steps < kMostSteps; ++steps) {
        const std::uint16_t pc = Reg(regPC);
        // A nonzero type means the last step consumed only an opcode prefix, so PC is checked only
        // between whole instructions.
        if (z80ex_last_op_type(cpu_) == 0) {
            if (pc == kReturnTrap) return;
            if (pc == 0x0028) {  // rst 28h: the call's id is the word after it
                const std::uint16_t sp = Reg(regSP);
                // With rst 28h at 0x9D95, the pushed address is 0x9D96. Bytes F1 42 there give id
                // 0x42F1, and execution resumes at 0x9D98, past the id.
                const std::uint16_t after = static_cast<std::uint16_t>(memory[sp] | memory[sp + 1] << 8);
                SystemCall(static_cast<std::uint16_t>(memory[after] | memory[after + 1] << 8));
                SetReg(regSP, static_cast<std::uint16_t>(sp + 2));
                SetReg(regPC, static_cast<std::uint16_t>(after + 2));
                continue;
            }
        }
        z80ex_step(cpu_);
    }
    throw std::runtime_error("the routine did not return");
}

void Calculator::Show(std::uint8_t character, bool advance) {
    std::uint8_t& row = memory[kCurRow];
    std::uint8_t& column = memory[kCurCol];
    if (row > 7 || column > 15) throw std::runtime_error("the cursor left the screen");
    std::string& line = screen[row];
    if (line.size() < 16) line.resize(16, ' ');
    line[column] = static_cast<char>(character);
    // Writing column 15 wraps to column 0 of the next row. After row 7 the row becomes 8, which
    // throws only if another character is shown.
    if (advance && ++column == 16) {
        column = 0;
        row = static_cast<std::uint8_t>(row + 1);
    }
}

void Calculator::SystemCall(std::uint16_t id) {
    switch (id) {
        case kChkFindSym: {
            op1AtFind.assign(memory.begin() + kOP1, memory.begin() + kOP1 + 10);
            std::string name;
            // Byte 0 holds the type, and the name follows in up to eight bytes, ending early at a
            // zero.
            for (int i = 1; i <= 8 && memory[kOP1 + i] != 0; ++i) name += static_cast<char>(memory[kOP1 + i]);
            const bool found = memory[kOP1] == 0x05 && programs.count(name) != 0;
            // Carry is bit 0 of F: clear means found, set means not found.
            SetReg(regAF, static_cast<std::uint16_t>((Reg(regAF) & 0xFFFE) | (found ? 0 : 1)));
            if (found) {
                SetReg(regHL, 0xFE6E);
                SetReg(regDE, 0xA000);
                SetReg(regBC, Reg(regBC) & 0x00FF);
            }
            return;
        }
        case kGetKey:
            if (keys.empty()) throw std::runtime_error("_GetKey called with no key left");
            // Recorded before the key is delivered, so each entry shows the flags as the routine
            // left them when asking.
            shiftFlagsAtGetKey.push_back(memory[kShiftFlags]);
            SetA(keys.front());
            keys.pop_front();
            return;
        case kPutC:
            Show(A(), true);
            return;
        case kPutMap:
            Show(A(), false);
            return;
        default:
            throw std::runtime_error("unexpected system call " + std::to_string(id));
    }
}

Z80EX_BYTE Calculator::ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self) {
    return static_cast<Calculator*>(self)->memory[address];
}

void Calculator::WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    static_cast<Calculator*>(self)->memory[address] = value;
}

// The LCD driver: port 10h takes commands and gives its status (bit 7: busy
// for a moment after every write), port 11h takes data.
Z80EX_BYTE Calculator::ReadPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* self) {
    auto* calc = static_cast<Calculator*>(self);
    if ((port & 0xFF) != 0x10) return 0xFF;
    // Each status read uses up one busy count, so a routine that polls bit 7 eventually sees it
    // clear.
    if (calc->busyReads_ > 0) {
        --calc->busyReads_;
        return 0x80;
    }
    return 0x00;
}

void Calculator::WritePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self) {
    auto* calc = static_cast<Calculator*>(self);
    // An early write is counted but still takes effect below.
    if (calc->busyReads_ > 0) ++calc->writesWhileBusy;
    if ((port & 0xFF) == 0x10) {
        if (value == 0x05) calc->lcdRowIncrement_ = true;
        if (value == 0x07) calc->lcdRowIncrement_ = false;
        if (value >= 0x80 && value <= 0xBF) calc->lcdRow_ = value - 0x80;
        if (value >= 0x20 && value <= 0x2E) calc->lcdColumn_ = value - 0x20;
    } else if ((port & 0xFF) == 0x11) {
        // Twelve bytes make a row, so row 2, column 3 is index 27. Data for columns 12 to 14 is
        // dropped, though the position still advances.
        if (calc->lcdColumn_ < 12) calc->lcd[static_cast<std::size_t>(calc->lcdRow_ * 12 + calc->lcdColumn_)] = value;
        if (calc->lcdRowIncrement_)
            calc->lcdRow_ = (calc->lcdRow_ + 1) % 64;
        else
            calc->lcdColumn_ = (calc->lcdColumn_ + 1) % 15;
    }
    calc->LcdBusy();
}
