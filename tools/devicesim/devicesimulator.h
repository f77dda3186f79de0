#pragma once

#include "devicefault.h"
#include "transformermodel.h"
#include "unitfault.h"
#include "windingmodel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

// The measuring instrument, simulated on the master side of a pseudo-terminal. The program under
// test opens the slave side (slavePath(), or the link) like any serial port. The simulator serves
// one request at a time on its own thread, as the firmware does, and may misbehave on purpose.
class DeviceSimulator
{
public:
    // 210000 baud with 8 data bits, no parity and 2 stop bits: 11 bit times per byte.
    static constexpr double realLineRate = 19090.0;

    struct Options
    {
        // A sweep whose connection is known is answered by the transformer unit (the vector
        // group names it) with the fault on one of its phases; any other by the single winding.
        WindingModel::Kind model = WindingModel::Kind::Healthy;
        QString unit = QStringLiteral("YNd11");
        UnitFault fault;
        // Read at the start of every sweep when set: the terminals the program says it measures
        // (UnitConnection::readFile). Unset, the connection given by setConnection() holds.
        QString connectionFile;
        // Read at the start of every sweep when set, so a demo can change the unit under the
        // leads: lines "model=<fault>" and "unit=<vector group>", either left out to keep the
        // options' own; a bare line is the model.
        QString modelFile;
        double lineRate = realLineRate; // bytes per second; 0 = as fast as the pty takes them
        double speedFactor = 1.0;       // × measuring time per point; 0 = no measuring delay
        QString linkPath;               // optional symlink to the slave, kept up to date
        QList<DeviceFault> faults;
    };

    // No pacing at all: what the tests use.
    static Options fastOptions();

    struct State
    {
        bool generatorStarted = false;
        bool outputOn = false;
        uint16_t amplitude = 0; // hundredths of a volt
        double frequency = 0.0;
    };

    DeviceSimulator();
    explicit DeviceSimulator(const Options &options);
    ~DeviceSimulator();

    DeviceSimulator(const DeviceSimulator &) = delete;
    DeviceSimulator &operator=(const DeviceSimulator &) = delete;

    // Opens the pty (and the link) and starts serving. False with a reason on failure.
    bool start(QString *error = nullptr);
    // Stops serving, closes the pty and removes the link. Safe to call twice.
    void stop();
    bool isRunning() const;

    QString slavePath() const; // current slave; a hang-up that comes back gets a new one
    QString linkPath() const;
    QString portName() const; // the link when there is one, else the slave

    void addFault(const DeviceFault &fault);
    void clearFaults();
    void setPacing(double lineRate, double speedFactor);
    // The single winding's kind, and the unit's fault that stands nearest to it.
    void setModel(WindingModel::Kind kind);
    // The unit's fault, and the single winding nearest to it.
    void setFault(const UnitFault &fault);
    // False, with the reason, for a vector group the simulator does not know.
    bool setUnit(const QString &vectorGroup, QString *error = nullptr);
    void setConnection(const std::optional<UnitConnection> &connection);
    // What the last sweep was answered by: its connection, or none for the single winding.
    std::optional<UnitConnection> lastConnection() const;

    State state() const;
    // Requests with a good checksum received so far for a code (answered or not).
    int requestCount(uint8_t code) const;
    // Those requests with this first payload byte, e.g. GenOutState 0.
    int requestCount(uint8_t code, uint8_t firstPayloadByte) const;
    // Frames of a served code whose checksum was wrong.
    int rejectedCount() const;
    // Times the client was seen closing the port; what it had not read by then is gone.
    int closesSeen() const;

private:
    struct Chunk
    {
        QByteArray bytes;
        double delaySeconds = 0.0;    // time the device spends before sending it
        double pointFrequency = -1.0; // >= 0: a point record, measured only when it is due
    };
    enum class Wait { Done, Stopped, Dropped }; // Dropped: the port was closed under the answer

    void serve();
    bool openPty(QString *error);
    void closePty();
    void dropUnread();
    void updateLink();
    void removeLink();
    bool sleepFor(double seconds);
    void processInput();
    void handle(const QByteArray &frame);
    QList<DeviceFault> faultsFor(uint8_t code, const QByteArray &payload);
    QByteArray answerFor(uint8_t code, const QByteArray &payload, uint8_t echo, int *echoIndex,
                         double *delaySeconds);
    void pointsAnswer(const QByteArray &payload, uint8_t echo, QList<Chunk> *chunks);
    void corruptAnswer(const QList<DeviceFault> &faults, uint8_t code, int echoIndex,
                       QByteArray *answer) const;
    void corruptStream(const QList<DeviceFault> &faults, uint8_t code, QList<Chunk> *chunks) const;
    QByteArray periodAnswer(const QByteArray &payload);
    QByteArray allParamsAnswer();
    QByteArray randomBytes(int count) const;
    void measure(Chunk *chunk) const;
    // The options and unit as the model file changes them; what it does not name, or names
    // wrongly, stays.
    static void readModelFile(Options *current, std::optional<TransformerUnit> *unit);
    static std::optional<TransformerModel>
    transformerFor(const Options &current, const std::optional<UnitConnection> &connection,
                   const std::optional<TransformerUnit> &unit);
    Wait send(QList<Chunk> &chunks);
    Wait writePaced(const QByteArray &bytes, double lineRate,
                    std::chrono::steady_clock::time_point *next);
    Wait writeAll(const char *data, int size);

    // Guards everything below up to the thread-only section.
    mutable std::mutex mutex;
    Options options;
    WindingModel model;
    std::optional<TransformerUnit> unit; // healthy; the fault goes on at each sweep
    std::optional<UnitConnection> connection;
    std::optional<UnitConnection> answeredConnection;
    State deviceState;
    QString currentSlave;
    std::map<int, int> requests;
    std::map<std::pair<int, int>, int> requestsByFirstByte;
    int rejected = 0;
    int closes = 0;

    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    int wakePipe[2] = {-1, -1};

    // Used only by the serving thread once it runs.
    int masterFd = -1;
    QByteArray input;
    std::chrono::steady_clock::time_point lastInput;
    std::chrono::steady_clock::time_point reopenAt;
    WindingModel sweepModel;                   // the model as it was when the current sweep began
    std::optional<TransformerModel> sweepUnit; // the unit on the sweep's connection, if known
    bool reopenPending = false;
    bool clientSeen = false; // a client sent something since the port was last seen closed
    mutable std::mt19937 garbageSource{20240521u};
};
