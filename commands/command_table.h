// Every command an operator gives, and every write a screen makes for one:
// which control gives it, what it writes, its kind, which decides how often
// it goes out and how its outcome is told, and who writes it. One row a
// request; a chain (a button whose requests follow one another) has a row
// for each step, in order. The command ledger (ledger.h) looks a write up
// here by its screen and its coil or register; a screen never decides a
// kind itself.
//
// The rules every press keeps, whatever its row:
//   - A repeated request is written again at the link's pace (its RTO, learnt
//     from the controller), not on every tick; a once-command is written once
//     per press and, without its echo in time, told not confirmed.
//   - A stop is never replaced, never dropped and never held back by a later
//     press: it goes first, at the first free line (after at most 1 s of a
//     busy one), ends every chain under way on its screen and every press
//     still held there, and is written until its echo. While the line is away
//     it is held, the operator is told so at the press, and it goes when the
//     line is back.
//   - While a stop of a screen has no outcome yet, no other command of that
//     screen is sent: pressed then, it is told that the stop comes first. So
//     no copy of a stop ever follows a later command. Pressed again, the stop
//     is the same stop: its next copy goes at the first free line.
//   - A later press replaces an earlier press that is still held (not yet
//     written): the state machine's commands replace the screen's state, as
//     the screens' design has it; the buttons beside it and the auto-run
//     monitor's queued ones replace the one waiting. The earlier one is told
//     it was replaced. A chain under way that a later press or a stop cuts
//     short is told so; a once-command already written is still watched for
//     its echo.
//   - The same button pressed again before its press went out is that press.
//     After it went out it is a new press, told its own outcome; a repeated
//     command of the state machine under way starts again with what the
//     screen holds now.
//   - Anything but a stop pressed while the line is away or closed, or before
//     anything was connected, is not sent and told so; a stop held for the
//     line keeps its place.
//   - Every press ends in one outcome, told once: confirmed (its echo, or
//     exception 05), refused (another exception, named), busy (06: a repeated
//     command goes again, a once-command is told it did not run), not
//     confirmed, still sending (a repeated command; it goes on), not sent, or
//     cut short. Leaving a screen tells every command that has none yet.
//   - A write goes only to the device ID it was pressed for; a write the line
//     refused was not sent.
//
// Header-only and free of Qt, beside the register map it names.
#pragma once

#include <cstdint>
#include <span>

#include "link/protocol/registers.h"

namespace k9t {

enum class CommandKind : std::uint8_t {
  // Written again at its due times until its echo: the stops, and what the
  // design repeats (homing, the saves, the register writes of a chain).
  Repeated,
  // Written once per press: whatever moves the machine or changes the
  // program, and the outputs. Without its echo in time it is not confirmed,
  // and never written again without a new press.
  Once,
  // Written as the operator types, as the design writes it, until the
  // operator's next click: not a command, but its echoes count as answers
  // and a refusal is told at the field.
  FieldWrite,
};

// Who writes a command's requests.
enum class CommandIssue : std::uint8_t {
  // The screen's request state machine: the press enters a state, and the
  // tick writes the request of that state.
  State,
  // The ledger itself, beside the state machine, at the first free line: the
  // coil buttons of the manual screens.
  Beside,
  // Held for the screen's own moment (the start of the auto-run monitor's
  // poll cycle, or a response timeout of waiting for it; a stop at once),
  // then carried by the screen's in-flight state.
  Queued,
};

// How the write goes on the wire.
enum class WriteOf : std::uint8_t { Coil, Register, Registers };

struct CommandRow {
  int screen;           // 1 to 7, 0 for the care tools
  const char* control;  // the design name of the button or box that gives it
  WriteOf write;
  std::uint16_t number;  // coil 00001.. or register 40001.. as the captions give it
  CommandKind kind;
  bool stop = false;
  CommandIssue issue = CommandIssue::State;
};

namespace command_table {

using K = CommandKind;
using W = WriteOf;
using I = CommandIssue;

inline constexpr CommandRow kRows[] = {
    // The main screen.
    {1, "Command14", W::Coil, 10, K::Repeated},        // "回零": motor 1
    {1, "Command14", W::Coil, 24, K::Repeated},        // then motor 2
    {1, "Command12", W::Coil, 8, K::Once},             // "启动": single run 1
    {1, "Command12", W::Coil, 20, K::Once},            // then single run 2
    {1, "Command13", W::Coil, 4, K::Repeated, true},   // "急停"
    {1, "Command7", W::Register, 40017, K::Repeated},  // "设定新ID"
    {1, "Command7", W::Coil, 1, K::Repeated},          // then the save
    {1, "Command8", W::Coil, 3, K::Once},              // "参数清零00003"
    {1, "Command9", W::Coil, 37, K::Once},             // "参数初始化00037"
    {1, "Frame1", W::Registers, 40010, K::Repeated},   // motor 1's dial
    {1, "Frame2", W::Registers, 40088, K::Repeated},   // motor 2's dial

    // Motor 1's basic parameters: "参数下载" in five blocks, "参数保存00001".
    {2, "Command2", W::Registers, 40001, K::Repeated},
    {2, "Command2", W::Registers, 40015, K::Repeated},
    {2, "Command2", W::Register, 40058, K::Repeated},
    {2, "Command2", W::Registers, 40007, K::Repeated},
    {2, "Command2", W::Registers, 40074, K::Repeated},
    {2, "Command3", W::Coil, 1, K::Repeated},
    // Motor 2's: three blocks.
    {6, "Command2", W::Registers, 40080, K::Repeated},
    {6, "Command2", W::Registers, 40091, K::Repeated},
    {6, "Command2", W::Register, 40107, K::Repeated},
    {6, "Command3", W::Coil, 1, K::Repeated},

    // Motor 1's manual debugging: the chains, then the coil buttons. An
    // output drives the machine: once per press.
    {3, "Command12", W::Registers, 40009, K::Repeated},         // "参数下载"
    {3, "Command12", W::Registers, 40018, K::Repeated},
    {3, "Command13", W::Coil, 1, K::Repeated},                  // "参数保存 00001"
    {3, "Command2", W::Coil, 8, K::Once, false, I::Beside},     // "单次运行00008"
    {3, "Command3", W::Coil, 5, K::Once, false, I::Beside},     // "正转  00005"
    {3, "Command4", W::Coil, 6, K::Once, false, I::Beside},     // "反转  00006"
    {3, "Command5", W::Coil, 27, K::Repeated, true, I::Beside},  // "停止  00027"
    {3, "Command14", W::Coil, 10, K::Once, false, I::Beside},   // "回机械零  00010"
    {3, "Command6", W::Coil, 12, K::Once, false, I::Beside},    // "输出1开00012"
    {3, "Command7", W::Coil, 13, K::Once, false, I::Beside},    // "输出1关00013"
    {3, "Command8", W::Coil, 14, K::Once, false, I::Beside},    // hidden outputs
    {3, "Command9", W::Coil, 15, K::Once, false, I::Beside},
    {3, "Command10", W::Coil, 16, K::Once, false, I::Beside},
    {3, "Command11", W::Coil, 17, K::Once, false, I::Beside},
    // Motor 2's.
    {7, "Command12", W::Registers, 40087, K::Repeated},
    {7, "Command13", W::Coil, 1, K::Repeated},
    {7, "Command2", W::Coil, 20, K::Once, false, I::Beside},
    {7, "Command3", W::Coil, 21, K::Once, false, I::Beside},
    {7, "Command4", W::Coil, 22, K::Once, false, I::Beside},
    {7, "Command5", W::Coil, 23, K::Repeated, true, I::Beside},
    {7, "Command14", W::Coil, 24, K::Once, false, I::Beside},

    // The project screen: paging, the project commands, the 21 fields. A key
    // that changes a box's text arms it as a click does.
    {4, "Command2", W::Coil, 18, K::Once},  // "上一步00018"
    {4, "Command3", W::Coil, 19, K::Once},  // "下一步00019"
    {4, "Command4", W::Coil, 2, K::Once},   // "工程读取00002"
    {4, "Command5", W::Coil, 1, K::Once},   // "参数保存00001"
    {4, "Command6", W::Coil, 3, K::Once},   // "工程清零00003"
    {4, "Text1", W::Register, 40025, K::FieldWrite},
    {4, "Text2", W::Register, 40026, K::FieldWrite},
    {4, "Text3", W::Register, 40040, K::FieldWrite},
    {4, "Text4", W::Register, 40051, K::FieldWrite},
    {4, "Text5", W::Register, 40027, K::FieldWrite},
    {4, "Text6", W::Register, 40031, K::FieldWrite},
    {4, "Text7", W::Register, 40028, K::FieldWrite},
    {4, "Text13", W::Registers, 40032, K::FieldWrite},
    {4, "Text8", W::Register, 40029, K::FieldWrite},
    {4, "Text15", W::Register, 40034, K::FieldWrite},
    {4, "Text14", W::Register, 40030, K::FieldWrite},
    {4, "Text16", W::Registers, 40035, K::FieldWrite},
    {4, "Text9", W::Register, 40037, K::FieldWrite},
    {4, "Text10", W::Register, 40038, K::FieldWrite},
    {4, "Text11", W::Register, 40039, K::FieldWrite},
    {4, "Text12", W::Register, 40050, K::FieldWrite},
    {4, "Text17", W::Register, 40099, K::FieldWrite},
    {4, "Text18", W::Register, 40100, K::FieldWrite},
    {4, "Text19", W::Register, 40101, K::FieldWrite},
    {4, "Text20", W::Register, 40102, K::FieldWrite},
    {4, "Text21", W::Registers, 40103, K::FieldWrite},

    // The auto-run monitor: its buttons wait for the start of a poll cycle;
    // its stop is written until its echo.
    {5, "Command2", W::Coil, 9, K::Once, false, I::Queued},         // "工程启动00009"
    {5, "Command3", W::Coil, 4, K::Repeated, true, I::Queued},      // "工程停止00004"
    {5, "Command4", W::Coil, 7, K::Once, false, I::Queued},         // "回数据零1 00007"
    {5, "Command5", W::Coil, 11, K::Once, false, I::Queued},        // "坐标清零1 00011"
    {5, "Command6", W::Coil, 25, K::Once, false, I::Queued},        // "回数据零2 00025"
    {5, "Command7", W::Coil, 26, K::Once, false, I::Queued},        // "坐标清零2 00026"
    {5, "Text3", W::Registers, 40020, K::FieldWrite},                // the run count
};

}  // namespace command_table

inline std::span<const CommandRow> CommandRows() {
  return command_table::kRows;
}

// The row of the write a screen makes: by its screen and what it writes.
// A register write matches the row of its first register.
inline const CommandRow* CommandRowOf(int screen, WriteOf write, int number) {
  const bool coil = write == WriteOf::Coil;
  for (const CommandRow& r : command_table::kRows)
    if (r.screen == screen && (r.write == WriteOf::Coil) == coil && r.number == number) return &r;
  return nullptr;
}

inline bool SameControl(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The first row of a control: the first step of its command.
inline const CommandRow* CommandRowOf(int screen, const char* control) {
  for (const CommandRow& r : command_table::kRows)
    if (r.screen == screen && SameControl(r.control, control)) return &r;
  return nullptr;
}

// The step after `row` in its command's chain; nullptr after the last.
inline const CommandRow* NextStepOf(const CommandRow* row) {
  if (!row) return nullptr;
  const std::span<const CommandRow> rows = CommandRows();
  for (std::size_t i = 0; i + 1 < rows.size(); ++i)
    if (&rows[i] == row) {
      const CommandRow& next = rows[i + 1];
      return next.screen == row->screen && SameControl(next.control, row->control) ? &next
                                                                                   : nullptr;
    }
  return nullptr;
}

}  // namespace k9t
