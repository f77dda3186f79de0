/*
 * Simulates the measuring instrument on a pseudo-terminal, so that a client can open it as it
 * would a serial port. A worker thread collects incoming bytes, cuts them into checked request
 * frames, and turns each frame into a list of chunks with delays. Scripted faults alter that list
 * before it is written out at the chosen pace. Sweep points are computed only when their chunk is
 * about to be sent, from either a transformer model or a plain winding model. Setters and counter
 * getters may be called from other threads while it runs and share one mutex with the worker. The
 * descriptor of the line and the input buffer are left to the worker between start() and stop().
 */
#include "devicesimulator.h"

#include "deviceprotocol.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A request whose bytes stop coming for this long is incomplete for good and is dropped, so a
// torn frame cannot swallow the next request.
const auto interByteTimeout = std::chrono::milliseconds(50);
// The firmware refuses to stream more than this many points in one answer.
const quint32 maxPoints = 1000000;
// Time the automatic signal correction takes at speed factor 1.
const double correctionSeconds = 0.5;

// Copies the value out with memcpy because payload fields lie at unaligned offsets, such as a
// double at byte 30. The bytes are taken in the host's byte order.
template <typename T> T readValue(const QByteArray &bytes, int offset)
{
    // A payload too short for the field yields zero instead of a read past its end.
    T value{};
    if (offset + int(sizeof(T)) <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

// The type of the argument decides how many bytes go on the wire: 1.0f adds four, 1.0 adds eight.
// Changing a literal or dropping a cast at a call therefore shifts the rest of the answer.
template <typename T> void appendValue(QByteArray *bytes, T value)
{
    bytes->append(reinterpret_cast<const char *>(&value), sizeof(T));
}

// The result points into the given list, so it is valid only while that list lives unchanged. When
// several faults of one kind are active, the first in the list wins.
const DeviceFault *findFault(const QList<DeviceFault> &faults, DeviceFault::Kind kind)
{
    for (const DeviceFault &f : faults) {
        if (f.kind == kind)
            return &f;
    }
    return nullptr;
}

// The result is negative when `to` lies before `from`; sleepFor() relies on this to see that its
// deadline has passed.
double secondsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

DeviceSimulator::Options DeviceSimulator::fastOptions()
{
    Options o;
    // A zero line rate makes send() write without pacing, and a zero speed factor multiplies every
    // measuring delay down to nothing.
    o.lineRate = 0.0;
    o.speedFactor = 0.0;
    return o;
}

DeviceSimulator::DeviceSimulator() : DeviceSimulator(Options()) {}

// A vector group that cannot be built leaves `unit` empty here without a report; start() then
// refuses to run and gives the reason.
DeviceSimulator::DeviceSimulator(const Options &opts)
    : options(opts), model(opts.model), unit(TransformerUnit::build(opts.unit, nullptr))
{}

DeviceSimulator::~DeviceSimulator()
{
    // The worker has to be joined before the members go, since destroying a joinable std::thread
    // terminates the program.
    stop();
}

// All checks come before any resource is taken, and each later step runs only while `reason` is
// still empty. On failure nothing stays open and no thread is started, so the call can be
// repeated.
bool DeviceSimulator::start(QString *error)
{
    QString reason;
    if (running) {
        reason = QStringLiteral("the simulator is already running");
    } else if (!unit) {
        // The constructor dropped the message, so the build is repeated only to obtain it.
        TransformerUnit::build(options.unit, &reason);
    } else if (!options.linkPath.isEmpty()) {
        // lstat looks at the link itself, so an old link, even a dangling one, may be replaced,
        // while a regular file or a directory under that name is refused.
        struct stat st;
        const QByteArray link = QFile::encodeName(options.linkPath);
        if (::lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode))
            reason = QStringLiteral("%1 exists and is not a symbolic link").arg(options.linkPath);
    }
    // The pipe lets stop() interrupt any wait of the worker. If it cannot be made, openPty() is
    // not tried, so there is nothing to undo.
    if (reason.isEmpty() && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        reason = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (reason.isEmpty() && !openPty(&reason)) {
        ::close(wakePipe[0]);
        ::close(wakePipe[1]);
        // Back to -1, so the closed descriptor numbers, which the system may hand out again, are
        // not used by mistake.
        wakePipe[0] = wakePipe[1] = -1;
    }
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    // The link is published only after the pty exists, and the flags are set before the thread
    // starts, because serve() leaves at once if it finds `stopping` set.
    updateLink();
    stopping = false;
    running = true;
    worker = std::thread(&DeviceSimulator::serve, this);
    return true;
}

// Calling it again, or before start(), does nothing. It joins the worker, so it must not be called
// from the worker itself.
void DeviceSimulator::stop()
{
    if (!running)
        return;
    stopping = true;
    // This byte is never read back. The pipe therefore stays readable, and each further wait of
    // the worker ends at once until it notices `stopping`.
    const char byte = 1;
    while (::write(wakePipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
    // The descriptors may be closed only after the join, because until then the worker may be
    // polling or writing to them.
    worker.join();
    closePty();
    removeLink();
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    running = false;
}

bool DeviceSimulator::isRunning() const
{
    return running;
}

// The path can change during a run: after a hang-up the line comes back on a newly opened pty. The
// link path stays the same, which is why portName() prefers it.
QString DeviceSimulator::slavePath() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return currentSlave;
}

QString DeviceSimulator::linkPath() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return options.linkPath;
}

QString DeviceSimulator::portName() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return options.linkPath.isEmpty() ? currentSlave : options.linkPath;
}

// Takes effect from the next request on, since faultsFor() reads the list once for each request.
// Faults already in the list keep their remaining counts.
void DeviceSimulator::addFault(const DeviceFault &fault)
{
    std::lock_guard<std::mutex> lock(mutex);
    options.faults.append(fault);
}

void DeviceSimulator::clearFaults()
{
    std::lock_guard<std::mutex> lock(mutex);
    options.faults.clear();
}

void DeviceSimulator::setPacing(double lineRate, double speedFactor)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Negative values become 0, which means no pacing and no delay. An answer already being sent
    // keeps the line rate it began with.
    options.lineRate = std::max(0.0, lineRate);
    options.speedFactor = std::max(0.0, speedFactor);
}

// The winding kind, the unit fault and the model object describe the same state, so this method
// and setFault() each update all three. A sweep in progress is not affected, as it works on its
// own copy.
void DeviceSimulator::setModel(WindingModel::Kind kind)
{
    std::lock_guard<std::mutex> lock(mutex);
    options.model = kind;
    options.fault = UnitFault::fromWindingKind(kind);
    model = WindingModel(kind);
}

void DeviceSimulator::setFault(const UnitFault &fault)
{
    std::lock_guard<std::mutex> lock(mutex);
    options.fault = fault;
    options.model = fault.windingKind();
    model = WindingModel(options.model);
}

bool DeviceSimulator::setUnit(const QString &vectorGroup, QString *error)
{
    // Built before the lock is taken and stored only on success, so a bad vector group leaves the
    // former unit in use and does not hold up the worker.
    std::optional<TransformerUnit> built = TransformerUnit::build(vectorGroup, error);
    if (!built)
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    options.unit = vectorGroup;
    unit = built;
    return true;
}

void DeviceSimulator::setConnection(const std::optional<UnitConnection> &c)
{
    std::lock_guard<std::mutex> lock(mutex);
    connection = c;
}

// Reports the connection the latest sweep was answered with, not the one last set. It is empty
// before the first sweep and after a sweep answered by the plain winding model.
std::optional<UnitConnection> DeviceSimulator::lastConnection() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return answeredConnection;
}

// Lets a file override the model and the unit at the time of a request. The callers pass copies,
// so the stored options stay as they were and the override ends when the file is gone. A missing
// or unreadable file changes nothing.
void DeviceSimulator::readModelFile(Options *current, std::optional<TransformerUnit> *unit)
{
    if (current->modelFile.isEmpty())
        return;
    QFile file(current->modelFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.read(4096));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without '=' is taken as a model name: `equals` is -1, so mid(0) below returns the
        // whole line.
        const QString key = equals < 0 ? QStringLiteral("model") : line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (value.isEmpty())
            continue;
        if (key == QLatin1String("model")) {
            // A value that does not parse is passed over and the earlier setting stays. Of several
            // valid lines with the same key the last one wins.
            if (const std::optional<UnitFault> fault = UnitFault::parse(value)) {
                current->fault = *fault;
                current->model = fault->windingKind();
            }
        } else if (key == QLatin1String("unit") && value != current->unit) {
            if (std::optional<TransformerUnit> built = TransformerUnit::build(value, nullptr)) {
                current->unit = value;
                *unit = built;
            }
        }
    }
}

// Returns nothing when the leads or the unit are not known, and the callers then fall back to the
// plain winding model.
std::optional<TransformerModel>
DeviceSimulator::transformerFor(const Options &current,
                                const std::optional<UnitConnection> &connection,
                                const std::optional<TransformerUnit> &unit)
{
    // A configured connection file replaces the connection given by setConnection() altogether;
    // that one is not used even when the file yields nothing.
    std::optional<UnitConnection> leads;
    if (!current.connectionFile.isEmpty())
        leads = UnitConnection::readFile(current.connectionFile, nullptr);
    else
        leads = connection;
    if (!leads || !unit)
        return std::nullopt;
    // The fault is applied to a copy, so the stored unit stays healthy and faults do not pile up
    // from one request to the next.
    TransformerUnit faulty = *unit;
    current.fault.applyTo(&faulty);
    return TransformerModel(faulty, *leads);
}

DeviceSimulator::State DeviceSimulator::state() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return deviceState;
}

// Counts complete frames with a correct checksum, including those a fault leaves unanswered.
int DeviceSimulator::requestCount(uint8_t code) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = requests.find(code);
    return it == requests.end() ? 0 : it->second;
}

// Counts by the first payload byte as well, which tells apart, for example, StartStopGen with 1
// from StartStopGen with 0. Requests without a payload are not counted here.
int DeviceSimulator::requestCount(uint8_t code, uint8_t firstPayloadByte) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = requestsByFirstByte.find({code, firstPayloadByte});
    return it == requestsByFirstByte.end() ? 0 : it->second;
}

int DeviceSimulator::rejectedCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return rejected;
}

// Counts only closes by a client that had sent something; one that opened the port and closed it
// silently leaves no trace.
int DeviceSimulator::closesSeen() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return closes;
}

// `error` must not be null, as it is written without a check. `masterFd` is set only on full
// success.
bool DeviceSimulator::openPty(QString *error)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        *error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Raw mode keeps the terminal layer from echoing or translating the binary protocol. The
    // master is non-blocking because serve() reads until nothing is left and writeAll() does its
    // own waiting.
    termios tio;
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof(name)) != 0) {
        *error = QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(master);
        ::close(slave);
        return false;
    }
    // The slave is left to the client: with no one holding it the master reports a hang-up, which
    // is how the device notices that the port was closed.
    ::close(slave);
    masterFd = master;
    std::lock_guard<std::mutex> lock(mutex);
    currentSlave = QString::fromLocal8Bit(name);
    return true;
}

void DeviceSimulator::closePty()
{
    if (masterFd >= 0)
        ::close(masterFd);
    // A negative descriptor tells serve() and processInput() that the line is dead. Half a request
    // must not survive into the next pty, so the input goes too.
    masterFd = -1;
    input.clear();
    clientSeen = false;
}

void DeviceSimulator::dropUnread()
{
    // What a closed port did not read is lost, as on a real line; a client opening it later
    // must not find the tail of an old answer.
    ::tcflush(masterFd, TCOFLUSH);
    input.clear();
    // The hang-up is reported on every poll while the port is closed. Clearing the flag makes one
    // close count once.
    if (clientSeen) {
        clientSeen = false;
        std::lock_guard<std::mutex> lock(mutex);
        ++closes;
    }
}

void DeviceSimulator::updateLink()
{
    QString link;
    QString slave;
    {
        // Both names are copied under the lock, and the file system calls are made without it.
        std::lock_guard<std::mutex> lock(mutex);
        link = options.linkPath;
        slave = currentSlave;
    }
    if (link.isEmpty())
        return;
    // Replace the link in one step so a client never finds it missing.
    const QByteArray target = QFile::encodeName(slave);
    const QByteArray path = QFile::encodeName(link);
    // The temporary link lies beside the final one because rename replaces a name atomically only
    // within a file system. The process number keeps simulators apart, and a leftover of the same
    // name is removed first, as symlink would fail on it.
    const QByteArray temporary = path + ".new" + QByteArray::number(qint64(::getpid()));
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) == 0)
        ::rename(temporary.constData(), path.constData());
}

void DeviceSimulator::removeLink()
{
    QString link;
    QString slave;
    {
        std::lock_guard<std::mutex> lock(mutex);
        link = options.linkPath;
        slave = currentSlave;
    }
    if (link.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(link);
    char target[256] = {};
    // readlink adds no terminator, so the length it returns marks the end of the target.
    const ssize_t n = ::readlink(path.constData(), target, sizeof(target) - 1);
    // Only our own link goes: another simulator may have taken the name over since.
    if (n > 0 && QFile::decodeName(QByteArray(target, int(n))) == slave)
        ::unlink(path.constData());
}

// Returns true once the time has passed and false when stop() cut it short. Early wake-ups are
// harmless, because the time left is worked out anew on each turn.
bool DeviceSimulator::sleepFor(double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    while (!stopping) {
        const double left = secondsSince(Clock::now(), deadline);
        if (left <= 0.0)
            return true;
        // To the microsecond: a point at the line rate lasts 0.84 ms, and a sleep rounded up to
        // whole milliseconds would slow a paced sweep by a fifth.
        const double wait = std::min(left, 0.2);
        // Splits the wait into whole seconds and nanoseconds: 0.00084 s becomes 0 s and about
        // 840000 ns.
        timespec timeout{};
        timeout.tv_sec = time_t(wait);
        timeout.tv_nsec = long((wait - double(timeout.tv_sec)) * 1e9);
        pollfd fd = {wakePipe[0], POLLIN, 0};
        ::ppoll(&fd, 1, &timeout, nullptr);
    }
    return false;
}

void DeviceSimulator::serve()
{
    while (!stopping) {
        if (masterFd < 0) {
            const auto now = Clock::now();
            // After a hang-up without return there is no time to wait for, so the thread only
            // idles until stop().
            if (!reopenPending) {
                sleepFor(0.2);
                continue;
            }
            if (now < reopenAt) {
                sleepFor(std::min(0.2, secondsSince(now, reopenAt)));
                continue;
            }
            QString error;
            if (openPty(&error)) {
                reopenPending = false;
                updateLink();
            } else {
                // A failed attempt is repeated half a second later, so a passing shortage of ptys
                // does not end the simulation.
                reopenAt = now + std::chrono::milliseconds(500);
            }
            continue;
        }
        pollfd fds[2] = {{masterFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        // With a partial request waiting, the poll is short enough for the 50 ms limit between
        // bytes to be noticed soon after it expires.
        const int r = ::poll(fds, 2, input.isEmpty() ? 200 : 20);
        if (stopping)
            break;
        if (r < 0) {
            if (errno != EINTR)
                sleepFor(0.05);
            continue;
        }
        // Input is looked at before the hang-up, since both can be reported together when a client
        // writes and closes at once; its last request is still taken in.
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(masterFd, buffer, sizeof(buffer))) > 0)
                input.append(buffer, int(n));
            lastInput = Clock::now();
            clientSeen = true;
            processInput();
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            dropUnread();
            // With no client the poll returns immediately, and without this pause the loop would
            // use a whole processor core.
            sleepFor(0.02);
        } else if (!input.isEmpty() && Clock::now() - lastInput > interByteTimeout) {
            input.clear();
        }
    }
}

// Handles every complete frame in the buffer and keeps an incomplete one for the next read.
// `masterFd` is checked on each turn because handle() may close the line.
void DeviceSimulator::processInput()
{
    while (masterFd >= 0 && !stopping) {
        const int header = input.indexOf(char(DeviceProtocol::frameHeader));
        if (header < 0) {
            input.clear();
            return;
        }
        input.remove(0, header);
        if (input.size() < 2)
            return;
        const uint8_t code = uint8_t(input.at(1));
        const int length = DeviceProtocol::payloadLength(code);
        if (length < 0) {
            // Only the header byte is dropped, not the supposed frame: a 0xAA may be stray data,
            // and the true header may follow right after it. The search then resumes from the next
            // byte.
            input.remove(0, 1);
            continue;
        }
        // A frame has three bytes besides the payload: header, code and checksum. With an 8-byte
        // payload it is 11 bytes long, and the checksum at index 10 covers the 10 bytes before it.
        if (input.size() < length + 3)
            return;
        if (DeviceProtocol::checkSum(input.constData(), length + 2) !=
            uint8_t(input.at(length + 2))) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++rejected;
            }
            input.remove(0, 1);
            continue;
        }
        const QByteArray frame = input.left(length + 3);
        // Removed before the call, because handle() may clear the buffer when the line drops.
        input.remove(0, length + 3);
        handle(frame);
    }
}

// Counts the request and uses up one turn of each matching fault, so it must be called exactly
// once per request. With skip 1 and times 2, the first request passes, the second and third are
// hit, and the fourth passes. The result holds copies, which stay valid if the list is cleared
// meanwhile.
QList<DeviceFault> DeviceSimulator::faultsFor(uint8_t code, const QByteArray &payload)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++requests[code];
    if (!payload.isEmpty())
        ++requestsByFirstByte[{code, uint8_t(payload.at(0))}];
    QList<DeviceFault> active;
    for (DeviceFault &f : options.faults) {
        if (!f.watches(code) || f.times == 0)
            continue;
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        // A negative count is never lowered and so lasts for good; a count that reaches 0 stays in
        // the list but no longer acts.
        if (f.times > 0)
            --f.times;
        active.append(f);
    }
    return active;
}

void DeviceSimulator::handle(const QByteArray &frame)
{
    const uint8_t code = uint8_t(frame.at(1));
    const QByteArray payload = frame.mid(2, frame.size() - 3);
    // The checksum byte of the request doubles as the echo by which the client matches an answer
    // to it.
    const uint8_t echo = uint8_t(frame.back());
    const QList<DeviceFault> faults = faultsFor(code, payload);

    if (findFault(faults, DeviceFault::Kind::Silence))
        return;
    if (const DeviceFault *f = findFault(faults, DeviceFault::Kind::HangUp)) {
        // The link goes with the line: the pty number is free for others to take meanwhile.
        removeLink();
        closePty();
        // A negative value leaves no reopening pending, so the line stays dead. Otherwise serve()
        // opens a new pty once the time is reached.
        reopenPending = f->value >= 0;
        reopenAt = Clock::now() + std::chrono::milliseconds(std::max(0, f->value));
        return;
    }

    QList<Chunk> chunks;
    if (code == DeviceProtocol::MGetLPointInArea) {
        // The last chunk is still the echo at this point. The wrong echo has to be put in before
        // corruptStream(), which may cut that chunk off.
        pointsAnswer(payload, echo, &chunks);
        if (findFault(faults, DeviceFault::Kind::WrongEcho))
            chunks.back().bytes[0] = char(echo ^ 0xFF);
    } else {
        int echoIndex = -1;
        double delay = 0.0;
        QByteArray answer = answerFor(code, payload, echo, &echoIndex, &delay);
        corruptAnswer(faults, code, echoIndex, &answer);
        chunks.append({answer, delay});
    }
    corruptStream(faults, code, &chunks);
    send(chunks);
}

void DeviceSimulator::corruptAnswer(const QList<DeviceFault> &faults, uint8_t code, int echoIndex,
                                    QByteArray *answer) const
{
    QByteArray &a = *answer;
    if (code == DeviceProtocol::Identify && findFault(faults, DeviceFault::Kind::WrongIdentity))
        a[2] = char(0x02);
    if (code == DeviceProtocol::SetGenAmp && findFault(faults, DeviceFault::Kind::AmpOffByOne)) {
        // Lowers the amplitude by one step, 1000 to 999, and renews the inner checksum, so only a
        // comparison with the value that was set reveals the fault.
        const uint16_t reported = uint16_t(readValue<uint16_t>(a, 1) - 1);
        std::memcpy(a.data() + 1, &reported, sizeof(reported));
        a[3] = char(DeviceProtocol::checkSum(a.mid(1, 2)));
    }
    if (const DeviceFault *f = findFault(faults, DeviceFault::Kind::StateByte)) {
        if (code == DeviceProtocol::StartStopGen || code == DeviceProtocol::GenOutState)
            a[0] = char(f->value);
    }
    if (findFault(faults, DeviceFault::Kind::InnerChecksum)) {
        if (code == DeviceProtocol::SetGenAmp || code == DeviceProtocol::SetGenFreq)
            a.back() = char(~uint8_t(a.back()));
    }
    // Inverting all bits can never give the original byte. An index of -1 marks an answer without
    // an echo, such as that of Identify.
    if (findFault(faults, DeviceFault::Kind::WrongEcho) && echoIndex >= 0)
        a[echoIndex] = char(a.at(echoIndex) ^ 0xFF);
}

void DeviceSimulator::corruptStream(const QList<DeviceFault> &faults, uint8_t code,
                                    QList<Chunk> *chunks) const
{
    if (const DeviceFault *f = findFault(faults, DeviceFault::Kind::StopAfter)) {
        // With 100 points there are 101 chunks, the last being the echo. A value of 40 keeps 40
        // points and no echo; 100 or more leaves the answer whole.
        if (code == DeviceProtocol::MGetLPointInArea && f->value < chunks->size() - 1)
            *chunks = chunks->mid(0, std::max(0, f->value));
    }
    if (const DeviceFault *f = findFault(faults, DeviceFault::Kind::FewerPoints)) {
        // Points are dropped before the echo byte, so the answer stays well formed. A stream
        // already stopped short has no echo left, and loses its last points.
        if (code == DeviceProtocol::MGetLPointInArea) {
            // Points not yet measured have a frequency of zero or more, the echo a negative one.
            // This test must precede the WrongLength step, which measures points and thereby makes
            // their frequency negative.
            const bool echoed = !chunks->isEmpty() && chunks->back().pointFrequency < 0.0;
            const int points = int(chunks->size()) - (echoed ? 1 : 0);
            const int dropped = std::min(std::max(0, f->value), points);
            chunks->remove(points - dropped, dropped);
        }
    }
    if (const DeviceFault *f = findFault(faults, DeviceFault::Kind::WrongLength)) {
        if (f->value > 0) {
            chunks->append({randomBytes(f->value), 0.0});
        } else {
            int cut = -f->value;
            while (cut > 0 && !chunks->isEmpty()) {
                // An unmeasured point has no bytes yet, so it is filled in before it is cut. With
                // a value of -5 the one-byte echo goes first, then the last 16-byte point loses 4
                // bytes.
                measure(&chunks->back());
                QByteArray &last = chunks->back().bytes;
                const int n = std::min<int>(cut, last.size());
                last.chop(n);
                cut -= n;
                if (last.isEmpty())
                    chunks->removeLast();
            }
        }
    }
    if (const DeviceFault *f = findFault(faults, DeviceFault::Kind::Noise)) {
        // Between two point records of a sweep, or in the middle of a short answer.
        const QByteArray noise = randomBytes(std::max(0, f->value));
        if (chunks->size() > 1) {
            chunks->insert(chunks->size() / 2, Chunk{noise, 0.0});
        } else if (!chunks->isEmpty()) {
            QByteArray &bytes = chunks->front().bytes;
            bytes.insert(bytes.size() / 2, noise);
        }
    }
    if (const DeviceFault *f = findFault(faults, DeviceFault::Kind::Garbage)) {
        // Replaces whatever the earlier steps produced but keeps the delay of the first chunk, so
        // the garbage arrives when the answer would have begun.
        const double delay = chunks->isEmpty() ? 0.0 : chunks->front().delaySeconds;
        *chunks = {Chunk{randomBytes(std::max(0, f->value)), delay}};
    }
}

QByteArray DeviceSimulator::answerFor(uint8_t code, const QByteArray &payload, uint8_t echo,
                                      int *echoIndex, double *delaySeconds)
{
    // The lock is held for the whole method, so the helpers it calls, periodAnswer() among them,
    // read the shared settings directly and must not lock again.
    std::lock_guard<std::mutex> lock(mutex);
    QByteArray a;
    switch (code) {
    case DeviceProtocol::Identify:
        return QByteArray("\x14\x00\x01", 3);
    case DeviceProtocol::GetAllParams:
        a = allParamsAnswer();
        break;
    case DeviceProtocol::StartStopGen:
        // Values other than 0 and 1 leave the generator as it is, and the answer reports the
        // unchanged state.
        if (payload.at(0) == 1 || payload.at(0) == 0)
            deviceState.generatorStarted = payload.at(0) == 1;
        a.append(char(deviceState.generatorStarted ? 1 : 0));
        break;
    case DeviceProtocol::GenOutState:
        deviceState.outputOn = payload.at(0) != 0;
        a.append(char(deviceState.outputOn ? 1 : 0));
        break;
    case DeviceProtocol::SetGenAmp: {
        deviceState.amplitude = readValue<uint16_t>(payload, 0);
        *echoIndex = 0;
        // The two setters answer with the echo first, then the value as received, then a checksum
        // over the value alone. They return here to avoid the echo that the other commands get at
        // the end.
        a.append(char(echo));
        a.append(payload.left(2));
        a.append(char(DeviceProtocol::checkSum(payload.left(2))));
        return a;
    }
    case DeviceProtocol::SetGenFreq: {
        deviceState.frequency = readValue<double>(payload, 0);
        *echoIndex = 0;
        a.append(char(echo));
        a.append(payload.left(8));
        a.append(char(DeviceProtocol::checkSum(payload.left(8))));
        return a;
    }
    case DeviceProtocol::MGetPeriod:
        deviceState.frequency = readValue<double>(payload, 0);
        *delaySeconds = std::max(0.0, readValue<double>(payload, 8)) * options.speedFactor;
        a = periodAnswer(payload);
        break;
    case DeviceProtocol::AutoSignalCorrect:
        *delaySeconds = correctionSeconds * options.speedFactor;
        break;
    default:
        return a;
    }
    *echoIndex = a.size();
    a.append(char(echo));
    return a;
}

void DeviceSimulator::pointsAnswer(const QByteArray &payload, uint8_t echo, QList<Chunk> *chunks)
{
    const double start = readValue<double>(payload, 0);
    const double stop = readValue<double>(payload, 8);
    const double perPoint = std::max(0.0, readValue<double>(payload, 16));
    // The limit also bounds the list of chunks, whatever count the request carries. A count of 0
    // gives an answer of the echo alone.
    const quint32 count = std::min(readValue<quint32>(payload, 26), maxPoints);
    const double volts = readValue<double>(payload, 30);

    double speed = 0.0;
    Options current;
    std::optional<UnitConnection> given;
    std::optional<TransformerUnit> built;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The sweep works on copies taken here, so settings changed by another thread do not bend
        // a curve halfway through.
        sweepModel = model;
        speed = options.speedFactor;
        // The amplitude is kept in hundredths of a volt, as SetGenAmp does: 2.5 V becomes 250.
        deviceState.amplitude = uint16_t(std::lround(volts * 100.0));
        deviceState.frequency = stop;
        current = options;
        given = connection;
        built = unit;
    }
    readModelFile(&current, &built);
    if (current.model != options.model)
        sweepModel = WindingModel(current.model);
    // The connection is learnt once per sweep, as the program announces it once per run.
    sweepUnit = transformerFor(current, given, built);
    {
        std::lock_guard<std::mutex> lock(mutex);
        answeredConnection.reset();
        if (sweepUnit)
            answeredConnection = sweepUnit->connection();
    }
    // The sweep is log-spaced; a non-positive bound would have no logarithm, so it is lifted.
    const double lo = std::max(start, 1e-3);
    const double hi = std::max(stop, 1e-3);
    for (quint32 i = 0; i < count; ++i) {
        // Each step multiplies the frequency by the same factor: 3 points from 10 to 1000 Hz fall
        // on 10, 100 and 1000. A single point is handled apart, since count - 1 would divide zero
        // by zero.
        const double f = count == 1 ? lo : lo * std::pow(hi / lo, double(i) / double(count - 1));
        chunks->append({QByteArray(), perPoint * speed, f});
    }
    chunks->append({QByteArray(1, char(echo)), 0.0});
}

// Turns a planned point into its 16-byte record: the frequency as a double, then amplitude and
// phase as floats. A chunk with a negative frequency already has its bytes and is left alone.
void DeviceSimulator::measure(Chunk *chunk) const
{
    if (chunk->pointFrequency < 0.0)
        return;
    WindingModel::Point point{};
    if (sweepUnit) {
        const std::complex<double> h = sweepUnit->transfer(chunk->pointFrequency);
        // Converts the complex ratio to decibels and degrees; a magnitude of 0.1 gives -20 dB.
        point = {20.0 * std::log10(std::abs(h)), std::arg(h) * 180.0 / 3.14159265358979323846};
    } else {
        point = sweepModel.response(chunk->pointFrequency);
    }
    appendValue(&chunk->bytes, chunk->pointFrequency);
    appendValue(&chunk->bytes, float(point.amplitudeDb));
    appendValue(&chunk->bytes, float(point.phaseDeg));
    // Marks the chunk as measured, so that send() does not add a second record to one that
    // corruptStream() has already filled in.
    chunk->pointFrequency = -1.0;
}

// Runs under the lock taken by answerFor(). The result is 512 pairs of 16-bit samples, 2048 bytes,
// followed by two 32-bit numbers.
QByteArray DeviceSimulator::periodAnswer(const QByteArray &payload)
{
    // Two ADC channels over four periods: the generator as sent and the winding's answer to it,
    // lifted to mid-scale of the 12-bit converter.
    const double frequency = readValue<double>(payload, 0);
    Options current = options;
    std::optional<TransformerUnit> built = unit;
    readModelFile(&current, &built);
    const std::optional<TransformerModel> transformer = transformerFor(current, connection, built);
    const std::complex<double> h =
        transformer ? transformer->transfer(frequency)
                    : WindingModel(current.model).transfer(std::max(frequency, 1e-3));
    // The ratio is raised a hundredfold and capped at 1, so a weak answer stays visible and a
    // strong one stays in range: 0.002 gives a swing of 360, and the largest swing, 1800, keeps
    // samples between 248 and 3848.
    const double gain = std::min(1.0, std::abs(h) * 100.0);
    const double pi = 3.14159265358979323846;
    QByteArray a;
    for (int i = 0; i < 512; ++i) {
        const double x = 2.0 * pi * 4.0 * i / 512.0;
        appendValue(&a, uint16_t(std::lround(2048.0 + 1800.0 * std::sin(x))));
        appendValue(&a, uint16_t(std::lround(2048.0 + 1800.0 * gain * std::sin(x + std::arg(h)))));
    }
    // A frequency of 50 gives 2000000. The cap below matters for very low frequencies, where the
    // number would not fit 32 bits, and zero is answered with 0 instead of a division.
    const double period = frequency > 0.0 ? 1e8 / frequency : 0.0;
    appendValue(&a, quint32(std::min(period, 4.0e9)));
    appendValue(&a, quint32(512));
    return a;
}

// Builds a fixed block of 129 bytes, to which answerFor() adds the echo. The fields have no
// separators, so their order and types are the layout; the float and double literals must keep
// their types.
QByteArray DeviceSimulator::allParamsAnswer()
{
    QByteArray a;
    appendValue(&a, 1.0f);
    a.append(char(0));
    a.append(char(0));
    a.append(char(0));
    appendValue(&a, 210000.0);
    for (int b = 1; b <= 5; ++b)
        a.append(char(b));
    for (int r = 0; r < 2; ++r) {
        appendValue(&a, float(r + 1) * 2.5f);
        a.append(QByteArray(6, char(r)));
    }
    appendValue(&a, 50.0);
    appendValue(&a, 2000000.0);
    appendValue(&a, 20.0);
    const double coefficientsA[4] = {1.0, 0.0012, -0.0003, 0.00001};
    const double coefficientsB[4] = {0.0, 0.25, -0.01, 0.0005};
    for (double c : coefficientsA)
        appendValue(&a, c);
    for (double c : coefficientsB)
        appendValue(&a, c);
    a.append(char(0));
    return a;
}

// `count` must not be negative; the callers clamp it or pass it only when positive.
QByteArray DeviceSimulator::randomBytes(int count) const
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(garbageSource() & 0xFF);
    return bytes;
}

// Sends the chunks in order and stops at the first one that cannot be delivered. Without pacing,
// bytes collect in `pending` until 4096 are reached, which is 256 points, or until a delay comes
// up.
DeviceSimulator::Wait DeviceSimulator::send(QList<Chunk> &chunks)
{
    double lineRate = 0.0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        lineRate = options.lineRate;
    }
    // Unpaced, what is due at the same moment goes out in writes of up to a pty buffer, so a
    // short answer reaches the client whole and a long one starts before it is all measured.
    const int unpacedWrite = 4096;
    QByteArray pending;
    auto next = Clock::now();
    for (Chunk &chunk : chunks) {
        if (chunk.delaySeconds > 0.0) {
            // Bytes already due must leave before the wait, or the client would see them late by
            // the length of the delay.
            if (!pending.isEmpty()) {
                const Wait w = writeAll(pending.constData(), int(pending.size()));
                pending.clear();
                if (w != Wait::Done)
                    return w;
            }
            if (!sleepFor(chunk.delaySeconds))
                return Wait::Stopped;
            // The line was idle while the point was measured.
            next = Clock::now();
        }
        // Measured only now, after the delay, so a long sweep does its calculations while it is
        // being sent.
        measure(&chunk);
        if (lineRate > 0.0) {
            const Wait w = writePaced(chunk.bytes, lineRate, &next);
            if (w != Wait::Done)
                return w;
            continue;
        }
        pending.append(chunk.bytes);
        if (pending.size() >= unpacedWrite) {
            const Wait w = writeAll(pending.constData(), int(pending.size()));
            pending.clear();
            if (w != Wait::Done)
                return w;
        }
    }
    return pending.isEmpty() ? Wait::Done : writeAll(pending.constData(), int(pending.size()));
}

DeviceSimulator::Wait DeviceSimulator::writePaced(const QByteArray &bytes, double lineRate,
                                                  Clock::time_point *next)
{
    if (lineRate <= 0.0)
        return writeAll(bytes.constData(), bytes.size());
    // Pieces of about 5 ms keep the rate even without a wake-up per byte.
    const int piece = std::max(1, int(lineRate * 0.005));
    // The schedule is kept from the first byte on, and a piece that is due late goes out at once:
    // the device has its bytes ready and its line never pauses, so a late wake-up of this thread
    // must not stretch the answer. More than 20 ms behind (the client stopped reading) the
    // schedule starts anew rather than bursting.
    const auto behindLimit = std::chrono::milliseconds(20);
    for (int offset = 0; offset < bytes.size(); offset += piece) {
        const auto now = Clock::now();
        if (*next < now - behindLimit)
            *next = now - behindLimit;
        else if (*next > now && !sleepFor(secondsSince(now, *next)))
            return Wait::Stopped;
        const int n = std::min(piece, int(bytes.size()) - offset);
        const Wait w = writeAll(bytes.constData() + offset, n);
        if (w != Wait::Done)
            return w;
        *next += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(n / lineRate));
    }
    return Wait::Done;
}

// Writes everything or says why not: Stopped when the simulator is closing, Dropped when the
// client is gone. A partial write only advances `done`, and the loop goes on from there.
DeviceSimulator::Wait DeviceSimulator::writeAll(const char *data, int size)
{
    int done = 0;
    while (done < size) {
        if (stopping)
            return Wait::Stopped;
        // The hang-up is checked before each write, because bytes written with no client on the
        // line would wait in the pty for the next one to open it.
        pollfd line = {masterFd, POLLOUT, 0};
        if (::poll(&line, 1, 0) > 0 && (line.revents & POLLHUP)) {
            dropUnread();
            return Wait::Dropped;
        }
        const ssize_t n = ::write(masterFd, data + done, size_t(size - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        // A full buffer or an interrupting signal is no failure and leads to the wait below; other
        // errors are treated as a lost client.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            dropUnread();
            return Wait::Dropped;
        }
        // The client is not reading; wait until the line drains (or we are told to stop).
        pollfd fds[2] = {{masterFd, POLLOUT, 0}, {wakePipe[0], POLLIN, 0}};
        ::poll(fds, 2, 200);
    }
    return Wait::Done;
}
