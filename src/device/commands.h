#pragma once

#include "device/portsource.h"
#include "measurement/qachdataset.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

class QSerialPort;
class QTimer;
class QTransformerModuleSettings;

// The link to the measuring device. The object lives in the GUI thread, where requests are built
// and answers decoded; only run() executes in the worker thread, which owns the serial port,
// writes one request at a time and hands the raw answer back through response().
class Commands : public QThread
{
    Q_OBJECT

public:
    // Indexes into commandTable; the system identifies commands by index, never by code byte.
    enum CommandIndex {
        indSelfTest = 0,
        indStartStopGen = 1,
        indIdentify = 2,
        indRestart = 3,
        indSetGenBias = 4,
        indSetGenAmp = 5,
        indSetGenAmpDefault = 6,
        indSetGenFreq = 7,
        indGenPowerOut = 8,
        indGenOutState = 9,
        indGenAttState = 10,
        indCalGenMain = 11,
        indCalGenPower = 12,
        indSetMeasState = 13,
        indSetMeasMode = 14,
        indSetMeasBias = 15,
        indSetMeasOSCD = 16,
        indMGetPeriod = 17,
        indMGetLPoint = 18,
        indMGetLPointInArea = 19,
        indAutoSignalCorrect = 20,
        indAutoSignalAlign = 21,
        indMGetRealBuffer = 22,
        indGetSignal_Stereo = 23,
        indGetInput_Stereo_1 = 24,
        indGetInput_Stereo_2 = 25,
        indGetInput_Stereo_3 = 26,
        indGetAllParams = 27,
        indWriteVSK = 28,
        indRewriteVSKR = 29,
        indRestoreVSKR = 30,
        indGetReIm_Stereo = 31
    };

    struct CommandDescriptor
    {
        quint8 code;
        qint32 answerLength; // whole answer; one point record for MGetLPointInArea
        qint32 timeout;      // ms for the write and for each read wait; -1 = no limit
    };

    struct ParameterRecord
    {
        float recordValue = 0.0f;
        QList<quint8> recordBytes;
    };

    // The device parameter block of GetAllParams.
    struct QAllParameters
    {
        float parameterF1 = 0.0f;
        float parameterF2 = 0.0f;
        double parameterD1 = 0.0;
        quint8 parameterB1 = 0;
        quint8 parameterB2 = 0;
        quint8 parameterB3 = 0;
        quint8 parameterB4 = 0;
        quint8 parameterB5 = 0;
        QList<ParameterRecord> parameterRecords;
        double parameterD2 = 0.0;
        double parameterD3 = 0.0;
        double parameterD4 = 0.0;
        QList<double> coefficientsA;
        QList<double> coefficientsB;
    };

    // Why the link gave a request up, reported with failed() next to the texts of intError and
    // extError, so that a receiver can decide on the kind instead of on a translated text.
    enum class Failure {
        NoAnswer,      // not a byte within the wait limit
        StreamStalled, // a sweep's answer stopped coming part of the way through, for good
        WriteTimeout,  // the request could not be written within the wait limit
        PortNotOpened, // the port could not be opened
        PortGone,      // the port went away under a request: unplugged, or the line hung up
        NoPortName,    // there was no port to send to
        Damaged,       // answers kept arriving with a wrong echo or length
        Rejected,      // an answer that arrived whole holds a value the device never sends
        NotFound,      // no candidate port answers as the device does
    };
    Q_ENUM(Failure)

    // How a point record is limited: the final answer keeps the phase within ±360, the live
    // stream folds it into ±180 at once because the chart draws it as it comes.
    enum class PointRule { FinalAnswer, LiveStream };

    // What the link knows of the generator output: the device's last word on it, or Unknown
    // while the program has not heard it (at start-up, after the device was lost, after a
    // request about the output that went unanswered).
    enum class Generator { Unknown, Off, On };
    Q_ENUM(Generator)

    static const QList<CommandDescriptor> commandTable;
    static const QStringList commandNames;
    static const QList<int> runSequence;
    static const QList<int> rangeSequence;

    static constexpr quint8 frameHeader = 0xAA;
    // The fixed parameter of MGetPeriod, MGetLPointInArea and AutoSignalCorrect.
    static constexpr quint16 fixedParameter = 436;
    static constexpr int pointRecordSize = 16;

    explicit Commands(bool debug, QObject *parent = nullptr);
    ~Commands() override;

    // Registers the types the link's signals carry across threads.
    static void registerMetaTypes();

    static quint8 checkSum(const QByteArray &bytes);
    // Header, code, payload and checksum of one request.
    static QByteArray buildFrame(int commandIndex, const QByteArray &payload);
    static QByteArray setGenAmpPayload(double volts);
    static QByteArray setGenFreqPayload(double hertz);
    static QByteArray mGetPeriodPayload(double hertz, double seconds, quint16 parameter);
    static QByteArray mGetLPointInAreaPayload(double startHz, double stopHz, double secondsPerPoint,
                                              quint16 parameter, quint32 points, double volts);
    static QByteArray autoSignalCorrectPayload(double hertz, quint16 a, double b,
                                               quint16 parameter);
    // Point records between byte offsets from and to (multiples of the record size).
    static QList<QAChDataSet> decodePointRecords(const QByteArray &bytes, int from, int to,
                                                 PointRule rule);
    // The parameter block of a GetAllParams answer of at least 129 bytes.
    static QAllParameters decodeAllParameters(const QByteArray &answer);
    // The records of a streamed answer that are complete now and were not passed on before; moves
    // processedBytes past them.
    static QList<QAChDataSet> streamedBatch(const QByteArray &buffer, int &processedBytes);
    // How long a streamed sweep may stay silent before its answer is given up.
    static int streamIdleLimit(double secondsPerPoint);

    // Builds the frame and remembers its checksum for the echo check of the answer.
    QByteArray makeFrame(int commandIndex, const QByteArray &payload);

    void startStopGen(char value);
    void genOutState(char value);
    void setGenAmp(double volts);
    void setGenFreq(double hertz);
    void mGetPeriod(double hertz, double seconds, quint16 parameter);
    void mGetLPointInArea(double startHz, double stopHz, double secondsPerPoint, quint16 parameter,
                          quint32 points, double volts);
    void autoSignalCorrect(double hertz, quint16 a, double b, quint16 parameter);
    void getAllParams();
    void findDevice();

    // Hands one request to the worker; GUI thread only.
    void sendCommand(const QByteArray &frame, int expectedLength, int timeout);

    // The device finishes a sweep it has begun, whatever it is sent meanwhile. Abandoning the
    // sweep under way makes the rest of its answer stale: the worker reads and drops it, with no
    // more live signals, until the expected bytes have come or the line has stayed quiet for the
    // idle limit; the link stays busy meanwhile and emits sweepDrained() when it is idle again.
    // Should the program end first, the worker leaves the device a request to switch the
    // generator output off, which it carries out after the sweep.
    void abandonSweep();
    bool isDraining() const { return draining; }

    // The link keeps the generator's switch-off: it is owed from the moment GenOutState 1 is
    // sent until the device answers a GenOutState with its output off, and nothing else clears
    // it. Whenever the link is left idle with the device connected and the output owed or not
    // known to be off, it sends GenOutState 0 itself, and after an identification it does so
    // before it reports the device connected. One that goes unanswered is tried again after the
    // next identification.
    Generator generatorState() const { return generator; }
    bool isSwitchOffOwed() const { return switchOffOwed; }
    bool isSwitchingOff() const { return switchingOff; }
    // Asks for the switch-off now: sent at once when the link is free, otherwise as soon as it is.
    void switchOutputOff();

    int getConnectionState() const { return connectionState; }
    // The frequency of the last SetGenFreq request, for repeating it.
    double getRequestedGenFreq() const { return sendingSetGenFreq; }
    static QString getConnectionStateName(int state);
    int getCurrentPortIndex() const { return currentPortIndex; }
    bool getReopenPort() const { return reopenPort.load(); }

    void setCommandIndexesStack(const QList<int> &stack) { commandIndexesStack = stack; }
    QList<int> getCommandIndexesStack() const { return commandIndexesStack; }
    bool isCommandIndexesStackEmpty() const { return commandIndexesStack.isEmpty(); }
    void clearCommandIndexesStack() { commandIndexesStack.clear(); }
    int getCurrentCommandIndex() const { return currentCommandIndex; }
    // How many times the request under way has been asked again, and how often it may be.
    int requestRepeats() const { return repeatCount; }
    int requestRepeatLimit() const { return repeatLimit; }
    void setCurrentCommandIndex(int index) { currentCommandIndex = index; }

signals:
    void response(QByteArray s);
    void intError(QString s);
    void extError(QString s);
    void pointsRecieved(int s);
    void startRanges(QAChDataSet startAchData);
    void midwayResponse(QList<QAChDataSet> vMidwayAchData);

    void responseIdentify(bool rollback, int s);
    void responseStartStopGen(bool rollback, char sendingStartStopGen, bool genStartStopState);
    void responseGenOutState(bool rollback, char sendingGenOutState, bool genOutState);
    void responseSetGenAmp(bool rollback, ushort sendingUShortSetGenAmp);
    void responseSetGenFreq(bool rollback, double sendingSetGenFreq);
    void responseAutoSignalCorrect(bool rollback, bool correctionState);
    void responseMGetPeriod(bool rollback, QList<QList<ushort>> tUWordADC, ulong tC1, ulong tC2);
    void responseMGetLPointInArea(bool rollback, QList<QAChDataSet> vAchData);
    void responseGetAllParams(bool rollback, Commands::QAllParameters allParameters);
    // The link gave up the request for `commandIndex` and is idle again (an identification has
    // only given up when no candidate is left). Emitted in the GUI thread after the text signal
    // of the same failure.
    void failed(Commands::Failure kind, int commandIndex, QString text);
    void sweepDrained();
    void generatorChanged(Commands::Generator state);

protected:
    void run() override;

private slots:
    void waitFIdentify();
    void errorParser(QString s);
    void timeoutErrorMGetLPointInArea();
    void parser(QByteArray s);
    // Ends the worker; also called when the application quits, since the window never deletes
    // the link.
    void stopWorker();
    void resumePending();

private:
    // One request as the worker takes it over.
    struct Job
    {
        QByteArray request;
        int expectedLength = 0;
        int waitTimeout = 0;
        int idleLimit = 0;
        int commandIndex = -1;
        quint64 serial = 0;
    };

    enum class Echo { Matches, Repeat, Failed };

    quint8 nextRandomByte();
    QByteArray identifyFrame();
    void sendRequest(int commandIndex, const QByteArray &payload);
    void handOver(const QByteArray &frame, int expectedLength, int timeout, int idleLimit);
    QString configuredPortName();

    class SerialLinkPort;

    // Worker side; the mutex must be held by the caller of takeJob.
    bool takeJob(Job &job, QString &threadPortName);
    // False when the port went away under the request and has to be opened again.
    bool exchange(QSerialPort &serial, const Job &job);
    bool quitRequested();
    bool isAbandoned(quint64 serial);
    void leaveFarewell(QSerialPort &port);
    // The port went away under a request.
    void loseConnection();
    // The stale answer (or the failure) of an abandoned sweep has come: the link is idle.
    void finishDrain();
    void streamPoints(const QByteArray &buffer);
    // Leaves run() after a failure; the next sendCommand starts the worker again.
    void endRun(Failure kind, const QString &error, quint64 serial);
    // Pass the worker's answer or failure to the GUI thread, where they are dropped when a newer
    // request was handed over meanwhile.
    void deliverAnswer(quint64 serial, const QByteArray &answer);
    void deliverError(quint64 serial, Failure kind, const QString &error);
    // Reports a request that the parser gives up on, after the documented text signal.
    void giveUp(Failure kind, int commandIndex, const QString &text);
    void identificationFailed(const QString &text);
    // The device may have been switched, replugged or used by another program meanwhile.
    void deviceLost();
    void setGenerator(Generator state);
    void sendSwitchOff(bool reportIdentified);
    // Sends the switch-off the link owes when nothing else is on the line.
    void keepSwitchOffPromise();
    void decodeSwitchOff(const QByteArray &s);
    // The link's own switch-off has ended, answered (confirmed) or not.
    void switchOffEnded(bool confirmed);

    Echo checkEcho(quint8 echo, const QString &crcError);
    // Gives the current request up over an answer of the wrong length.
    void lengthError(const QString &text);
    void rejectAnswer(const QString &text);
    static QString sweepDataError(const QString &s);
    void decodeIdentify(const QByteArray &s);
    void decodeGeneratorState(const QByteArray &s, const QString &crcError,
                              const QString &lengthText, char sending,
                              void (Commands::*signal)(bool, char, bool));
    void decodeStartStopGen(const QByteArray &s);
    void decodeGenOutState(const QByteArray &s);
    void decodeSetGenAmp(const QByteArray &s);
    void decodeSetGenFreq(const QByteArray &s);
    void decodeAutoSignalCorrect(const QByteArray &s);
    void decodeMGetPeriod(const QByteArray &s);
    void decodeMGetLPointInArea(const QByteArray &s);
    // The debug line of every point of a final answer, from point `from` on.
    void logAmplitudes(const QList<QAChDataSet> &points, qsizetype from);
    void decodeGetAllParams(const QByteArray &s);

    const bool debug;
    QList<PortDescription> portInfos;
    int currentPortIndex = -1;
    int currentCommandIndex = -1;
    int connectionState = 0;
    QList<int> commandIndexesStack;

    // Guards the hand-over of one request (portName ... idleLimit), the pending flag that keeps a
    // request handed over while the worker is busy, whether run() is still serving, and quit.
    std::mutex mutex;
    std::condition_variable condition;
    QString portName;
    QByteArray request;
    int waitTimeout = 0;
    int expectedLength = 0;
    int idleLimit = 0;
    int requestCommandIndex = -1;
    quint64 requestSerial = 0;
    bool pending = false;
    bool workerActive = false;
    bool quit = false;
    // The request whose answer is stale (0: none); the program that ends while that answer is
    // still coming leaves the device its generator output switched off.
    quint64 abandonedSerial = 0;

    // Written by the GUI thread, read by the worker before each write.
    std::atomic<bool> reopenPort{false};
    // Streaming position inside the current MGetLPointInArea answer; reset under the mutex when
    // the request is handed over, then used by the worker alone.
    int processedBytes = 0;
    // The serial of the request handed over last; GUI thread only.
    quint64 handedOverSerial = 0;
    // The length of the whole answer of the last sweep requested; GUI thread only.
    qint64 sweepAnswerLength = 0;
    // The sweep under way was abandoned and its answer is being dropped; GUI thread only.
    bool draining = false;

    // The generator output as the device last reported it, and whether this program owes the
    // device its switch-off; GUI thread only. The worker reads the mirror when the program ends.
    Generator generator = Generator::Unknown;
    bool switchOffOwed = false;
    std::atomic<bool> farewellOwed{false};
    // The link's own GenOutState 0 is on the line; the identification it follows is reported
    // once it has been answered.
    bool switchingOff = false;
    bool identifiedReportPending = false;
    // A switch-off went unanswered; the next one waits for the device to identify itself again.
    bool switchOffRetryAfterIdentify = false;

    QTimer *identifyTimer = nullptr;
    QTimer *pointsTimer = nullptr;
    QRandomGenerator randomGenerator;
    quint8 identifyRandomByte = 0;
    QTransformerModuleSettings *settings = nullptr;

    int repeatLimit = 5;
    int repeatCount = 0;
    quint8 sentCheckSum = 0;
    quint8 receivedCheckSum = 0;
    const QByteArray idDevice = QByteArray("\x14\x00\x01", 3);
    char sendingStartStopGen = 0;
    char sendingGenOutState = 0;
    // The answer reports what the device set, which is no use for repeating the request.
    double sendingSetGenFreq = 0.0;
};

Q_DECLARE_METATYPE(Commands::QAllParameters)
