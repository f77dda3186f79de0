#pragma once

#include "analysis/impedance.h"
#include "analysis/resonances.h"
#include "measurement/qachdataset.h"
#include "transformer/transformercheckboxname.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <functional>
#include <qcustomplot.h>

class QAction;
class QActionGroup;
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

    // What the curves show: the instrument's amplitude and phase, or the impedance or admittance
    // of the object with its phase, worked out from both curves of a measurement with the
    // measuring resistance. The amplitude axis becomes logarithmic in ohm or siemens.
    using Quantity = Impedance::Quantity;
    void setQuantity(Quantity quantity);
    Quantity getQuantity() const { return quantity; }
    void setMeasuringResistance(double ohm);
    double getMeasuringResistance() const { return measuringResistance; }
    // Where the chart gets both curves of a measurement when only one of them is shown; without
    // it, or when it has none, the curves shown of that measurement are used.
    using PointSource = std::function<QList<QAChDataSet>(int transformerIndex, int measureIndex)>;
    void setPointSource(PointSource source) { pointSource = std::move(source); }

    // Frequency regions shaded behind the curves with their names.
    enum class RegionScheme { None, Iec, DlT911 };
    struct Region
    {
        double from = 0.0; // hertz; 0 and infinity for the open ends
        double to = 0.0;
        QString name;
    };
    static QList<Region> regionsOf(RegionScheme scheme);
    static QString regionSchemeKey(RegionScheme scheme);
    static RegionScheme regionSchemeFromKey(const QString &key);
    void setRegionScheme(RegionScheme scheme);
    RegionScheme getRegionScheme() const { return regionScheme; }

    // Two vertical cursors that read every curve shown at their frequencies, and the differences
    // between two chosen measurements (test minus reference) there.
    struct CursorValue
    {
        TransformerCheckBoxName curve;
        double value[2] = {0.0, 0.0};
        bool valid[2] = {false, false};
    };
    struct CursorReadout
    {
        double frequency[2] = {0.0, 0.0};
        QList<CursorValue> values;
        bool hasPair = false;
        // Per cursor: the amplitude difference in dB and percent of the reference's linear
        // magnitude, and the phase difference in degrees; NaN where a curve is missing.
        double decibels[2] = {0.0, 0.0};
        double percent[2] = {0.0, 0.0};
        double degrees[2] = {0.0, 0.0};
    };
    void setCursorsShown(bool shown);
    bool areCursorsShown() const { return cursorsShown; }
    void setCursorFrequency(int cursor, double frequency);
    double getCursorFrequency(int cursor) const;
    // The measurements whose differences the cursors read; unset, the first two measurements
    // with an amplitude curve shown.
    void setCursorPair(const GraphKey &reference, const GraphKey &test);
    void clearCursorPair();
    CursorReadout cursorReadout() const;
    QString cursorReadoutText() const;
    // The value of a curve at a frequency, interpolated over log frequency; NaN outside its data.
    static double valueAt(const QCPGraph *graph, double frequency);

    // The dips and peaks of a measurement's amplitude curve, marked on the curve shown; and for
    // two measurements the matched pairs with the shift of each.
    void markResonances(const GraphKey &key);
    void markResonanceShifts(const GraphKey &reference, const GraphKey &test);
    void clearResonanceMarks();
    QList<Resonances::Extremum> markedResonances() const { return marks.extrema; }
    QList<Resonances::Shift> markedShifts() const { return marks.shifts; }

    // The chart's View menu entries: the quantity (one of three), the region scheme (one of
    // three), the cursors and the resonance marks (of the cursors' pair, or of the first curve).
    QList<QAction *> quantityActions() const;
    QList<QAction *> regionActions() const;
    QAction *cursorsAction() const { return cursorsToggle; }
    QAction *resonancesAction() const { return resonancesToggle; }
    QAction *resonanceShiftsAction() const { return shiftsToggle; }

signals:
    void statusBarMessage(QString message);
    void sendCurrentGraphColor(int index, int transIndex, QColor color, bool ampOrPhase);
    void unselectCheckbox(int index, int transIndex, bool ampOrPhase);
    // A stored curve left the chart, by its box or to make room for a newer one.
    void curveRemoved(TransformerCheckBoxName checkBoxName);
    void quantityChanged(Impedance::Quantity quantity);
    void regionSchemeChanged(QAFRChart::RegionScheme scheme);

public slots:
    void addChart(QList<double> xArray, QList<double> yArray, TransformerCheckBoxName checkBoxName);
    void removeChart(TransformerCheckBoxName checkBoxName);
    void removeAllGraphs();
    void startMeasuerdChart(QAChDataSet startAchData);
    void drawMeasuredChart(QList<QAChDataSet> vMidwayAchData);
    void stopMeasuredChart();
    // A stopped run's curves stay drawn, whole and still, until stopMeasuredChart(): the user
    // decides whether to keep them while seeing them. Later batches are not drawn.
    void holdMeasuredChart();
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
        // What the caller drew, the instrument's values, whatever the chart shows.
        QList<double> keys;
        QList<double> values;
    };

    struct ResonanceMarks
    {
        enum class Kind { None, Curve, Shifts } kind = Kind::None;
        GraphKey first;
        GraphKey second;
        QList<Resonances::Extremum> extrema;
        QList<Resonances::Shift> shifts;
        QList<QPointer<QCPAbstractItem>> items;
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
    void createActions();
    QString valueUnit(bool amplitude) const;
    void showCurve(const StoredCurve &curve);
    QList<QAChDataSet> instrumentPoints(const GraphKey &key) const;
    void fitValueAxes();
    void setupValueAxes();
    QCPLayer *regionLayer();
    void placeRegionLabels();
    void placeCursors();
    void updateCursorReadout();
    bool grabCursor(QMouseEvent *event);
    void dragCursor(QMouseEvent *event);
    const StoredCurve *curveOf(const GraphKey &key, bool amplitude) const;
    std::optional<GraphKey> pairReference() const;
    std::optional<GraphKey> pairTest() const;
    QList<Resonances::Extremum> findExtrema(const GraphKey &key) const;
    void drawResonanceMarks();
    void removeResonanceItems();
    QCPItemText *markAt(const StoredCurve &curve, double frequency, const QString &text,
                        Qt::Alignment alignment, const QColor &color);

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
    // The points of the run as the instrument gave them, for a change of quantity during it.
    QList<QAChDataSet> livePoints;
    bool liveHeld = false;

    Quantity quantity = Quantity::Amplitude;
    double measuringResistance = 50.0;
    PointSource pointSource;
    QSharedPointer<QCPAxisTicker> amplitudeTicker;
    QSharedPointer<QCPAxisTickerLog> magnitudeTicker;

    RegionScheme regionScheme = RegionScheme::None;
    QList<QPointer<QCPAbstractItem>> regionItems;
    QList<QPointer<QCPItemText>> regionLabels;
    QList<Region> shownRegions;

    bool cursorsShown = false;
    double cursorFrequencies[2] = {0.0, 0.0};
    QPointer<QCPItemStraightLine> cursorLines[2];
    QPointer<QCPItemText> cursorLabels[2];
    QPointer<QCPItemText> cursorText;
    int draggedCursor = -1;
    bool cursorWasDragged = false;
    std::optional<GraphKey> chosenReference;
    std::optional<GraphKey> chosenTest;

    ResonanceMarks marks;

    QActionGroup *quantityGroup = nullptr;
    QActionGroup *regionGroup = nullptr;
    QAction *cursorsToggle = nullptr;
    QAction *resonancesToggle = nullptr;
    QAction *shiftsToggle = nullptr;

    QPointer<QCPCurve> differenceCurve;
    QPointer<QCPAxis> differenceAxis;
    QPointer<QCPItemStraightLine> differenceZero;
};
