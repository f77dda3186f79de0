/*
 * Registers the sweep point types; call before the first queued emission.
 */
#include "qachdataset.h"

void registerQAChDataSetMetaTypes()
{
    qRegisterMetaType<QVector<QAChDataSet>>("QVector<QAChDataSet>");
    qRegisterMetaType<QAChDataSet>("QAChDataSet");
}
