#pragma once

#include "measurement/qachdataset.h"
#include "transformer/transformercheckboxname.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <qcustomplot.h>

class QTimer;

// Drives the frequency response plot: stored amplitude and phase curves of up to two objects, the
// live curves of a running measurement, the frequency ticker switch and the click read-out. The
// plot widget is created here but owned by whoever makes it a central widget.
class QAFRChart : public QObject
{
    Q_OBJECT

public:
    // A stored curve's owner. Both objects number their measurements from 0, so the measurement
    // index alone cannot tell the compared object's curve from the main object's.
    struct GraphKey
    {
        int transformerIndex = 0;
        int measureIndex = 0;
        bool operator==(const GraphKey &other) const
        {
            return transformerIndex == other.transformerIndex && measureIndex == other.measureIndex;
        }
    };

    explicit QAFRChart(bool debug, QObject *parent = nullptr);

    QCustomPlot *getPlot() const { return plot; }
    QList<QColor> getAmpColors() const { return ampColors; }
    QList<QColor> getPhaseColors() const { return phaseColors; }
    QList<TransformerCheckBoxName> getGraphRecords() const;
    QList<QCPItemTracer *> getTracers() const;
    // The plot graph of a stored curve, none when the curve is not shown.
    QCPGraph *graphOf(const TransformerCheckBoxName &checkBoxName) const;
    // The live amplitude and phase graphs of a running measurement, none between runs.
    QCPGraph *getLiveAmplitudeGraph() const { return liveAmpGraph; }
    QCPGraph *getLivePhaseGraph() const { return livePhaseGraph; }
    QCPCurve *getFrequencyCurve() const { return frequencyCurve; }
    // Whether the read-out's frequency line is in the legend: only once it holds a read-out.
    bool isFrequencyReadoutShown() const;

    // How many curves of each kind the chart shows before the oldest is taken off. Below and
    // above the limits the nearest limit is taken.
    static constexpr int minCurvesPerKind = 3;
    static constexpr int maxCurvesPerKind = 12;
    void setCurvesPerKind(int count);
    int getCurvesPerKind() const { return curvesPerKind; }
    // Each kind's first three colours, and those that follow them when more curves are shown:
    // far apart in hue and lightness, dark enough for white paper.
    static QList<QColor> firstAmplitudeColors();
    static QList<QColor> firstPhaseColors();
    static QList<QColor> extraAmplitudeColors();
    static QList<QColor> extraPhaseColors();

    // The compared object's name as its curves' legend entries show it.
    void setComparedObjectLabel(const QString &label);
    bool isLinearTickerActive() const { return linearTickerActive; }

    // The difference of a curve comparison (test minus reference, dB) on an axis of its own, left
    // of the amplitude axis. It is not one of the stored curves: it takes no palette colour,
    // counts toward no limit of three, has no read-out marker and stays when the stored curves
    // are cleared. Setting it again replaces it.
    void setDifferenceCurve(const QVector<double> &frequency, const QVector<double> &difference,
                            const QString &name);
    void removeDifferenceCurve();
    QCPCurve *getDifferenceCurve() const { return differenceCurve; }
    QCPAxis *getDifferenceAxis() const { return differenceAxis; }
    static QColor differenceColor();

    // Live redraws are coalesced to at most one per this many milliseconds, and spaced further
    // apart once a redraw of the growing curves takes more than a tenth of that.
    static constexpr int liveReplotIntervalMs = 40;
    static constexpr int liveReplotShare = 10;

    // How far, in pixels, a left press may move before its release and still be a click.
    static constexpr int clickDistance = 3;

signals:
    void statusBarMessage(QString message);
    void sendCurrentGraphColor(int index, int transIndex, QColor color, bool ampOrPhase);
    void unselectCheckbox(int index, int transIndex, bool ampOrPhase);
    // A stored curve left the chart, by its box or to make room for a newer one.
    void curveRemoved(TransformerCheckBoxName checkBoxName);

public slots:
    void addChart(QList<double> xArray, QList<double> yArray, TransformerCheckBoxName checkBoxName);
    void removeChart(TransformerCheckBoxName checkBoxName);
    void removeAllGraphs();
    void startMeasuerdChart(QAChDataSet startAchData);
    void drawMeasuredChart(QList<QAChDataSet> vMidwayAchData);
    void stopMeasuredChart();
    void setCursorVisible(bool visible);
    void graphClicked(QCPAbstractPlottable *plottable, int dataIndex);
    void titleDoubleClick(QMouseEvent *event);
    // Sets the axes to the extents of the curves shown, as when the curves were drawn.
    void showAll();
    // Takes the markers and the values of the last click out of the legend.
    void clearReadout();

private slots:
    void changeTicker(QCPRange newRange);
    void selectionChanged();
    void mousePress();
    void mouseWheel();
    void axisLabelDoubleClick(QCPAxis *axis, QCPAxis::SelectablePart part);
    void legendDoubleClick(QCPLegend *legend, QCPAbstractLegendItem *item);
    void contextMenuRequest(QPoint pos);
    void moveLegend();
    void slotMousePress(QMouseEvent *event);
    void rememberPress(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void showPointToolTip(QMouseEvent *event);
    void replotLive();
    void plotDoubleClick(QMouseEvent *event);

private:
    // A stored curve and what belongs to it on the plot. Curves are found by their graph, never by
    // a position in the plot's graph list: the live graphs and curves of the compared object, which
    // stays checkable during a run, come and go in that list as well.
    struct StoredCurve
    {
        TransformerCheckBoxName name;
        QPointer<QCPGraph> graph;
        QPointer<QCPItemTracer> tracer;
        // The name the user gave the curve in the legend, which the read-outs keep using.
        bool renamed = false;
        QString userName;
    };

    struct Extents
    {
        double freqLower = 0.0;
        double freqUpper = 0.0;
        double ampLower = 0.0;
        double ampUpper = 0.0;
        double phaseLower = 0.0;
        double phaseUpper = 0.0;
    };

    void setupAxes();
    void connectPlot();
    QCPLayer *liveLayer();
    void rebuildTracers();
    void clearTracers();
    int recordPosition(const TransformerCheckBoxName &checkBoxName) const;
    QColor recordColor(const TransformerCheckBoxName &record) const;
    void showFrequencyReadout(double frequency);
    static void applyMinimumWindow(double &lower, double &upper, double width);
    static GraphKey keyOf(const TransformerCheckBoxName &checkBoxName);
    QString curveLabel(const StoredCurve &curve) const;
    QString legendText(const StoredCurve &curve) const;
    void fitPalettes();
    void limitCurves(bool amplitude);

    QCustomPlot *plot = nullptr;
    bool debugOutput = false;
    double freqLower = 10.0;
    double freqUpper = 1000000.0;
    double ampLower = -160.0;
    double ampUpper = 160.0;
    double phaseLower = -180.0;
    double phaseUpper = 180.0;
    Extents liveExtents;
    QList<StoredCurve> graphRecords;
    QList<GraphKey> ampMeasureIndexes;
    QList<GraphKey> phaseMeasureIndexes;
    QList<QColor> ampColors;
    QList<QColor> phaseColors;
    QSharedPointer<QCPAxisTicker> linearTicker;
    QSharedPointer<QCPAxisTickerLog> logTicker;
    bool linearTickerActive = false;
    QCPCurve *frequencyCurve = nullptr;
    int curvesPerKind = minCurvesPerKind;
    QString comparedObjectLabel;

    // A left press becomes a read-out only if it is released about where it went down; farther
    // away it was a drag.
    QPoint pressPosition;
    Qt::MouseButton pressButton = Qt::NoButton;

    // The live curves are addressed by pointer, not by position, so that a batch that arrives
    // after the graphs were cleared (a run error, a replaced object) draws nothing.
    QPointer<QCPGraph> liveAmpGraph;
    QPointer<QCPGraph> livePhaseGraph;
    QTimer *liveReplotTimer = nullptr;

    QPointer<QCPCurve> differenceCurve;
    QPointer<QCPAxis> differenceAxis;
    QPointer<QCPItemStraightLine> differenceZero;
};
