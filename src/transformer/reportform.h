#pragma once

#include <QString>

// The two forms of the object report: the test report for a client (a summary of the planned
// sweeps and a page per test type and winding) and the full protocol (a page per measurement).
enum class ReportForm { TestReport, FullProtocol };

class ReportForms
{
public:
    // How the form is stored in the settings: "test", "full"; empty for none chosen yet.
    static QString key(ReportForm form);
    static bool fromKey(const QString &key, ReportForm *form);
};
