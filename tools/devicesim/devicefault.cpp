/*
 * Turns the text form of a fault into a DeviceFault the simulator can act on. parse() splits the
 * text with one regular expression, looks the kind up in a table for its defaults, then lets each
 * optional part of the text override one field. Command names and codes are resolved by
 * DeviceProtocol::codeFromName(). The result is copied to the caller at the very end, so a failed
 * parse leaves the caller's fault as it was and fills in the error.
 */
#include "devicefault.h"

#include "deviceprotocol.h"

#include <QRegularExpression>

namespace {

// What a kind means when the text leaves parts out: the command it watches (-1 for every one) and
// its value. needsValue marks a kind that has no usable default value, so parse() refuses it
// without =VALUE.
struct KindInfo
{
    DeviceFault::Kind kind;
    const char *name;
    int defaultCommand;
    int defaultValue;
    bool needsValue;
};

const KindInfo kinds[] = {
    {DeviceFault::Kind::WrongEcho, "wrong-echo", -1, 0, false},
    {DeviceFault::Kind::WrongLength, "wrong-length", -1, -1, false},
    {DeviceFault::Kind::WrongIdentity, "wrong-identity", DeviceProtocol::Identify, 0, false},
    {DeviceFault::Kind::AmpOffByOne, "amp-off-by-one", DeviceProtocol::SetGenAmp, 0, false},
    {DeviceFault::Kind::Silence, "silence", -1, 0, false},
    {DeviceFault::Kind::StopAfter, "stop-after", DeviceProtocol::MGetLPointInArea, 0, true},
    {DeviceFault::Kind::Garbage, "garbage", -1, 16, false},
    {DeviceFault::Kind::HangUp, "hang-up", -1, -1, false},
    {DeviceFault::Kind::StateByte, "state-byte", -1, 5, false},
    {DeviceFault::Kind::InnerChecksum, "inner-checksum", -1, 0, false},
    {DeviceFault::Kind::FewerPoints, "fewer-points", DeviceProtocol::MGetLPointInArea, 1, false},
    {DeviceFault::Kind::Noise, "noise", -1, 7, false},
};

} // namespace

// Does not consult the table of defaults: a HangUp made here without a value gets 0 and comes back
// at once, while a parsed "hang-up" gets -1 and stays dead.
DeviceFault DeviceFault::make(Kind kind, int command, int times, int value)
{
    DeviceFault f;
    f.kind = kind;
    f.command = command;
    f.times = times;
    f.value = value;
    return f;
}

bool DeviceFault::parse(const QString &text, DeviceFault *fault, QString *error)
{
    // The optional parts must come in this order. "wrong-echo@GenOutState*6" captures wrong-echo,
    // GenOutState and 6, and leaves groups 4 and 5 empty.
    static const QRegularExpression re(QStringLiteral(
        R"(^([a-z-]+)(?:@([A-Za-z0-9_]+))?(?:\*(\d+|inf))?(?:\+(\d+))?(?:=(-?\d+))?$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) {
        *error = QStringLiteral("fault \"%1\": expected KIND[@COMMAND][*TIMES][+SKIP][=VALUE]")
                     .arg(text);
        return false;
    }
    const KindInfo *info = nullptr;
    for (const KindInfo &k : kinds) {
        if (m.captured(1) == QLatin1String(k.name))
            info = &k;
    }
    if (!info) {
        *error = QStringLiteral("fault \"%1\": unknown kind \"%2\"").arg(text, m.captured(1));
        return false;
    }
    DeviceFault f = make(info->kind, info->defaultCommand, 1, info->defaultValue);
    if (m.hasCaptured(2) && !m.captured(2).isEmpty()) {
        f.command = DeviceProtocol::codeFromName(m.captured(2));
        // A negative code has to be refused here, because stored in the fault it would mean every
        // command.
        if (f.command < 0) {
            *error =
                QStringLiteral("fault \"%1\": unknown command \"%2\"").arg(text, m.captured(2));
            return false;
        }
    }
    // "*inf" becomes -1, which the simulator's countdown leaves untouched, so the fault does not
    // wear out.
    if (!m.captured(3).isEmpty())
        f.times = m.captured(3) == QLatin1String("inf") ? -1 : m.captured(3).toInt();
    if (!m.captured(4).isEmpty())
        f.skip = m.captured(4).toInt();
    if (!m.captured(5).isEmpty())
        f.value = m.captured(5).toInt();
    else if (info->needsValue) {
        *error = QStringLiteral("fault \"%1\": %2 needs =VALUE").arg(text, m.captured(1));
        return false;
    }
    *fault = f;
    return true;
}

// Written by hand beside the kinds table, so a new kind or a changed default has to be entered in
// both.
QString DeviceFault::syntaxHelp()
{
    return QStringLiteral(
        "Faults (--fault may be given several times):\n"
        "  KIND[@COMMAND][*TIMES][+SKIP][=VALUE]\n"
        "  COMMAND  Identify, GetAllParams, StartStopGen, GenOutState, SetGenAmp, SetGenFreq,\n"
        "           MGetPeriod, MGetLPointInArea, AutoSignalCorrect or a code (0x62);\n"
        "           default: every command (or the one named below)\n"
        "  TIMES    how many matching requests it acts on (default 1; inf = all)\n"
        "  SKIP     matching requests that pass untouched first (default 0)\n"
        "  KIND:\n"
        "    wrong-echo          echo byte differs from the request checksum\n"
        "    wrong-length[=D]    answer D bytes longer (D > 0) or shorter (default -1)\n"
        "    wrong-identity      Identify answers 14 00 02\n"
        "    amp-off-by-one      SetGenAmp reports one hundredth of a volt less\n"
        "    silence             no answer\n"
        "    stop-after=M        MGetLPointInArea sends M points, then nothing\n"
        "    garbage[=N]         N random bytes instead of the answer (default 16)\n"
        "    hang-up[=MS]        the line goes dead (master closed); back after MS ms on a\n"
        "                        new pty (the --link follows), or never without =MS\n"
        "    state-byte[=V]      StartStopGen/GenOutState report state byte V (default 5)\n"
        "    inner-checksum      SetGenAmp/SetGenFreq answers with a wrong inner checksum\n"
        "    fewer-points[=K]    MGetLPointInArea answers K points fewer (default 1), well formed\n"
        "    noise[=N]           N random bytes in the middle of the answer (default 7)\n"
        "  Examples: wrong-echo@GenOutState*6  silence@Identify*inf  stop-after=100\n"
        "            amp-off-by-one*4  hang-up@MGetLPointInArea=2000\n");
}
