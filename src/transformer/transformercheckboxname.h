#pragma once

#include <QMetaType>
#include <QString>

// Names one curve check box of one object; the chart keeps it with each curve.
struct TransformerCheckBoxName
{
    QString measureName;      // composed measurement name, the curve's legend text
    int transformerIndex = 0; // 0 main object, 1 compared object
    int measureIndex = 0;     // table row, equal to the measurement's list index
    int ampOrPhase = 0;       // 1 amplitude, 2 phase
};

Q_DECLARE_METATYPE(TransformerCheckBoxName)

// Registers the type under the name the object class gives it.
void registerTransformerCheckBoxNameMetaType();
