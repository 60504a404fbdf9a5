/*
 * Turns a MIDI controller number into the text of its name by using the number as an index into a
 * constant table of 128 entries. A null entry marks a number whose text is built on the spot from
 * the number itself. The position of an entry is therefore its controller number: adding or
 * removing one in the middle would shift the names that follow.
 */
#include "vst3/midi_controller_names.h"

#include <array>
#include <cstdio>

namespace cranzel {
namespace {
// Controllers without a name of their own (null) are called "Contr. <number>".
constexpr std::array<const char*, 128> kNames = {
    "BankSel.MSB",  "Modulation",  "BreathCtrl",  nullptr,       "Foot Ctrl",   "Porta.Time",
    "DataEntMSB",   "MainVolume",  "Balance",     nullptr,       "Pan",         "Expression",
    "FXControl1",   "FXControl2",  nullptr,       nullptr,       "Gen.Purp.1",  "Gen.Purp.2",
    "Gen.Purp.3",   "Gen.Purp.4",  nullptr,       nullptr,       nullptr,       nullptr,  // 16-23
    nullptr,        nullptr,       nullptr,       nullptr,       nullptr,       nullptr,
    nullptr,        nullptr,  // 24-31
    "BankSel.LSB",  "Modul. LSB",  "BrthCt LSB",  nullptr,       "FootCt LSB",  "Port.T LSB",
    "DataEntLSB",   "MainVolLSB",  "BalanceLSB",  nullptr,       "Pan LSB",     "Expr. LSB",
    nullptr,        nullptr,       nullptr,       nullptr,  // 40-47
    "Gen.P.1LSB",   "Gen.P.2LSB",  "Gen.P.3LSB",  "Gen.P.4LSB",  nullptr,       nullptr,
    nullptr,        nullptr,  // 48-55
    nullptr,        nullptr,       nullptr,       nullptr,       nullptr,       nullptr,
    nullptr,        nullptr,  // 56-63
    "Damper Ped",   "Porta. Ped",  "Sostenuto ",  "Soft Pedal",  "Legato Sw",   "Hold 2",
    "SoundCont 1",  "SoundCont 2", "SoundCont 3", "SoundCont 4", "SoundCont 5", "SoundCont 6",
    "SoundCont 7",  "SoundCont 8", "SoundCont 9",
    "SoundCont 10",  // 72-79
    "Gen.Purp.5",   "Gen.Purp.6",  "Gen.Purp.7",  "Gen.Purp.8",  "Portamento",  nullptr,
    nullptr,        nullptr,  // 80-87
    nullptr,        nullptr,       nullptr,       "FX 1 Depth",  "FX 2 Depth",  "FX 3 Depth",
    "FX 4 Depth",   "FX 5 Depth",  // 88-95
    "Data Incr",    "Data Decr",   "Non-RegLSB",  "Non-RegMSB",  "Reg LSB",     "Reg MSB",
    nullptr,        nullptr,  // 96-103
    nullptr,        nullptr,       nullptr,       nullptr,       nullptr,       nullptr,
    nullptr,        nullptr,  // 104-111
    nullptr,        nullptr,       nullptr,       nullptr,       nullptr,       nullptr,
    nullptr,        nullptr,  // 112-119
    nullptr,        "Reset Ctrl",  "Local Ctrl",  "AllNoteOff",  "OmniModOff",  "OmniModeOn",
    "MonoModeOn",   "PolyModeOn",
};
}  // namespace

std::string MidiControllerName(int number) {
    // The check comes before the casts below, which would turn a negative number into a huge
    // index. Numbers outside the table give an empty string; that includes 128 and 129, which
    // param_ids.h uses for channel aftertouch and pitch bend.
    if (number < 0 || number >= static_cast<int>(kNames.size())) return {};
    if (const char* name = kNames[static_cast<std::size_t>(number)]) return name;
    // Only numbers from 0 to 127 get this far, so the longest text, such as "Contr. 119", takes 10
    // characters and a terminator and fits in the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "Contr. %d", number);
    return text;
}

}  // namespace cranzel
