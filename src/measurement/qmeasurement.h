#pragma once

#include "measurement/measurementsettingsset.h"
#include "measurement/qachdataset.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>
#include <limits>
#include <memory>

class MeasurementEditorForm;
class QTransformerModuleSettings;

// One measurement: its descriptive data, its frequency ranges in sweep order and its measured
// points, plus the modal editor dialog in which the user changes them (its widgets live in
// MeasurementEditorForm). Index-taking accessors never fail loudly: a bad index gives a neutral
// value and, with the debug flag, a debug line; the point accessors also emit error().
class QMeasurement : public QObject
{
    Q_OBJECT

public:
    // fromFile false: a new measurement that starts with the stored default ranges; true: an
    // empty measurement that a file reader fills.
    QMeasurement(bool debug, const QString &measureID, const int &index, const bool &fromFile,
                 QObject *parent = nullptr);
    ~QMeasurement() override;

    // Number of points of a range: the decade span times the points per decade, 10 when that lies
    // strictly between 0 and 1, otherwise rounded half away from zero. 0 means the range cannot be
    // measured: the product is not positive, or it does not fit the device's 16-bit count.
    static quint16 pointCount(const MeasurementSettingsSet &set);

    // Opens the editor modally with the given window title; returns the dialog result.
    int edit(const QString &title);

    int count() const;
    bool isEmpty() const;
    QList<QAChDataSet> getAChData() const;
    QAChDataSet getAChDataSet(int i);
    double getFrequency(int i);
    double getAmplitude(int i);
    double getPhase(int i);
    QList<double> getFrequencies() const;
    QList<double> getAmplitudes() const;
    QList<double> getPhases() const;
    void addAChDataSet(const double &frequency, const double &amplitude, const double &phase);
    void appendAChDataSet(const QList<QAChDataSet> &points);
    // Takes the list itself when the measurement has no points yet, as a file reader hands them.
    void appendAChDataSet(QList<QAChDataSet> &&points);
    void sortAChData();
    void clearAChData();

    int countRanges() const;
    MeasurementSettingsSet getMeasurementSettingsSet(int i) const;
    quint16 getCountPointsPerDecade(int i) const;
    double getStartFrequency(int i) const;
    double getStopFrequency(int i) const;
    double getMeasurementTime(int i) const;
    void addMeasurementSettingsSet(const double &startFrequency, const double &stopFrequency,
                                   const ushort &countPointsPerDecade,
                                   const double &measurementTime);

    QString getMeasureName() const;
    QString getMeasureID() const;
    void setMeasureID(const QString &name);
    QString getDateMeasureString() const;
    void setDateMeasure(const QDate &date);
    void setDateMeasureString(const QString &text);
    QString getTimeMeasureString() const;
    // When the measurement was taken; invalid when its date is not known.
    QDateTime getMeasuredAt() const { return QDateTime(dateMeasure, timeMeasure); }
    // The values themselves, for writers that keep every digit (the text forms round them).
    QDate getDateMeasure() const { return dateMeasure; }
    QTime getTimeMeasure() const { return timeMeasure; }
    double getTransformerTemperature() const { return transformerTemperature; }
    double getUnshieldedCableLength() const { return unshieldedCableLength; }
    bool getFilling() const { return filling; }
    void setTimeMeasure(const QTime &time);
    void setTimeMeasureString(const QString &text);
    double getGeneratorAmplitude() const;
    QString getGeneratorAmplitudeString(char format = 'f', int precision = 2) const;
    void setGeneratorAmplitudeString(const QString &text);
    QString getInputTerminalName() const;
    void setInputTerminalName(const QString &name);
    QString getOutputTerminalName() const;
    void setOutputTerminalName(const QString &name);
    QString getLinkedTerminalNames() const;
    void setLinkedTerminalNames(const QString &names);
    QString getGroundedTerminalNames() const;
    void setGroundedTerminalNames(const QString &names);
    QString getPositionOLTC() const;
    void setPositionOLTC(const QString &position);
    QString getPreviousPositionOLTC() const;
    void setPreviousPositionOLTC(const QString &position);
    QString getPositionDETC() const;
    void setPositionDETC(const QString &position);
    QString getTransformerTemperatureString() const;
    void setTransformerTemperatureString(const QString &text);
    QString getFillingString() const;
    void setFillingString(const QString &text);
    QString getMeasureComments() const;
    void setMeasureComments(const QString &comments);
    QString getUnshieldedCableLengthString() const;
    void setUnshieldedCableLengthString(const QString &text);
    int getIndex() const;

    // Whether the object reads its sweeps as an autotransformer's, for the type the editor shows
    // while the terminals are typed; the object keeps it up to date.
    void setAutotransformerContext(bool autotransformer)
    {
        autotransformerContext = autotransformer;
    }

signals:
    void error(QString s);
    void countChanged();
    void itemAdded();
    void itemRemoved();
    void measureNameChanged(QString name, int index);
    void measureIDChanged(QString name);
    void dateMeasureChanged(QDate date);
    void timeMeasureChanged(QTime time);
    void inputTerminalNameChanged(QString name);
    void outputTerminalNameChanged(QString name);
    void positionOLTCChanged(QString name);
    void isChanged();

private slots:
    void applied();
    void canceled();
    void loadDefault();
    void drawTable();
    void setMeasureName();
    void setMeasureNameLabel(QString name, int index);
    void on_DoubleSpinBox_Editing_Finished();
    void on_SpinBox_Value_Changed(int value);
    void on_PushButtonInsert_clicked(bool);
    void on_PushButtonDelete_clicked(bool);

private:
    // An object file may hold a hundred measurements, most never edited: the editor is built on
    // the first edit() only. Until then it is null.
    void buildEditor();
    void showEditedTestType();
    void applyDescription();
    void logIndexError(const char *operation, int i) const;
    bool isPointIndexValid(int i) const { return i >= 0 && i < vAchData.size(); }
    bool isRangeIndexValid(int i) const { return i >= 0 && i < measurementSettingsSets.size(); }

    bool debug;
    int labelWidth = 380;
    QTransformerModuleSettings *moduleSettings = nullptr;
    QList<MeasurementSettingsSet> measurementSettingsSets;
    std::unique_ptr<MeasurementEditorForm> editor;
    // edit() is putting the measurement's values into the editor: not an edit of the user's.
    bool fillingEditor = false;

    int index;
    QString measureName;
    QString measureID;
    QDate dateMeasure;
    QTime timeMeasure;
    double generatorAmplitude = 5.0;
    QString inputTerminalName = QStringLiteral("A");
    QString outputTerminalName = QStringLiteral("A");
    QString linkedTerminalNames;
    QString groundedTerminalNames;
    QString positionOLTC;
    QString previousPositionOLTC;
    QString positionDETC;
    // Not a number while unknown: 0 °C is a temperature a winter test really has.
    double transformerTemperature = std::numeric_limits<double>::quiet_NaN();
    bool filling = false;
    bool autotransformerContext = false;
    QString measureComments;
    double unshieldedCableLength = 0.0;
    QList<QAChDataSet> vAchData;
};
