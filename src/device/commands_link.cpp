#include "commands.h"
#include "device/answerexchange.h"
#include "device/portsource.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTime>
#include <climits>

namespace {

constexpr quint16 ftdiVendorId = 0x0403;
constexpr quint16 ftdiProductId = 0x6001;

// Read waits are split into slices this long so that the worker notices quit while a slow sweep
// is still coming in.
constexpr int quitCheckMs = 50;

bool isCandidate(const PortDescription &port)
{
    return port.vendorIdentifier == ftdiVendorId && port.productIdentifier == ftdiProductId;
}

QString clockText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// A timeout is the only error a live port reports while it waits; anything else (a resource
// error when the adapter is unplugged or the line hangs up) means it is gone.
bool portGone(const QSerialPort &serial)
{
    const QSerialPort::SerialPortError error = serial.error();
    return error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
}

} // namespace

void Commands::findDevice()
{
    // An identification takes the place of the link's own switch-off, which follows it again.
    switchingOff = false;
    identifiedReportPending = false;
    currentCommandIndex = indIdentify;
    const QByteArray frame = identifyFrame();

    portInfos = PortSource::instance().availablePorts();
    for (int i = portInfos.size() - 1; i >= 0; --i) {
        const PortDescription port = portInfos.at(i);
        if (debug)
            qDebug().noquote() << QString::number(i) + QStringLiteral(" Port ") + port.portName +
                                      QStringLiteral(" - ") + port.description;
        if (!isCandidate(port)) {
            if (debug)
                qDebug().noquote() << QString::number(i) + QStringLiteral(" Remove port ") +
                                          port.portName + QStringLiteral(" - ") + port.description;
            portInfos.removeAt(i);
        }
    }

    // A port named in the settings is tried first whatever bridge it sits behind.
    const QString configured = configuredPortName();
    if (!configured.isEmpty()) {
        portInfos.removeIf([&configured](const PortDescription &port) {
            return port.portName == configured || port.systemLocation == configured;
        });
        PortDescription port;
        port.portName = configured;
        port.systemLocation = configured;
        port.description = QStringLiteral("Device/PortName");
        portInfos.prepend(port);
    }

    if (portInfos.isEmpty()) {
        connectionState = 0;
        reopenPort = true;
        deviceLost();
        if (debug)
            qDebug() << "State is: Not Connected";
        emit intError(tr("Not Connected"));
        emit responseIdentify(false, 0);
        identificationFailed(tr("Not Connected"));
        return;
    }

    if (connectionState != 2) {
        connectionState = 1;
        reopenPort = true;
        currentPortIndex = 0;
        deviceLost();
        if (debug)
            qDebug() << "State is: Power Off";
        emit responseIdentify(false, 1);
        emit intError(tr("Power Off"));
    }
    const CommandDescriptor &identify = commandTable.at(indIdentify);
    sendCommand(frame, identify.answerLength, identify.timeout);
}

void Commands::waitFIdentify()
{
    if (currentCommandIndex == -1)
        findDevice();
}

void Commands::timeoutErrorMGetLPointInArea()
{
    emit extError(
        QStringLiteral("mGetLPointInAreaError закончилось время ожидания ответа от прибора"));
}

void Commands::sendCommand(const QByteArray &frame, int expectedLength, int timeout)
{
    handOver(frame, expectedLength, timeout, timeout);
}

void Commands::handOver(const QByteArray &frame, int expectedLength, int timeout, int idleLimit)
{
    // Discovery may have dropped the port the requests went to.
    if (!portInfos.isEmpty() && (currentPortIndex < 0 || currentPortIndex >= portInfos.size())) {
        currentPortIndex = 0;
        reopenPort = true;
    }

    std::lock_guard<std::mutex> lock(mutex);
    if (quit)
        return;
    requestSerial = ++handedOverSerial;
    portName = portInfos.value(currentPortIndex).portName;
    waitTimeout = timeout;
    this->expectedLength = expectedLength;
    request = frame;
    this->idleLimit = idleLimit;
    requestCommandIndex = currentCommandIndex;
    pending = true;
    if (workerActive) {
        condition.notify_one();
        return;
    }
    // run() clears workerActive before its last signal, so it is at most finishing its return.
    wait();
    workerActive = true;
    start();
}

void Commands::stopWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        condition.notify_one();
    }
    wait();
}

bool Commands::takeJob(Job &job, QString &threadPortName)
{
    pending = false;
    job.request = request;
    job.expectedLength = expectedLength;
    job.waitTimeout = waitTimeout;
    job.idleLimit = idleLimit;
    job.commandIndex = requestCommandIndex;
    job.serial = requestSerial;
    if (portName == threadPortName)
        return false;
    threadPortName = portName;
    return true;
}

void Commands::endRun(Failure kind, const QString &error, quint64 serial)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        workerActive = false;
    }
    deliverError(serial, kind, error);
    QMetaObject::invokeMethod(this, &Commands::resumePending, Qt::QueuedConnection);
}

// A request handed over after the failed run had taken its job found the worker still active and
// only woke it; with the worker gone it would wait for the next request, and the link would stay
// busy with it meanwhile.
void Commands::resumePending()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!pending || workerActive || quit)
        return;
    wait();
    workerActive = true;
    start();
}

// A request handed over while another is still on the line takes its place: the run's first
// identification, say, sent while the poll's is out. The earlier answer still arrives, and
// decoded as the current command's it would be taken for that one's, making a healthy device
// look faulty and the run repeat or give up.
void Commands::deliverAnswer(quint64 serial, const QByteArray &answer)
{
    QMetaObject::invokeMethod(
        this,
        [this, serial, answer] {
            if (serial == handedOverSerial && draining) {
                finishDrain();
            } else if (serial == handedOverSerial) {
                emit response(answer);
                keepSwitchOffPromise();
            } else if (debug) {
                qDebug().noquote() << QStringLiteral("Answer of a superseded request dropped");
            }
        },
        Qt::QueuedConnection);
}

// Every failure of the worker ends its request: an identification moves on to the next candidate
// or gives up (errorParser), any other request leaves the link idle and is reported with its
// kind. The data error of a sweep (errorParser's "mGetLPointInAreaError") stays for a request
// that could not be written; a device that goes silent or away has a failure of its own.
void Commands::deliverError(quint64 serial, Failure kind, const QString &error)
{
    QMetaObject::invokeMethod(
        this,
        [this, serial, kind, error] {
            if (serial != handedOverSerial) {
                if (debug)
                    qDebug().noquote()
                        << QStringLiteral("Error of a superseded request dropped: ") + error;
                return;
            }
            const bool gone = kind == Failure::PortGone || kind == Failure::PortNotOpened ||
                              kind == Failure::NoPortName;
            if (draining) {
                emit intError(error);
                if (gone)
                    loseConnection();
                finishDrain();
                return;
            }
            const int command = currentCommandIndex;
            const bool sweepDataLost =
                command == indMGetLPointInArea && kind == Failure::WriteTimeout;
            if (command == indMGetLPointInArea && !sweepDataLost)
                currentCommandIndex = -1;
            emit intError(error);
            if (command == indIdentify || command == -1)
                return;
            currentCommandIndex = -1;
            // Nobody knows now what the output does.
            if (command == indGenOutState)
                setGenerator(Generator::Unknown);
            if (command == indGenOutState && switchingOff) {
                if (gone)
                    identifiedReportPending = false;
                switchOffEnded(false);
            } else {
                emit failed(kind, command, sweepDataLost ? sweepDataError(error) : error);
            }
            // The port went away: the device is not connected, as the status shows at once.
            if (gone)
                loseConnection();
            keepSwitchOffPromise();
        },
        Qt::QueuedConnection);
}

bool Commands::quitRequested()
{
    std::lock_guard<std::mutex> lock(mutex);
    return quit;
}

bool Commands::isAbandoned(quint64 serial)
{
    std::lock_guard<std::mutex> lock(mutex);
    return serial == abandonedSerial;
}

void Commands::abandonSweep()
{
    if (currentCommandIndex != indMGetLPointInArea || draining)
        return;
    draining = true;
    std::lock_guard<std::mutex> lock(mutex);
    abandonedSerial = handedOverSerial;
}

void Commands::finishDrain()
{
    draining = false;
    currentCommandIndex = -1;
    {
        std::lock_guard<std::mutex> lock(mutex);
        abandonedSerial = 0;
    }
    if (debug)
        qDebug().noquote() << QStringLiteral("Stale sweep answer dropped");
    emit sweepDrained();
    keepSwitchOffPromise();
}

void Commands::loseConnection()
{
    if (connectionState == 0)
        return;
    connectionState = 0;
    reopenPort = true;
    deviceLost();
    emit responseIdentify(false, 0);
}

// The last resort when the program ends with the output perhaps on: the device gets its
// switch-off, which it carries out after a sweep it is still making.
void Commands::leaveFarewell(QSerialPort &port)
{
    if (!farewellOwed.load() || !port.isOpen())
        return;
    port.write(buildFrame(indGenOutState, QByteArray(1, '\0')));
    port.waitForBytesWritten(quitCheckMs);
}

void Commands::run()
{
    Job job;
    QString threadPortName;
    bool nameChanged = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        nameChanged = takeJob(job, threadPortName);
    }

    QSerialPort serial;
    if (threadPortName.isEmpty()) {
        endRun(Failure::NoPortName, tr("No port name specified"), job.serial);
        return;
    }

    bool portLost = false;
    for (;;) {
        if (nameChanged || portLost || reopenPort.load()) {
            serial.close();
            setInstrumentLine(serial, threadPortName);
            if (!serial.open(QIODevice::ReadWrite)) {
                const int code = int(serial.error());
                if (debug)
                    qDebug().noquote() << QStringLiteral("Can't open ") + threadPortName +
                                              QStringLiteral(", error code ") +
                                              QString::number(code);
                endRun(Failure::PortNotOpened,
                       tr("Can't open %1, error code %2").arg(threadPortName).arg(code),
                       job.serial);
                return;
            }
        }

        portLost = !exchange(serial, job);

        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return pending || quit; });
        if (quit) {
            workerActive = false;
            lock.unlock();
            leaveFarewell(serial);
            return;
        }
        nameChanged = takeJob(job, threadPortName);
    }
}

// The serial port below the exchange. Read waits are split into slices so that the worker
// notices quit while a slow sweep is still coming in.
class Commands::SerialLinkPort : public LinkPort
{
public:
    SerialLinkPort(QSerialPort &serial, Commands &link) : serial(serial), link(link) {}

    void clearInput() override
    {
        serial.clearError();
        serial.clear(QSerialPort::Input);
    }

    Wait write(const QByteArray &bytes, int limitMs) override
    {
        serial.write(bytes);
        if (serial.waitForBytesWritten(limitMs))
            return Wait::Done;
        return portGone(serial) ? Wait::Gone : Wait::Timeout;
    }

    Wait waitForBytes(int limitMs) override
    {
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            const qint64 left = qint64(limitMs) - elapsed.elapsed();
            if (left <= 0)
                return Wait::Timeout;
            if (serial.waitForReadyRead(int(qMin<qint64>(left, quitCheckMs))))
                return Wait::Done;
            if (portGone(serial))
                return Wait::Gone;
            if (link.quitRequested())
                return Wait::Quit;
        }
    }

    QByteArray read(qint64 maxSize) override { return serial.read(maxSize); }
    qint64 bytesAvailable() const override { return serial.bytesAvailable(); }

private:
    QSerialPort &serial;
    Commands &link;
};

bool Commands::exchange(QSerialPort &serial, const Job &job)
{
    const int limit = job.waitTimeout < 0 ? job.idleLimit : job.waitTimeout;
    SerialLinkPort port(serial, *this);
    AnswerExchange::Streamed streamed;
    // The rest of an abandoned sweep is read and dropped without live signals.
    if (job.commandIndex == indMGetLPointInArea)
        streamed = [this, serial = job.serial](const QByteArray &soFar) {
            if (!isAbandoned(serial))
                streamPoints(soFar);
        };
    const AnswerExchange::Outcome outcome =
        AnswerExchange::run(port, job.request, job.expectedLength, limit, streamed, debug);
    switch (outcome.end) {
    case AnswerExchange::End::Answer:
        deliverAnswer(job.serial, outcome.answer);
        return true;
    case AnswerExchange::End::Quit:
        leaveFarewell(serial);
        return true;
    case AnswerExchange::End::WriteTimeout:
        deliverError(job.serial, Failure::WriteTimeout,
                     tr("Wait write request timeout %1").arg(clockText()));
        return true;
    case AnswerExchange::End::NoAnswer:
        deliverError(job.serial, Failure::NoAnswer,
                     tr("Wait read response timeout %1").arg(clockText()));
        return true;
    case AnswerExchange::End::PortGone:
        break;
    }
    deliverError(job.serial, Failure::PortGone,
                 outcome.written ? tr("Wait read response timeout %1").arg(clockText())
                                 : tr("Wait write request timeout %1").arg(clockText()));
    return false;
}

QList<QAChDataSet> Commands::streamedBatch(const QByteArray &buffer, int &processedBytes)
{
    const int complete = int(buffer.size() / pointRecordSize) * pointRecordSize;
    const QList<QAChDataSet> batch =
        decodePointRecords(buffer, processedBytes, complete, PointRule::LiveStream);
    processedBytes = qMax(processedBytes, complete);
    return batch;
}

void Commands::streamPoints(const QByteArray &buffer)
{
    emit pointsRecieved(int(buffer.size() / pointRecordSize));
    const bool first = processedBytes == 0;
    const QList<QAChDataSet> batch = streamedBatch(buffer, processedBytes);
    if (debug) {
        for (const QAChDataSet &point : batch) {
            qDebug().noquote() << QStringLiteral("Freq ") + QString::number(point.frequency);
            qDebug().noquote() << QStringLiteral("Amp ") + QString::number(point.amplitude);
        }
        qDebug().noquote() << QStringLiteral("Batch size ") + QString::number(batch.size());
    }
    if (first && !batch.isEmpty())
        emit startRanges(batch.first());
    emit midwayResponse(batch);
}
