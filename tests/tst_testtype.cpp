/*
 * Table-driven checks of how a frequency-response sweep is classified from its four terminal
 * fields: input, output, linked and grounded. Each `_data` slot fills a table that Qt Test feeds
 * row by row to the slot of the same name, so column names and types must match the QFETCH calls
 * there. The rows move from classifying one sweep, through sweeps whose meaning depends on the
 * rest of the object's sweeps, to parsing the fields and warning of odd connections. The last slot
 * pins the keys and the Russian names, for which it installs a translator for a short while.
 */
#include "analysis/testtype.h"
#include "testenv.h"

#include <QApplication>
#include <QTranslator>
#include <QtTest>

// QFETCH and addColumn carry values through QVariant, which needs TestType known to the meta-type
// system.
Q_DECLARE_METATYPE(TestType)

class TestTestType : public QObject
{
    Q_OBJECT
private slots:
    void typeOfTerminalSet_data();
    void typeOfTerminalSet();
    void autotransformerWindingsShareTheNeutral_data();
    void autotransformerWindingsShareTheNeutral();
    void objectIsReadAsAutotransformerFromItsSweeps();
    void terminalFieldsAreReadLeniently_data();
    void terminalFieldsAreReadLeniently();
    void implausibleConnectionsAreWarnedOf_data();
    void implausibleConnectionsAreWarnedOf();
    void keysAreStableAndNamesTranslated();
};

void TestTestType::typeOfTerminalSet_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QString>("grounded");
    QTest::addColumn<TestType>("expected");
    // The strings pass through fromUtf8 because some rows hold Cyrillic letters, which a Latin-1
    // conversion would break up.
    const auto row = [](const char *name, const char *in, const char *out, const char *linked,
                        const char *grounded, TestType type) {
        QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(out)
                            << QString::fromUtf8(linked) << QString::fromUtf8(grounded) << type;
    };
    using T = TestType;
    row("HV star line to neutral", "A", "N", "", "", T::EndToEndOpen);
    row("HV delta line to line", "C", "A", "", "", T::EndToEndOpen);
    row("LV delta", "a", "b", "", "", T::EndToEndOpen);
    row("LV star, reversed", "n", "c", "", "", T::EndToEndOpen);
    row("MV", "Bm", "Nm", "", "", T::EndToEndOpen);
    // A ground on the measured end itself does not count as grounding another winding. Compare the
    // row further down where "a" is grounded and the type becomes Other.
    row("measured end grounded is still open", "A", "N", "", "N", T::EndToEndOpen);
    row("HV with LV linked", "A", "N", "a b c", "", T::EndToEndShort);
    row("HV with LV and its neutral linked", "B", "N", "a b c n", "", T::EndToEndShort);
    row("HV with LV and MV linked", "A", "N", "a b c Am Bm Cm", "", T::EndToEndShort);
    row("LV with HV linked", "a", "b", "A B C", "", T::EndToEndShort);
    // A short circuit needs the line terminals of a whole winding linked: "a b c" qualifies, "a"
    // alone does not. A lone "Am" next to a complete "a b c" spoils the set too.
    row("one linked terminal shorts nothing", "A", "N", "a", "", T::Other);
    row("linked on the measured winding", "A", "N", "B C", "", T::Other);
    row("linked with a lone terminal of a third winding", "A", "N", "a b c Am", "", T::Other);
    row("another winding grounded", "A", "N", "", "a", T::Other);
    row("capacitive", "A", "a", "", "", T::CapacitiveInterWinding);
    row("capacitive HV to MV", "B", "Bm", "", "", T::CapacitiveInterWinding);
    row("capacitive MV to LV, reversed", "c", "Cm", "", "", T::CapacitiveInterWinding);
    // Inductive means one grounded terminal on each of the two windings measured, neither of them
    // a lead. For A to a, "N b" gives one on HV and one on LV. "N" alone leaves LV without a
    // ground, "N n Nm" brings in a third winding, and "N a" grounds the output, so those three are
    // Other.
    row("inductive, star-delta", "A", "a", "", "N b", T::InductiveInterWinding);
    row("inductive, star-star", "C", "c", "", "N n", T::InductiveInterWinding);
    row("inductive, MV-LV", "Am", "a", "", "Nm n", T::InductiveInterWinding);
    row("only one winding grounded", "A", "a", "", "N", T::Other);
    row("a third winding grounded", "A", "a", "", "N n Nm", T::Other);
    row("output grounded", "A", "a", "", "N a", T::Other);
    row("inter-winding with terminals linked", "A", "a", "b c", "", T::Other);
    row("input equals output", "A", "A", "", "", T::Other);
    row("empty input", "", "N", "", "", T::Other);
    row("two terminals as input", "A B", "N", "", "", T::Other);
    row("unknown terminal", "Q", "N", "", "", T::Other);
    // The same sweeps in the other markings.
    row("GOST star", "A", "0", "", "", T::EndToEndOpen);
    row("GOST winding start to end", "A", "X", "", "", T::EndToEndOpen);
    // These letters are Cyrillic and only look like Latin a and c.
    row("GOST LV delta, Cyrillic", "а", "с", "", "", T::EndToEndOpen);
    row("GOST short circuit", "B", "0", "a b c", "", T::EndToEndShort);
    // GOST writes the neutral of either winding as 0, so its winding follows from the context.
    // Here the output 0 is the HV neutral, while the 0 linked with "a b c" has to be the LV one,
    // or the measured winding would appear among the linked terminals.
    row("GOST short circuit with the LV neutral", "B", "0", "a b c 0", "", T::EndToEndShort);
    row("GOST inductive star-delta", "A", "a", "", "0 c", T::InductiveInterWinding);
    // The repeated 0 is meaningful: one for the HV neutral, one for the LV neutral. Dropping it as
    // a duplicate would leave a single winding grounded, which is Other.
    row("GOST inductive star-star", "A", "a", "", "0 0", T::InductiveInterWinding);
    row("IEC open circuit", "1U", "1N", "", "", T::EndToEndOpen);
    row("IEC short circuit", "1V", "1N", "2U 2V 2W", "", T::EndToEndShort);
    row("IEC inductive", "1W", "2W", "", "1N 2N", T::InductiveInterWinding);
    row("IEEE open circuit, lower case", "h1", "h0", "", "", T::EndToEndOpen);
    row("IEEE capacitive", "H2", "X2", "", "", T::CapacitiveInterWinding);
    row("IEEE short circuit", "H3", "H0", "X1 X2 X3", "", T::EndToEndShort);
    // One unreadable word makes the sweep Other, even though "a b c" without it would be a short
    // circuit.
    row("unknown word in linked", "A", "N", "a b c tank", "", T::Other);
}

void TestTestType::typeOfTerminalSet()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, linked);
    QFETCH(QString, grounded);
    QFETCH(TestType, expected);
    // The autotransformer argument is left out here, and the table expects windings to be
    // separate: B to Bm counts as capacitive.
    QCOMPARE(testTypeOf(input, output, linked, grounded), expected);
}

void TestTestType::autotransformerWindingsShareTheNeutral_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QString>("grounded");
    QTest::addColumn<TestType>("separate");
    QTest::addColumn<TestType>("autotransformer");
    using T = TestType;
    // In an autotransformer A to Am is a part of one winding, so the sweep runs end to end. With
    // separate windings the same leads span two of them.
    QTest::newRow("series winding") << "A"
                                    << "Am"
                                    << ""
                                    << "" << T::CapacitiveInterWinding << T::EndToEndOpen;
    QTest::newRow("common winding") << "Am"
                                    << "N"
                                    << ""
                                    << "" << T::CapacitiveInterWinding << T::EndToEndOpen;
    QTest::newRow("HV with MV linked") << "A"
                                       << "N"
                                       << "Am Bm Cm"
                                       << "" << T::EndToEndShort << T::EndToEndShort;
    // As separate windings, Am to N joins two windings while terminals are linked, which fits no
    // type. With the neutral shared it runs along the common winding, and "A B C" shorts the unit.
    QTest::newRow("common with HV linked") << "Am"
                                           << "N"
                                           << "A B C"
                                           << "" << T::Other << T::EndToEndShort;
    QTest::newRow("series with tertiary linked") << "A"
                                                 << "Am"
                                                 << "a b c"
                                                 << "" << T::Other << T::EndToEndShort;
    // N grounds the MV side only if MV shares the HV neutral. Otherwise N belongs to a third
    // winding and Am's own winding has no ground, hence Other.
    QTest::newRow("MV to tertiary inductive") << "Am"
                                              << "a"
                                              << ""
                                              << "N b" << T::Other << T::InductiveInterWinding;
    QTest::newRow("HV to tertiary capacitive")
        << "A"
        << "a"
        << ""
        << "" << T::CapacitiveInterWinding << T::CapacitiveInterWinding;
}

void TestTestType::autotransformerWindingsShareTheNeutral()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, linked);
    QFETCH(QString, grounded);
    QFETCH(TestType, separate);
    QFETCH(TestType, autotransformer);
    QCOMPARE(testTypeOf(input, output, linked, grounded, false), separate);
    QCOMPARE(testTypeOf(input, output, linked, grounded, true), autotransformer);
}

void TestTestType::objectIsReadAsAutotransformerFromItsSweeps()
{
    // The fields are in the order input, output, linked, grounded.
    const TerminalSet series{"A", "Am", "", ""};
    const TerminalSet common{"Am", "N", "", ""};
    const TerminalSet threeWindingInductive{"A", "Am", "", "N Nm"};

    // A to Am alone proves nothing, since it could equally be a capacitive sweep between separate
    // windings. The sweep from Am to N is what tips the decision.
    QVERIFY(!looksLikeAutotransformer({series}));
    QVERIFY(looksLikeAutotransformer({series, common}));
    // A separate MV neutral means three windings, whatever else was measured.
    QVERIFY(!looksLikeAutotransformer({series, common, threeWindingInductive}));

    // Types are judged over the whole list: `series` is an open end-to-end sweep next to `common`,
    // but capacitive next to a sweep that names Nm.
    QCOMPARE(testTypesOf({series, common}),
             QList<TestType>({TestType::EndToEndOpen, TestType::EndToEndOpen}));
    QCOMPARE(testTypesOf({series, threeWindingInductive}),
             QList<TestType>({TestType::CapacitiveInterWinding, TestType::InductiveInterWinding}));
}

void TestTestType::terminalFieldsAreReadLeniently_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("names"); // the terminals read, blank-separated; "-" for none
    QTest::newRow("blanks") << "a b c"
                            << "a b c";
    QTest::newRow("commas and run together") << "a,b; cN"
                                             << "a b c N";
    QTest::newRow("MV run together") << "AmBmCm"
                                     << "Am Bm Cm";
    QTest::newRow("Cyrillic look-alikes")
        << QString::fromUtf8("А В С а в с Ам") << "A B C a b c Am";
    // Repeats are dropped and the order of first appearance is kept.
    QTest::newRow("repeated") << "a b a"
                              << "a b";
    QTest::newRow("empty") << ""
                           << "";
    // The m suffix is read only after a capital letter, so "am" fails as a whole instead of
    // yielding "a".
    QTest::newRow("lower-case with m") << "am"
                                       << "-";
    QTest::newRow("digit") << "A1"
                           << "-";
}

void TestTestType::terminalFieldsAreReadLeniently()
{
    QFETCH(QString, text);
    QFETCH(QString, names);
    const auto terminals = parseTerminals(text);
    // A dash marks text that cannot be read, where no list comes back. Empty text is a different
    // case: it gives a list with nothing in it.
    if (names == QLatin1String("-")) {
        QVERIFY(!terminals);
        return;
    }
    QVERIFY(terminals);
    QStringList read;
    for (const ObjectTerminal &t : *terminals)
        read << t.name();
    QCOMPARE(read.join(QLatin1Char(' ')), names);
}

void TestTestType::implausibleConnectionsAreWarnedOf_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QStringList>("warnings"); // the untranslated texts
    // The texts are compared in full, so rewording a warning in the source means changing it here
    // too.
    const QString itself = QStringLiteral("The sweep runs from a terminal to itself.");
    const QString neutral =
        QStringLiteral("The linked terminals include the neutral of the shorted winding: a "
                       "short-circuit sweep links its line terminals only.");
    const QString notOne = QStringLiteral(
        "The linked terminals are not the line terminals of one winding (such as a b c).");
    const QString measured = QStringLiteral("The linked terminals lie on the winding measured.");
    const auto row = [](const char *name, const char *in, const char *out, const char *linked,
                        QStringList warnings) {
        QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(out)
                            << QString::fromUtf8(linked) << warnings;
    };
    row("short circuit", "A", "N", "a b c", {});
    row("short circuit in GOST", "A", "0", "a,b,c", {});
    row("single-phase short circuit", "A", "X", "a x", {});
    // One line terminal with its neutral is a proper single-phase short circuit. The neutral is
    // warned of only when it comes with the three line terminals.
    row("single-phase short circuit to the neutral", "A", "N", "a n", {});
    row("open circuit", "a", "c", "", {});
    row("autotransformer common winding, HV linked", "Am", "N", "A B C", {});
    row("terminal to itself", "A", "A", "", {itself});
    // Terminals are compared after parsing: A and 1U are the same terminal in two markings.
    row("terminal to itself across markings", "A", "1U", "", {itself});
    row("shorted winding's neutral linked", "B", "N", "a b c n", {neutral});
    row("GOST neutral linked", "B", "0", "a b c 0", {neutral});
    row("two of three linked", "A", "N", "a b", {notOne});
    // testTypeOf still classifies this connection as a short circuit; a warning does not change
    // the type.
    row("two windings linked", "A", "N", "a b c Am Bm Cm", {notOne});
    row("winding ends linked", "A", "N", "x y z", {notOne});
    row("the measured winding linked", "A", "N", "A B C", {measured});
    row("short circuit in IEC", "1U", "1N", "2U 2V 2W", {});
    row("short circuit in IEEE", "H1", "H0", "X1,X2,X3", {});
    row("short circuit in Cyrillic", "А", "0", "а в с", {});
    row("IEC neutral linked", "1V", "1N", "2U 2V 2W 2N", {neutral});
    row("IEEE neutral linked", "H2", "H0", "X1 X2 X3 X0", {neutral});
    row("IEEE terminal to itself", "X1", "x1", "", {itself});
    row("IEEE measured winding linked", "H1", "H0", "H1 H2 H3", {measured});
    row("Cyrillic winding ends linked", "А", "0", "х у z", {notOne});
    // With the output unreadable no warning is given, although "a b c n" would earn one beside
    // readable leads.
    row("not terminals", "A", "tank", "a b c n", {});
}

void TestTestType::implausibleConnectionsAreWarnedOf()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, linked);
    QFETCH(QStringList, warnings);
    QCOMPARE(connectionWarnings({input, output, linked, QString()}), warnings);
}

void TestTestType::keysAreStableAndNamesTranslated()
{
    // The Russian names below are listed in this order, because both name lists are filled by
    // walking `keys`.
    const QList<QPair<TestType, QString>> keys = {{TestType::EndToEndOpen, "EEOC"},
                                                  {TestType::EndToEndShort, "EESC"},
                                                  {TestType::CapacitiveInterWinding, "CIW"},
                                                  {TestType::InductiveInterWinding, "IIW"},
                                                  {TestType::Other, "OTHER"}};
    for (const auto &key : keys) {
        QCOMPARE(testTypeKey(key.first), key.second);
        QCOMPARE(testTypeFromKey(key.second), key.first);
    }
    // Keys match by exact case, and a key that is not known falls back to Other instead of
    // failing.
    QCOMPARE(testTypeFromKey("eeoc"), TestType::Other);

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
    QStringList names;
    QStringList shortNames;
    // The names are translated at the moment of the call, so they have to be gathered while the
    // translator is installed.
    for (const auto &key : keys) {
        names << testTypeName(key.first);
        shortNames << testTypeShortName(key.first);
    }
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shortNames, QStringList({QString::fromUtf8("ХХ"), QString::fromUtf8("КЗ"),
                                      QString::fromUtf8("Ёмк."), QString::fromUtf8("Инд."),
                                      QString::fromUtf8("Другая")}));
    QCOMPARE(names, QStringList({QString::fromUtf8("Сквозная, холостой ход"),
                                 QString::fromUtf8("Сквозная, короткое замыкание"),
                                 QString::fromUtf8("Межобмоточная емкостная"),
                                 QString::fromUtf8("Межобмоточная индуктивная"),
                                 QString::fromUtf8("Другая")}));
}

ORVIX_TEST_MAIN(TestTestType)
#include "tst_testtype.moc"
