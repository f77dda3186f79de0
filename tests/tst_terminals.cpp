/*
 * Checks how terminal markings and vector groups typed as text are read into a model of windings,
 * phases and ends. Marking text goes through parseTerminals, four fields of a sweep go through
 * readSweep, which settles the winding of a bare neutral, and readVectorGroup gives the connection
 * that says where the far end of a winding leads. The described() overloads turn the results into
 * short strings, so a data row can state a whole expected model as text. In these tables "-"
 * stands for text that must be refused or for a winding end that does not exist.
 */
#include "analysis/terminals.h"
#include "analysis/vectorgroup.h"
#include "testenv.h"

#include <QApplication>
#include <QtTest>

namespace {

// A terminal of the model in a few characters: "HV A", "LV end B", "MV N".
QString described(const ObjectTerminal &t)
{
    const QString winding = t.winding == Winding::High     ? QStringLiteral("HV")
                            : t.winding == Winding::Middle ? QStringLiteral("MV")
                                                           : QStringLiteral("LV");
    // The neutral is handled before the end flag is looked at, so a neutral reads "HV N" whether
    // or not that flag is set.
    if (t.isNeutral())
        return winding + QStringLiteral(" N");
    return winding + (t.end ? QStringLiteral(" end ") : QStringLiteral(" ")) + QLatin1Char(t.phase);
}

// An empty list gives an empty string, which is how an empty but readable field differs from the
// "-" of a refused one.
QString described(const QList<ObjectTerminal> &list)
{
    QStringList parts;
    for (const ObjectTerminal &t : list)
        parts << described(t);
    return parts.join(QStringLiteral(", "));
}

// The separators stay when a list is empty, so a sweep with nothing linked or grounded reads "HV A
// -> HV N |  | ", trailing space included. Expected strings must keep those spaces.
QString described(const SweepTerminals &s)
{
    return described(s.input) + QStringLiteral(" -> ") + described(s.output) +
           QStringLiteral(" | ") + described(s.linked) + QStringLiteral(" | ") +
           described(s.grounded);
}

} // namespace

class TestTerminals : public QObject
{
    Q_OBJECT
private slots:
    void everyMarkingReadsIntoTheModel_data();
    void everyMarkingReadsIntoTheModel();
    void namesInEveryMarkingReadBack();
    void bareNeutralTakesItsWindingFromTheSweep_data();
    void bareNeutralTakesItsWindingFromTheSweep();
    void vectorGroupInItsUsualForms_data();
    void vectorGroupInItsUsualForms();
    void limbWindingsFollowTheVectorGroup_data();
    void limbWindingsFollowTheVectorGroup();
    void endsJoinAsTheWindingsAreConnected();
};

void TestTerminals::everyMarkingReadsIntoTheModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("model"); // "-" when the field is not read
    // The literals hold Cyrillic letters, so they are converted as UTF-8; row names stay plain
    // ASCII.
    const auto row = [](const char *name, const char *text, const char *model) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(model);
    };
    // Latin, as the program always read it.
    row("Latin HV", "A B C N", "HV A, HV B, HV C, HV N");
    row("Latin LV run together", "abcn", "LV A, LV B, LV C, LV N");
    row("Latin MV", "AmBmCm Nm", "MV A, MV B, MV C, MV N");
    // Case is judged letter by letter: the capital N belongs to HV although the phases before it
    // are LV.
    row("Latin, commas", "a,b; cN", "LV A, LV B, LV C, HV N");
    // GOST, Latin and Cyrillic letters; the neutral 0 (or the letter О) before its sweep decides.
    row("GOST HV starts and ends", "A B C X Y Z", "HV A, HV B, HV C, HV end A, HV end B, HV end C");
    row("GOST HV in Cyrillic", "А В С Х У", "HV A, HV B, HV C, HV end A, HV end B");
    // Cyrillic and Latin letters are mixed here on purpose: Cyrillic letters count as the Latin
    // ones they look like, so у is y, the end of phase B.
    row("GOST LV in Cyrillic", "а в с х у z", "LV A, LV B, LV C, LV end A, LV end B, LV end C");
    row("GOST MV, Cyrillic м", "Aм Bм Cм Xм 0м", "MV A, MV B, MV C, MV end A, MV N");
    row("GOST MV, all Cyrillic", "АмВмСм", "MV A, MV B, MV C");
    row("GOST neutral", "0", "HV N");
    row("GOST neutral as the letter O", "О", "HV N");
    // Repeated neutrals are kept, because two bare zeros can belong to two windings, as the
    // "inductive star-star" sweep further down shows. A repeated phase terminal is dropped
    // instead, see "a b a".
    row("GOST neutral twice stays twice", "0 0", "HV N, HV N");
    // IEC in any case, with the ends of a phase winding.
    row("IEC HV", "1U 1V 1W 1N", "HV A, HV B, HV C, HV N");
    row("IEC LV lower case run together", "2u2v2w2n", "LV A, LV B, LV C, LV N");
    row("IEC tertiary", "3U 3N", "MV A, MV N");
    // The second digit tells start from end: 1U1 is the start of phase A and 1U2 its end.
    row("IEC winding ends", "1U1 1U2 2W2", "HV A, HV end A, LV end C");
    // IEEE in any case; the Cyrillic Н Х У stand for H X Y.
    row("IEEE HV", "H1 H2 H3 H0", "HV A, HV B, HV C, HV N");
    row("IEEE LV", "x1 x2 x3 x0", "LV A, LV B, LV C, LV N");
    row("IEEE tertiary", "Y1 Y0", "MV A, MV N");
    // The digit after the letter decides the marking: У3 is IEEE terminal Y3, while a bare У in
    // the GOST rows is the end of phase B.
    row("IEEE in Cyrillic", "Н1 Х2 У3", "HV A, LV B, MV C");
    // Empty text is a valid field with no terminals, not a failure.
    row("empty", "", "");
    row("repeated", "a b a", "LV A, LV B");
    row("lower-case with m", "am", "-");
    row("letter with a digit no marking has", "A1", "-");
    row("unknown letter", "Q", "-");
    row("IEC number without a phase", "4U", "-");
    // One unreadable word refuses the whole field; the terminals before it are not returned on
    // their own.
    row("unknown word among terminals", "a b c tank", "-");
}

void TestTerminals::everyMarkingReadsIntoTheModel()
{
    QFETCH(QString, text);
    QFETCH(QString, model);
    const auto terminals = parseTerminals(text);
    if (model == QLatin1String("-")) {
        // value_or supplies an empty list, so the message can be built when there is no result,
        // which is the passing case.
        QVERIFY2(!terminals, qPrintable(described(terminals.value_or(QList<ObjectTerminal>()))));
        return;
    }
    // QVERIFY leaves the function on failure, so the optional is not dereferenced when empty.
    QVERIFY(terminals);
    QCOMPARE(described(*terminals), model);
}

// What the plan writes in a marking reads back as the same terminals.
void TestTerminals::namesInEveryMarkingReadBack()
{
    QList<ObjectTerminal> all;
    for (const Winding w : {Winding::High, Winding::Middle, Winding::Low})
        for (const char phase : {'A', 'B', 'C', 'N'})
            all.append({w, phase, false, false});
    // GOST writes the HV and LV neutrals alike as 0. Read without a sweep around them both would
    // come back as HV N, which is why GOST is left out of the read-back loop below.
    QCOMPARE(terminalNames(all, TerminalNotation::Gost),
             QString::fromUtf8("A B C 0 Aм Bм Cм 0м a b c 0"));
    // IEC numbers the middle winding 3 and the low one 2, so a list ordered HV, MV, LV comes out
    // as 1, 3, 2.
    QCOMPARE(terminalNames(all, TerminalNotation::Iec),
             QStringLiteral("1U 1V 1W 1N 3U 3V 3W 3N 2U 2V 2W 2N"));
    QCOMPARE(terminalNames(all, TerminalNotation::Ieee),
             QStringLiteral("H1 H2 H3 H0 Y1 Y2 Y3 Y0 X1 X2 X3 X0"));
    QCOMPARE(terminalNames(all, TerminalNotation::Latin),
             QStringLiteral("A B C N Am Bm Cm Nm a b c n"));
    for (const TerminalNotation n :
         {TerminalNotation::Iec, TerminalNotation::Ieee, TerminalNotation::Latin}) {
        const auto back = parseTerminals(terminalNames(all, n));
        QVERIFY(back);
        QCOMPARE(described(*back), described(all));
    }
    // A single-phase winding runs from its start to its end.
    const QList<ObjectTerminal> singlePhase = {{Winding::High, 'A', false, false},
                                               {Winding::High, 'N', false, false},
                                               {Winding::Low, 'N', false, false}};
    // With the last argument true the neutral is named as the end of the winding: X and x in GOST,
    // H2 and X2 in IEEE. IEC and Latin keep their N.
    QCOMPARE(terminalNames(singlePhase, TerminalNotation::Gost, true), QStringLiteral("A X x"));
    QCOMPARE(terminalNames(singlePhase, TerminalNotation::Ieee, true), QStringLiteral("H1 H2 X2"));
    QCOMPARE(terminalNames(singlePhase, TerminalNotation::Iec, true), QStringLiteral("1U 1N 2N"));
    QCOMPARE(terminalNames(singlePhase, TerminalNotation::Latin, true), QStringLiteral("A N n"));
}

void TestTerminals::bareNeutralTakesItsWindingFromTheSweep_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QString>("grounded");
    QTest::addColumn<QString>("model");
    const auto row = [](const char *name, const char *in, const char *out, const char *linked,
                        const char *grounded, const char *model) {
        QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(out)
                            << QString::fromUtf8(linked) << QString::fromUtf8(grounded)
                            << QString::fromUtf8(model);
    };
    // A lone 0 takes the winding of the terminal at the other side of the sweep: HV for A here, LV
    // for a in the next row.
    row("HV open circuit", "A", "0", "", "", "HV A -> HV N |  | ");
    row("LV open circuit", "a", "0", "", "", "LV A -> LV N |  | ");
    row("reversed", "0", "b", "", "", "LV N -> LV B |  | ");
    // The bare 0 opposite an MV terminal is read as HV N, since the common winding ends in the
    // neutral shared with HV.
    row("common winding of an autotransformer", "Aм", "0", "", "", "MV A -> HV N |  | ");
    // The two zeros get different windings: the output follows the input A to HV, while the linked
    // one follows its neighbours a b c to LV.
    row("short circuit with LV and its neutral linked", "A", "0", "a b c 0", "",
        "HV A -> HV N | LV A, LV B, LV C, LV N | ");
    // Among grounded terminals the zero takes the winding that is not yet named: c covers LV, so 0
    // is HV N. In the next row B covers HV, so 0 is LV N.
    row("inductive star-delta", "A", "a", "", "0 c", "HV A -> LV A |  | HV N, LV C");
    row("inductive delta-star", "A", "a", "", "B 0", "HV A -> LV A |  | HV B, LV N");
    // With two zeros and no phase to go by, the first is HV and the second LV.
    row("inductive star-star", "A", "a", "", "0 0", "HV A -> LV A |  | HV N, LV N");
    row("inductive MV to LV", "Am", "a", "", "0м c", "MV A -> LV A |  | MV N, LV C");
}

void TestTerminals::bareNeutralTakesItsWindingFromTheSweep()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, linked);
    QFETCH(QString, grounded);
    QFETCH(QString, model);
    const auto sweep = readSweep({input, output, linked, grounded});
    QVERIFY(sweep);
    QCOMPARE(described(*sweep), model);
    // Input must be a single terminal, and unreadable text in a field refuses the whole sweep.
    // These two checks do not use the row's data and simply repeat with it.
    QVERIFY(!readSweep({QStringLiteral("A B"), QStringLiteral("0"), {}, {}}));
    QVERIFY(!readSweep({QStringLiteral("A"), QStringLiteral("Q"), {}, {}}));
}

void TestTerminals::vectorGroupInItsUsualForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group"); // in IEC form; "-" when it cannot be read
    const auto row = [](const char *text, const char *group) {
        QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(group);
    };
    row("YNd11", "YNd11");
    row("Yн/Д-11", "YNd11");
    row("Ун/Д-11", "YNd11");
    row("Y/Δ-11", "Yd11");
    // A 0 straight after the star letter means a neutral brought out, not a clock number, so Y0
    // equals YN and the 11 goes to the delta.
    row("Y0/Δ-11", "YNd11");
    row("Yн / Д – 11", "YNd11");
    row("Dyn1", "Dyn1");
    row("Д/Ун-11", "Dyn11");
    row("YNyn0", "YNyn0");
    // The numbers at the end are dealt out in order to the windings after the first: 0 to the
    // second star, 11 to the delta.
    row("Ун/Ун/Д-0-11", "YNyn0d11");
    row("YNyn0d11", "YNyn0d11");
    row("YNa0d11", "YNa0d11");
    row("Ун-авто/Д-0-11", "YNa0d11");
    // An autotransformer given without a clock number gets 0.
    row("YNauto", "YNa0");
    row("Yzn11", "Yzn11");
    row("Dd0", "Dd0");
    row("Ii0", "Ii0");
    row("1/1-0", "Ii0");
    row("YN", "YN");
    // The group is picked out of a longer description, here "three-phase, YNd11, LV winding
    // inside".
    row("Трехфазный, YNd11, обмотка НН внутренняя", "YNd11");
    row("", "-");
    row("звезда-треугольник", "-");
    // 13 is not an hour on the clock, and the text is refused as a whole instead of being read as
    // YNd.
    row("YNd13", "-");
}

void TestTerminals::vectorGroupInItsUsualForms()
{
    QFETCH(QString, text);
    QFETCH(QString, group);
    const auto read = readVectorGroup(text);
    if (group == QLatin1String("-")) {
        // text() is called just when a group was read, so the message is also valid in the passing
        // case.
        QVERIFY2(!read, qPrintable(read ? read->text() : QString()));
        return;
    }
    QVERIFY(read);
    QCOMPARE(read->text(), group);
}

void TestTerminals::limbWindingsFollowTheVectorGroup_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("highLimbs"); // far end on limbs A, B, C; "-" where there is none
    QTest::addColumn<QString>("lowLimbs");
    // The three entries are for limbs A, B and C: "c a b" means the LV windings run a to c, b to a
    // and c to b.
    QTest::newRow("YNd11") << "YNd11"
                           << "N N N"
                           << "c a b";
    QTest::newRow("YNd1") << "YNd1"
                          << "N N N"
                          << "b c a";
    // Hours 5 and 11 are half a turn apart (5 + 6 = 11), which reverses the polarity but leaves
    // the same pairs of terminals on a limb. The same holds for 7 and 1.
    QTest::newRow("YNd5 as d11") << "YNd5"
                                 << "N N N"
                                 << "c a b";
    QTest::newRow("YNd7 as d1") << "YNd7"
                                << "N N N"
                                << "b c a";
    // With the delta on the HV side the direction for a given hour is opposite to that of an LV
    // delta: A runs to B here, while in YNd11 a runs to c.
    QTest::newRow("Dyn11") << "Dyn11"
                           << "B C A"
                           << "n n n";
    QTest::newRow("Dyn1") << "Dyn1"
                          << "C A B"
                          << "n n n";
    QTest::newRow("Dd0") << "Dd0"
                         << "B C A"
                         << "b c a";
    QTest::newRow("Yd11, HV end not brought out") << "Yd11"
                                                  << "- - -"
                                                  << "c a b";
    // A star and a delta are shifted by an odd number of hours, so hour 0 fits no LV winding to
    // the HV limbs and no far end is given.
    QTest::newRow("YNd0, no LV winding on the HV limbs") << "YNd0"
                                                         << "N N N"
                                                         << "- - -";
    QTest::newRow("Yzn11, a zigzag spans two limbs") << "Yzn11"
                                                     << "- - -"
                                                     << "- - -";
    // A single-phase unit has its one winding pair on limb A; limbs B and C must come back empty.
    QTest::newRow("single-phase") << "Ii0"
                                  << "N - -"
                                  << "n - -";
}

void TestTerminals::limbWindingsFollowTheVectorGroup()
{
    QFETCH(QString, group);
    QFETCH(QString, highLimbs);
    QFETCH(QString, lowLimbs);
    const auto read = readVectorGroup(group);
    QVERIFY(read);
    // The result for a limb is optional, and name() is called just when it is present. HV names
    // come in capitals and LV names in small letters, so the two strings cannot be confused.
    const auto limbs = [&](Winding w) {
        QStringList ends;
        for (const char limb : {'A', 'B', 'C'}) {
            const auto end = read->limbFarEnd(w, limb);
            ends << (end ? end->name() : QStringLiteral("-"));
        }
        return ends.join(QLatin1Char(' '));
    };
    QCOMPARE(limbs(Winding::High), highLimbs);
    QCOMPARE(limbs(Winding::Low), lowLimbs);
}

void TestTerminals::endsJoinAsTheWindingsAreConnected()
{
    // Neither optional is checked before use, so both arguments have to be readable text with at
    // least one terminal.
    const auto joined = [](const char *group, const char *terminal) {
        const auto t = parseTerminals(QString::fromUtf8(terminal));
        return readVectorGroup(QString::fromUtf8(group))->joined(t->first()).name();
    };
    QCOMPARE(joined("YNd11", "X"), QStringLiteral("N")); // a star's ends are its neutral
    QCOMPARE(joined("YNd11", "x"), QStringLiteral("c")); // limb A's LV winding runs a to c
    QCOMPARE(joined("YNd1", "x"), QStringLiteral("b"));
    QCOMPARE(joined("Dyn1", "Y"), QStringLiteral("A")); // limb B's HV winding runs B to A
    // H2 reads as phase B in a three-phase marking; the group Ii0 is what makes it the far end of
    // the single winding.
    QCOMPARE(joined("Ii0", "H2"), QStringLiteral("N")); // a single-phase winding's end
    QCOMPARE(joined("Ii0", "x"), QStringLiteral("n"));
    QCOMPARE(joined("YNa0d11", "0м"), QStringLiteral("N")); // the common neutral
    // The start of a winding is not joined to another terminal by the connection, so it comes back
    // unchanged.
    QCOMPARE(joined("YNd11", "B"), QStringLiteral("B"));
}

ORVIX_TEST_MAIN(TestTerminals)
#include "tst_terminals.moc"
