/*
 * Tests the dialog that takes a report's conclusion, first by itself and then through the main
 * window's PDF command. Since exec() blocks, whatever acts on the open dialog is handed to
 * whenModal beforehand, and answers to other prompts are queued in a ScriptedPrompts, which also
 * records what was asked. The PDF test is one sequence: its second report depends on the
 * conclusion kept by the first.
 */
#include "common/reportconclusiondialog.h"
#include "mainwindowharness.h"
#include "modaldialog.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>

using namespace Harness;

// The conclusion asked before a report is built: where the typing goes, what Esc does to typed
// text, and what the window does with the answer.
class TestReportConclusion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installCatalog(); }
    void typingGoesIntoTheConclusion();
    void escapeAsksBeforeDroppingTypedText();
    void pdfAsksConclusionAndKeepsIt();
};

void TestReportConclusion::typingGoesIntoTheConclusion()
{
    // Braces are needed here: with parentheses the line would declare a function taking a
    // function, not a dialog.
    ReportConclusionDialog dialog{QString()};
    QString typed;
    QWidget *focused = nullptr;
    // Registered before exec(), which returns only once this callback has closed the dialog. The
    // captured locals outlive that call.
    ModalDialog::whenModal([&](QDialog *d) {
        focused = d->focusWidget();
        // A Space or Return typed straight away is text, never a press of a button.
        QTest::keyClicks(d->focusWidget(), QStringLiteral("Windings OK "));
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        typed = static_cast<ReportConclusionDialog *>(d)->conclusion();
        d->accept();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(focused, dialog.textEdit());
    // The trailing space and the newline from Return both survive, so conclusion() must hand the
    // text back untrimmed.
    QCOMPARE(typed, QStringLiteral("Windings OK \n"));
}

void TestReportConclusion::escapeAsksBeforeDroppingTypedText()
{
    ScriptedPrompts user;
    // Starts with text already in it. Esc may drop that without asking, because nothing was typed
    // in this dialog.
    ReportConclusionDialog untouched(QStringLiteral("Как в прошлый раз"));
    ModalDialog::whenModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    QCOMPARE(untouched.exec(), int(QDialog::Rejected));
    QVERIFY(user.prompts.isEmpty());

    ReportConclusionDialog dialog{QString()};
    // One answer per Esc, in order: No keeps the dialog open, Yes lets the second Esc close it as
    // rejected.
    user.buttons << QMessageBox::No << QMessageBox::Yes;
    bool keptOpen = false;
    ModalDialog::whenModal([&](QDialog *d) {
        QTest::keyClicks(d->focusWidget(), QStringLiteral("text"));
        QTest::keyClick(d, Qt::Key_Escape);
        // Has to be read between the two presses, as the second one closes the dialog.
        keptOpen = d->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(keptOpen);
    QCOMPARE(user.kinds(), (QStringList{QStringLiteral("question"), QStringLiteral("question")}));
    QCOMPARE(user.prompts[0].defaultButton, QMessageBox::No);
}

void TestReportConclusion::pdfAsksConclusionAndKeepsIt()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTransformer *object = window.currentObject();
    ObjectRecord r = object->getRecord();
    // Gives the object a comment beforehand, so the check below can show that the conclusion goes
    // on a new line after it and replaces nothing.
    r.commonComments = QStringLiteral("Бак заземлен.");
    object->setRecord(r);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    user.paths << pdf;
    user.conclusions << QStringLiteral("Деформаций не выявлено.");
    user.conclusionKept = true;
    trigger(window, "pdfObject");
    QCOMPARE(user.kinds(), (QStringList{QStringLiteral("windowModalSaveFileName"),
                                        QStringLiteral("reportConclusion")}));
    QVERIFY(QFile::exists(pdf));
    const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(object->getRecord().commonComments,
             QStringLiteral("Бак заземлен.\nЗаключение от %1: Деформаций не выявлено.").arg(date));
    QVERIFY(object->isModified());
    // The PDF's text is checked only where pdftotext is installed; the other checks run
    // regardless. The "-" argument sends the text to standard output.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput())
                    .contains(QStringLiteral("Деформаций не выявлено.")));
    }

    // The next report starts from the same conclusion; cancelling it writes nothing.
    user.prompts.clear();
    // Clearing the prompts restarts the indexes: 0 is the file name, 1 the conclusion, whose
    // recorded text is what the dialog offered.
    user.conclusionAccepted = false;
    const QString second = out.filePath(QStringLiteral("second.pdf"));
    user.paths << second;
    trigger(window, "pdfObject");
    QCOMPARE(user.prompts.size(), 2);
    QCOMPARE(user.prompts[1].text, QStringLiteral("Деформаций не выявлено."));
    QVERIFY(!QFile::exists(second));
}

ORVIX_TEST_MAIN(TestReportConclusion)
#include "tst_reportconclusion.moc"
