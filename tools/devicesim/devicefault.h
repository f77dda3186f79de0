#pragma once

#include <QString>

// One scripted misbehaviour of the simulated instrument. A fault watches the requests of one
// command (or of every command), lets the first `skip` of them pass, then acts on the next
// `times` of them (-1: on every one from then on).
struct DeviceFault
{
    enum class Kind {
        WrongEcho,     // the echo byte differs from the request checksum
        WrongLength,   // `value` bytes more (positive) or fewer (negative) than the layout
        WrongIdentity, // Identify answers 0x14 0x00 0x02
        AmpOffByOne,   // SetGenAmp reports one hundredth of a volt less than was set
        Silence,       // no answer at all
        StopAfter,     // MGetLPointInArea sends `value` points and then nothing more
        Garbage,       // `value` random bytes instead of the answer
        HangUp,        // the line goes dead; back after `value` ms, or never when `value` < 0
        StateByte,     // StartStopGen / GenOutState report state byte `value` (e.g. 5)
        InnerChecksum, // SetGenAmp / SetGenFreq answers carry a wrong inner checksum
        FewerPoints,   // MGetLPointInArea answers `value` points fewer than asked, echo intact
        Noise,         // `value` random bytes in the middle of the answer, as line noise would add
    };

    Kind kind = Kind::Silence;
    int command = -1; // request code it watches, -1 for every command
    int times = 1;
    int skip = 0;
    int value = 0;

    static DeviceFault make(Kind kind, int command = -1, int times = 1, int value = 0);

    // Parses KIND[@COMMAND][*TIMES][+SKIP][=VALUE], e.g. "wrong-echo@GenOutState*6",
    // "silence@Identify*inf", "stop-after=100", "hang-up@MGetLPointInArea=2000".
    static bool parse(const QString &text, DeviceFault *fault, QString *error);

    // Help text describing the syntax above, for the program's --help.
    static QString syntaxHelp();

    bool watches(int code) const { return command < 0 || command == code; }
};
