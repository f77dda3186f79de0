#include "logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringEncoder>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <vector>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
#include <x86intrin.h>
#define ORVIX_LOG_COUNTS_TICKS
#endif

namespace {

// A few megabytes of lines: a day's sweeps with the debug lines on, small enough to send.
std::atomic<qint64> logSizeLimit{4 * 1024 * 1024};

QString olderLogPath(const QString &path)
{
    if (path.endsWith(QLatin1String(".txt")))
        return path.chopped(4) + QStringLiteral(".1.txt");
    return path + QStringLiteral(".1");
}

struct LevelWord
{
    const char *text;
    qsizetype size;
};

LevelWord levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return {"Debug", 5};
    case QtInfoMsg:
        return {"Info", 4};
    case QtWarningMsg:
        return {"Warning", 7};
    case QtCriticalMsg:
        return {"Critical", 8};
    case QtFatalMsg:
        return {"Fatal", 5};
    }
    return {"Debug", 5};
}

#ifdef Q_OS_WIN
// An open file cannot be deleted on Windows, and nothing there leaves half a line to mend.
bool stillInPlace(int, const QString &)
{
    return true;
}
qint64 fileSizeOf(int fd)
{
    return _filelengthi64(fd);
}
char lastByte(int)
{
    return '\n';
}
int openForAppending(const QString &path)
{
    return _wopen(reinterpret_cast<const wchar_t *>(path.utf16()),
                  _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
int writeSome(int fd, const char *data, qsizetype size)
{
    return _write(fd, data, unsigned(size));
}
void closeFile(int fd)
{
    _close(fd);
}
#else
// The open file is still the one the path names: not deleted, and not moved aside by another
// instance of the program that kept the log to its size.
bool stillInPlace(int fd, const QString &path)
{
    struct stat open;
    struct stat named;
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 &&
           ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
qint64 fileSizeOf(int fd)
{
    struct stat status;
    return ::fstat(fd, &status) == 0 ? qint64(status.st_size) : 0;
}
// The file's last byte, or a line feed for an empty file.
char lastByte(int fd)
{
    struct stat status;
    char last = '\n';
    if (::fstat(fd, &status) == 0 && status.st_size > 0 &&
        ::pread(fd, &last, 1, status.st_size - 1) != 1)
        last = '\n';
    return last;
}
int openForAppending(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                  0666);
}
qsizetype writeSome(int fd, const char *data, qsizetype size)
{
    return ::write(fd, data, size_t(size));
}
void closeFile(int fd)
{
    ::close(fd);
}
#endif

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const qsizetype n = writeSome(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

char *putDigits(char *out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
    return out + digits;
}

// The time stamp of a line, "[dd.MM.yyyy hh:mm:ss.zzz]": the part up to the milliseconds is the
// same for every line of a second and is written out once for all of them.
struct Stamp
{
    static constexpr qsizetype secondSize = 21; // "[dd.MM.yyyy hh:mm:ss."
    char second[secondSize];
    int msec;

    Stamp(int day, int month, int year, int hour, int minute, int sec, int ms) : msec(ms)
    {
        char *p = second;
        *p++ = '[';
        p = putDigits(p, day, 2);
        *p++ = '.';
        p = putDigits(p, month, 2);
        *p++ = '.';
        p = putDigits(p, year, 4);
        *p++ = ' ';
        p = putDigits(p, hour, 2);
        *p++ = ':';
        p = putDigits(p, minute, 2);
        *p++ = ':';
        p = putDigits(p, sec, 2);
        *p++ = '.';
    }
};

// Lines on their way to the file: bytes written in place at the end, the room grown by doubling
// and kept from one batch of lines to the next, so that a line costs the copying of its bytes.
class LineBuffer
{
public:
    LineBuffer() = default;
    LineBuffer(const LineBuffer &) = delete;
    LineBuffer &operator=(const LineBuffer &) = delete;
    LineBuffer(LineBuffer &&other) noexcept { swap(other); }
    LineBuffer &operator=(LineBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~LineBuffer() { std::free(bytes); }

    const char *data() const { return bytes; }
    qsizetype size() const { return used; }
    qsizetype capacity() const { return room; }
    void clear() { used = 0; }

    // Room for n more bytes at the end, or null when there is no memory for them.
    char *space(qsizetype n)
    {
        if (room - used < n && !grow(n))
            return nullptr;
        return bytes + used;
    }
    // The bytes end here, a place within the room given by space().
    void setEnd(const char *end) { used = end - bytes; }
    void setSize(qsizetype size) { used = size; }

private:
    void swap(LineBuffer &other) noexcept
    {
        std::swap(bytes, other.bytes);
        std::swap(used, other.used);
        std::swap(room, other.room);
    }
    bool grow(qsizetype n)
    {
        const qsizetype wanted = std::max({2 * room, used + n, qsizetype(4096)});
        char *more = static_cast<char *>(std::realloc(bytes, size_t(wanted)));
        if (!more)
            return false;
        bytes = more;
        room = wanted;
        return true;
    }

    char *bytes = nullptr;
    qsizetype used = 0;
    qsizetype room = 0;
};

// Asks for the bytes at p to be brought into this core's cache, for writing, before the lines
// reach them. The writer thread read the buffer last, on another core; without this a line's
// stores would wait there, at the queue's unlock, whose atomic exchange lets no store pass.
inline void prepareForWriting(const char *p)
{
#if defined(Q_CC_GNU) || defined(Q_CC_CLANG)
    __builtin_prefetch(p, 1, 3);
#else
    Q_UNUSED(p);
#endif
}

// Copies the ASCII characters at the start of the text as bytes; returns how many there are.
qsizetype copyAscii(const char16_t *from, qsizetype size, char *to)
{
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        char16_t any = 0;
        for (int k = 0; k < 8; ++k)
            any |= from[i + k];
        if (any >= 0x80)
            break;
        for (int k = 0; k < 8; ++k)
            to[i + k] = char(from[i + k]);
    }
    for (; i < size && from[i] < 0x80; ++i)
        to[i] = char(from[i]);
    return i;
}

// Appends the line of one message in UTF-8, line feed included: the stamp in its fixed layout
// "[dd.MM.yyyy hh:mm:ss.zzz]", the level word and the message as it is (a "%1" inside it stays).
// Nearly every message is ASCII, copied by a plain loop; from the first other character on, the
// rest goes through the UTF-8 encoder, as the whole message did before. A line that finds no
// memory is left out whole.
void appendLine(LineBuffer &out, QtMsgType type, const Stamp &t, QStringView msg)
{
    const LevelWord level = levelWord(type);
    const qsizetype start = out.size();
    const qsizetype size = msg.size();
    char *p = out.space(Stamp::secondSize + 5 + level.size + 3 + size + 1);
    if (!p)
        return;
    // A few lines ahead (a prefetch past the room is harmless).
    prepareForWriting(p + 192);
    prepareForWriting(p + 256);
    p = std::copy_n(t.second, Stamp::secondSize, p);
    p = putDigits(p, t.msec, 3);
    *p++ = ']';
    *p++ = ' ';
    p = std::copy_n(level.text, level.size, p);
    p = std::copy_n(" - ", 3, p);
    const qsizetype ascii = copyAscii(msg.utf16(), size, p);
    p += ascii;
    if (ascii < size) {
        QStringEncoder utf8(QStringEncoder::Utf8);
        const QStringView rest = msg.sliced(ascii);
        out.setEnd(p);
        p = out.space(utf8.requiredSpace(rest.size()) + 1);
        if (!p) {
            out.setSize(start);
            return;
        }
        p = utf8.appendToBuffer(p, rest);
    }
    *p++ = '\n';
    out.setEnd(p);
}

// A time of the wall clock in whole seconds and milliseconds, as QDateTime reads it.
struct WallTime
{
    std::time_t seconds;
    int msec;
};

// The wall clock's time now, in nanoseconds since the epoch: the clock QDateTime reads.
qint64 wallNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

WallTime wallTimeOf(qint64 ns)
{
    return {std::time_t(ns / 1000000000), int(ns / 1000000 % 1000)};
}

#ifdef ORVIX_LOG_COUNTS_TICKS
// Whether the kernel keeps its wall clock by the processor's time-stamp counter: it does so only
// where the counter runs at a steady rate and alike on every core.
bool kernelCountsTicks()
{
    const int fd = ::open("/sys/devices/system/clocksource/clocksource0/current_clocksource",
                          O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[8] = {};
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return n == 4 && std::memcmp(text, "tsc\n", 4) == 0;
}
#endif

// The wall clock for the lines, read only where its millisecond may have changed since the last
// reading. Reading the clock costs as much as the rest of a line; the processor's time-stamp
// counter, where the kernel keeps the clock by it, tells for a fraction of that how much time has
// passed at most since just before the last reading, and while that is well short of the rest of
// the millisecond read then, the clock would give that millisecond again. Near the end of the
// millisecond, after a pause, before the counter's rate is known or where it cannot be relied on,
// the clock is read. Used under the log's queue lock.
class LineClock
{
public:
    // The time now; `same` tells whether it is the millisecond of the last call.
    WallTime now(bool &same)
    {
#ifdef ORVIX_LOG_COUNTS_TICKS
        if (safeTicks > 0 && __rdtsc() - lastTicks < safeTicks) {
            same = true;
            return last;
        }
#endif
        same = false;
        return read();
    }

private:
#ifdef ORVIX_LOG_COUNTS_TICKS
    WallTime read()
    {
        const quint64 before = __rdtsc();
        const qint64 ns = wallNanoseconds();
        const quint64 after = __rdtsc();
        last = wallTimeOf(ns);
        lastTicks = before;
        safeTicks = 0;
        if (!countsTicks || after - before > maxReadingTicks)
            return last;
        learnRate(ns, before + (after - before) / 2);
        // The nanoseconds left of the millisecond, less an eighth for the clock's rate against
        // the counter's (the clock may be slewed meanwhile) and two microseconds for the reading.
        const double left = double(1000000 - ns % 1000000) * 7.0 / 8.0 - 2000.0;
        if (ticksPerNs > 0.0 && left > 0.0)
            safeTicks = quint64(left * ticksPerNs);
        return last;
    }

    // The counter's rate against the clock, from two readings at least 2 ms apart and again
    // from each second to the next. A rate off the one before, as a step of the clock would make
    // it, is not trusted: the clock is read for every line until a new rate is known.
    void learnRate(qint64 ns, quint64 ticks)
    {
        const qint64 span = ns - baseNs;
        if (baseNs == 0 || span < 0 || span > 60 * oneSecond) {
            rebase(ns, ticks);
            return;
        }
        if (span < 2 * oneMillisecond || (ticksPerNs > 0.0 && span < oneSecond))
            return;
        const double rate = double(ticks - baseTicks) / double(span);
        const bool steady = ticksPerNs == 0.0 || std::abs(rate / ticksPerNs - 1.0) < 0.01;
        if (rate > 0.1 && rate < 20.0 && steady && ticks > baseTicks) {
            ticksPerNs = rate;
            baseNs = ns;
            baseTicks = ticks;
        } else {
            rebase(ns, ticks);
        }
    }

    void rebase(qint64 ns, quint64 ticks)
    {
        baseNs = ns;
        baseTicks = ticks;
        ticksPerNs = 0.0;
    }

    static constexpr qint64 oneMillisecond = 1000000;
    static constexpr qint64 oneSecond = 1000 * oneMillisecond;
    // A reading that took longer than this (the thread was interrupted) teaches nothing.
    static constexpr quint64 maxReadingTicks = 100000;

    const bool countsTicks = kernelCountsTicks();
    WallTime last{0, 0};
    quint64 lastTicks = 0;
    quint64 safeTicks = 0;
    qint64 baseNs = 0;
    quint64 baseTicks = 0;
    double ticksPerNs = 0.0;
#else
    WallTime read()
    {
        return wallTimeOf(wallNanoseconds());
    }
#endif
};

// The local time of the call. QDateTime::currentDateTime() asks the system for its time zone
// again on every call, a file status query that costs as much as writing the line; the local
// time of a second, and its text, are worked out once for all its lines. Called under the
// log's queue lock.
const Stamp &now()
{
    static std::time_t lastSecond = -1;
    static Stamp stamp(1, 1, 1970, 0, 0, 0, 0);
    static LineClock clock;
    bool same = false;
    const WallTime time = clock.now(same);
    if (same)
        return stamp;
    const std::time_t seconds = time.seconds;
    if (seconds != lastSecond) {
        lastSecond = seconds;
        std::tm local{};
#ifdef Q_OS_WIN
        localtime_s(&local, &seconds);
#else
        localtime_r(&seconds, &local);
#endif
        stamp = Stamp(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                      local.tm_min, local.tm_sec, 0);
    }
    stamp.msec = time.msec;
    return stamp;
}

// Whether a name is still the one kept. The application keeps its name in one text that it
// replaces when the name changes, and the kept copy holds that text alive and unchanged, so the
// same characters at the same place are the same name; a pointer comparison answers for every
// line but the first after a change.
bool stillNamed(const QString &name, QString &kept)
{
    if (name.constData() == kept.constData() && name.size() == kept.size())
        return true;
    if (name != kept)
        return false;
    kept = name;
    return true;
}

// Changes of the application's identity since the handler began to watch the application
// object: its name or its organisation's set anew, or the object destroyed. Counted by the
// object's own signals, sent by the setters before they return.
std::atomic<unsigned> identityChanges{0};
std::atomic<bool> watchedGone{false};

void watchIdentity(QCoreApplication *app)
{
    const auto changed = [] { identityChanges.fetch_add(1); };
    QObject::connect(app, &QCoreApplication::organizationNameChanged, changed);
    QObject::connect(app, &QCoreApplication::applicationNameChanged, changed);
    QObject::connect(app, &QObject::destroyed, [] {
        watchedGone.store(true);
        identityChanges.fetch_add(1);
    });
}

// The standard-paths lookup is costly next to writing one line. The location depends only on the
// application's identity, so the path is looked up again only when that changes (the handler is
// installed before the application object names the program). Once the application object is
// there its signals tell of a change, and a line costs two loads; before it exists, and after
// it is gone, both names are asked for and compared on every line. Called under the log's queue
// lock.
const QString &cachedLogFilePath()
{
    static QString path;
    static QString organization;
    static QString application;
    static const QCoreApplication *watched = nullptr;
    static unsigned seenChanges = 0;
    QCoreApplication *const app = QCoreApplication::instance();
    const unsigned changes = identityChanges.load(std::memory_order_acquire);
    if (app && app == watched && changes == seenChanges && !path.isEmpty())
        return path;
    const QString nowOrganization = QCoreApplication::organizationName();
    const QString nowApplication = QCoreApplication::applicationName();
    if (path.isEmpty() || !stillNamed(nowOrganization, organization) ||
        !stillNamed(nowApplication, application)) {
        organization = nowOrganization;
        application = nowApplication;
        path = logFilePath();
    }
    // A new application object is watched, also one made where a destroyed one was.
    if (watchedGone.exchange(false))
        watched = nullptr;
    if (app && app != watched) {
        watchIdentity(app);
        watched = app;
    }
    seenChanges = changes;
    return path;
}

// The log file, kept open for appending, and the lines handed over to it. With the debug lines on,
// reading a large object logs every point, hundreds of thousands of lines: written one system call
// each (let alone opened and closed each), the log would cost the reader more than the reading.
// So the message handler only appends the line to `pending`, and a thread of its own writes what
// has gathered a few milliseconds later in one call. A fatal message, a crash signal, the end of
// the process and flushLog() write everything pending at once, so that every line logged before
// them is in the file, in order.
class LogFile
{
public:
    static LogFile &instance()
    {
        // Never destroyed: messages may still come from other threads and from static
        // destructors while the process exits.
        static LogFile *file = new LogFile;
        return *file;
    }

    void append(QtMsgType type, QStringView msg);
    void flush();
    void shutDown();
    void writeForCrash();

private:
    struct Chunk
    {
        QString path;
        LineBuffer bytes;
    };

    void run();
    void writeOut(std::vector<Chunk> &chunks);
    void writeChunk(const Chunk &chunk);
    bool openFor(const QString &path);
    bool moveAside(const QString &path);
    void startWriter();

    // Guards fd, openPath and openSize, and is held across every write, so that batches reach the
    // file in the order they were taken from `pending`. Taken before queueMutex.
    std::mutex fileMutex;
    int fd = -1;
    QString openPath;
    qint64 openSize = 0;
    std::vector<Chunk> writing; // the batch being written; its room is kept for the next one

    // Guards pending, writerRunning and stopping, and serialises the handler's calls (the GUI
    // thread and the device worker both log), so that lines are handed over in the order of
    // their time stamps; also guards cachedLogFilePath() and now().
    std::mutex queueMutex;
    std::condition_variable wake;
    std::vector<Chunk> pending; // a new chunk whenever the log's path changes
    LineBuffer spare;           // the room of a batch written, for the next chunk
    qsizetype pendingBytes = 0;
    bool writerStarted = false;
    bool writerRunning = false;
    bool stopping = false;
    std::thread writer;
};

// A moment's worth of lines go out in one write; past this many bytes they go out at once.
constexpr auto gatherTime = std::chrono::milliseconds(2);
constexpr qsizetype gatherBytes = 256 * 1024;
constexpr qsizetype pendingLimit = 16 * gatherBytes;
// A batch's room is kept for the next one up to this size; a burst's larger room is given back.
constexpr qsizetype spareLimit = 4 * gatherBytes;

void LogFile::append(QtMsgType type, QStringView msg)
{
    bool writeNow = false;
    {
        std::lock_guard<std::mutex> queue(queueMutex);
        const QString &path = cachedLogFilePath();
        const Stamp &stamp = now();
        if (!writerStarted)
            startWriter();
        const bool wasEmpty = pending.empty();
        // The path is the handler's cached one: the same text, shared, unless it changed.
        if (wasEmpty || !pending.back().path.isSharedWith(path))
            pending.push_back({path, std::move(spare)});
        LineBuffer &bytes = pending.back().bytes;
        const qsizetype before = bytes.size();
        appendLine(bytes, type, stamp, msg);
        const qsizetype gathered = pendingBytes;
        pendingBytes += bytes.size() - before;
        // A caller that logs faster than the file takes the lines waits for the file.
        writeNow = !writerRunning || pendingBytes >= pendingLimit;
        // The writer is woken by the first line of a batch and once more when the batch is full,
        // not by every line after that: each wake of a waiting thread is a system call.
        if (!writeNow && (wasEmpty || (gathered < gatherBytes && pendingBytes >= gatherBytes)))
            wake.notify_one();
    }
    // After the process began to exit, lines are written as they come.
    if (writeNow)
        flush();
}

void LogFile::flush()
{
    std::lock_guard<std::mutex> file(fileMutex);
    {
        std::lock_guard<std::mutex> queue(queueMutex);
        writing.swap(pending);
        pendingBytes = 0;
    }
    writeOut(writing);
    if (writing.empty())
        return;
    LineBuffer &room = writing.front().bytes;
    room.clear();
    {
        std::lock_guard<std::mutex> queue(queueMutex);
        if (spare.capacity() == 0 && room.capacity() <= spareLimit)
            spare = std::move(room);
    }
    writing.clear();
}

void LogFile::run()
{
    std::unique_lock<std::mutex> queue(queueMutex);
    for (;;) {
        wake.wait(queue, [this] { return stopping || !pending.empty(); });
        if (stopping)
            return;
        wake.wait_for(queue, gatherTime,
                      [this] { return stopping || pendingBytes >= gatherBytes; });
        queue.unlock();
        flush();
        queue.lock();
    }
}

void LogFile::shutDown()
{
    {
        std::lock_guard<std::mutex> queue(queueMutex);
        if (!writerRunning)
            return;
        stopping = true;
        writerRunning = false;
        wake.notify_one();
    }
    writer.join();
    flush();
    std::lock_guard<std::mutex> file(fileMutex);
    if (fd >= 0)
        closeFile(fd);
    fd = -1;
    openPath.clear();
}

void LogFile::writeOut(std::vector<Chunk> &chunks)
{
    for (const Chunk &chunk : std::as_const(chunks))
        writeChunk(chunk);
}

// Whole lines go into the file up to its size; the rest goes into a new file once the full one
// has been moved aside. A file that holds nothing yet takes one line of any length.
void LogFile::writeChunk(const Chunk &chunk)
{
    const char *data = chunk.bytes.data();
    qsizetype size = chunk.bytes.size();
    while (size > 0 && openFor(chunk.path)) {
        const qint64 limit = logSizeLimit.load();
        qsizetype part = size;
        if (openSize + size > limit) {
            const qsizetype room = qsizetype(qBound<qint64>(0, limit - openSize, size));
            part = 0;
            for (qsizetype i = room; i > 0 && part == 0; --i)
                if (data[i - 1] == '\n')
                    part = i;
            if (part == 0 && openSize > 0) {
                if (moveAside(chunk.path))
                    continue;
                // Kept in the full file rather than lost.
                if (!openFor(chunk.path))
                    return;
                part = size;
            }
            if (part == 0) {
                const char *end = static_cast<const char *>(std::memchr(data, '\n', size_t(size)));
                part = end ? qsizetype(end - data) + 1 : size;
            }
        }
        if (!writeAll(fd, data, part))
            return;
        openSize += part;
        data += part;
        size -= part;
    }
}

// The full file becomes the older one, replacing the one before it; false when it cannot be
// moved, and the lines then go on into the full file rather than being lost.
bool LogFile::moveAside(const QString &path)
{
    closeFile(fd);
    fd = -1;
    openPath.clear();
    const QString older = olderLogPath(path);
    QFile::remove(older);
    return QFile::rename(path, older);
}

// Opens the file for path unless it is the one open and still in place; a file deleted meanwhile
// (a cleared data directory) is created again, as it would be for a first line.
bool LogFile::openFor(const QString &path)
{
    if (fd >= 0 && path == openPath && stillInPlace(fd, path))
        return true;
    if (fd >= 0)
        closeFile(fd);
    openPath = path;
    fd = openForAppending(path);
    if (fd < 0) {
        // On a first start the data directory does not exist yet; without it the start-up lines
        // would be lost.
        QDir().mkpath(QFileInfo(path).absolutePath());
        fd = openForAppending(path);
    }
    if (fd < 0)
        return false;
    openSize = fileSizeOf(fd);
    // A process killed in the middle of a write may have left half a line; the next line starts
    // on a line of its own.
    if (lastByte(fd) != '\n' && writeAll(fd, "\n", 1))
        ++openSize;
    return true;
}
#ifndef Q_OS_WIN
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction previousActions[sizeof crashSignals / sizeof crashSignals[0]];

void onCrash(int signal)
{
    LogFile::instance().writeForCrash();
    for (size_t i = 0; i < sizeof crashSignals / sizeof crashSignals[0]; ++i) {
        if (crashSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    }
    ::raise(signal);
}

void installCrashHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (size_t i = 0; i < sizeof crashSignals / sizeof crashSignals[0]; ++i)
        ::sigaction(crashSignals[i], &action, &previousActions[i]);
}
#endif

// A lock taken by another thread for a moment, waited for a little; false when it stays taken
// (the crashed thread may hold it itself).
bool lockWithin(std::mutex &mutex, int milliseconds)
{
    for (int attempt = 0; attempt < milliseconds; ++attempt) {
        if (mutex.try_lock())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return mutex.try_lock();
}

// In a signal handler: only the locks tried and the bytes written to the file already open, and
// no memory given back (the crash may have come inside the allocator). The writer thread may be
// in the middle of a write, or hold the queue's lock for a moment between two batches, so both
// locks are waited for a little.
void LogFile::writeForCrash()
{
    if (!lockWithin(fileMutex, 200))
        return;
    if (lockWithin(queueMutex, 200)) {
        for (Chunk &chunk : pending) {
            if (fd >= 0 && chunk.path == openPath)
                writeAll(fd, chunk.bytes.data(), chunk.bytes.size());
            chunk.bytes.clear();
        }
        pendingBytes = 0;
        queueMutex.unlock();
    }
    fileMutex.unlock();
}

void LogFile::startWriter()
{
    writerStarted = true;
    writerRunning = true;
    writer = std::thread([this] { run(); });
    std::atexit([] { LogFile::instance().shutDown(); });
#ifndef Q_OS_WIN
    installCrashHandlers();
#endif
}

} // namespace

QString logFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/log.txt");
}

QString olderLogFilePath()
{
    return olderLogPath(logFilePath());
}

void setLogSizeLimit(qint64 bytes)
{
    logSizeLimit.store(bytes);
}

QString formatLogLine(QtMsgType type, const QDateTime &when, const QString &msg)
{
    const QDate date = when.date();
    const QTime time = when.time();
    LineBuffer line;
    appendLine(line, type,
               Stamp(date.day(), date.month(), date.year(), time.hour(), time.minute(),
                     time.second(), time.msec()),
               msg);
    return QString::fromUtf8(line.data(), std::max<qsizetype>(0, line.size() - 1));
}

void orvixMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    LogFile::instance().append(type, msg);
    if (type == QtFatalMsg) {
        LogFile::instance().flush();
        std::abort();
    }
}

void flushLog()
{
    LogFile::instance().flush();
}
