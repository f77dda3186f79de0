/*
 * Turns a transformer unit and one connection of leads into a linear network and computes its
 * voltage ratio at a given frequency. The constructor does the work that does not depend on
 * frequency: build numbers the nodes, merges the joined ones, gives each group its place in the
 * equations and lists the capacitors and section inductances. transfer fills a fresh matrix from
 * those tables on each call, solves it and changes no member, and amplitudeDb puts its result in
 * decibels. When build stops early the tables are incomplete, and the valid flag is what keeps
 * transfer away from them.
 */
#include "transformermodel.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using Complex = std::complex<double>;
using Matrix = Eigen::Matrix<Complex, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<Complex, Eigen::Dynamic, 1>;

const double pi = 3.14159265358979323846;

// Follows the parents up to the node that is its own parent. On the way it points visited nodes at
// their grandparents to shorten later searches, so even a lookup writes to parent.
int findRoot(std::vector<int> &parent, int n)
{
    while (parent[size_t(n)] != n) {
        parent[size_t(n)] = parent[size_t(parent[size_t(n)])];
        n = parent[size_t(n)];
    }
    return n;
}

// Hangs the higher root under the lower one, so the root of a group is its smallest node number. A
// tank joined to terminal 3 therefore has root 3, which is why build compares with
// findRoot(parent, tank) and not with the tank's own number.
void join(std::vector<int> &parent, int a, int b)
{
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b)
        parent[size_t(std::max(a, b))] = std::min(a, b);
}

// Eddy currents in the laminations push the flux out of the core as the frequency rises.
Complex coreRollOff(double omega, double timeConstant)
{
    // The factor tanh(s)/s with s = sqrt(jωτ) tends to 1 as s goes to 0. The cut-off returns that
    // limit where the quotient would end in 0/0.
    const Complex s = std::sqrt(Complex(0.0, omega * timeConstant));
    return std::abs(s) < 1e-6 ? Complex(1.0) : std::tanh(s) / s;
}

// The short-range coupling summed over every pair of a coil's sections, so that the coil's
// short-range inductance comes out as given whatever its number of sections.
double localSum(const TransformerUnit::Coil &coil)
{
    // For two sections and a decay of 6.5 the sum is 2 + 2·exp(-3.25), about 2.08.
    const int n = coil.sections();
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            sum += std::exp(-coil.localDecay * std::abs(i - j) / n);
    return sum;
}

} // namespace

TransformerModel::TransformerModel(const TransformerUnit &unit, const UnitConnection &connection)
    : u(unit), leads(connection)
{
    build(connection);
}

// Returns -1 for a terminal the unit lacks and keeps the message of the first failure only.
// Callers must test valid before they use the result as an index.
int TransformerModel::nodeOf(const UnitTerminal &terminal)
{
    const int node = u.terminalNode(terminal);
    if (node < 0 && valid) {
        valid = false;
        problem =
            QStringLiteral("the unit %1 has no terminal %2").arg(u.vectorGroup, terminal.name());
    }
    return node;
}

void TransformerModel::build(const UnitConnection &connection)
{
    // Node numbers: the unit's, the coils' inner nodes, the tank, the instrument's ground, and
    // one pseudo-node per limb for its flux.
    int nodes = u.nodeCount();
    std::vector<std::vector<int>> coilNodes;
    coilLimbNodes.assign(size_t(nodes), -1);
    for (const TransformerUnit::Coil &coil : u.coils) {
        // A coil of n sections gets n + 1 entries: its two end nodes, which other coils may share,
        // and n - 1 new nodes of its own. coilLimbNodes grows in step with nodes, so it stays
        // indexed by node number.
        std::vector<int> list{coil.start};
        for (int k = 1; k < coil.sections(); ++k) {
            list.push_back(nodes++);
            coilLimbNodes.push_back(coil.limb);
        }
        list.push_back(coil.end);
        coilNodes.push_back(list);
    }
    // transfer derives the other numbers from instrumentGround: the tank is one below it and the
    // flux node of limb p is 1 + p above it, so this order must stay. A YNd11 unit has 7 terminals
    // and 72 inner nodes, which puts the tank at 79, the ground at 80 and the fluxes at 81 to 83.
    const int tank = nodes++;
    instrumentGround = nodes++;
    coilLimbNodes.resize(size_t(nodes), -1);
    const int firstFlux = nodes;
    nodes += u.limbs;
    coilLimbNodes.resize(size_t(nodes), -1);

    parent.resize(size_t(nodes));
    std::iota(parent.begin(), parent.end(), 0);
    const int input = nodeOf(connection.input);
    const int output = nodeOf(connection.output);
    QList<int> linked;
    for (const UnitTerminal &t : connection.linked)
        linked.append(nodeOf(t));
    QList<int> grounded;
    for (const UnitTerminal &t : connection.grounded)
        grounded.append(nodeOf(t));
    // Missing terminals are held as -1 up to here, and joining them would index parent out of
    // range.
    if (!valid)
        return;
    for (int n : linked)
        join(parent, n, linked.first());
    for (int n : grounded)
        join(parent, n, tank);
    inputNode = findRoot(parent, input);
    outputNode = findRoot(parent, output);
    // Tested after all the joins, so an input that is grounded through a terminal linked to it is
    // caught too.
    if (inputNode == findRoot(parent, tank)) {
        valid = false;
        problem = QStringLiteral("the input terminal is grounded");
        return;
    }
    const char inputPhase = connection.input.phase;
    badLead = u.badGroundLeadPhase != 0 && inputPhase == u.badGroundLeadPhase;

    // A joined group of nodes is local to a limb when every node in it lies inside a coil of
    // that limb; everything else is solved together.
    std::vector<int> owner(size_t(nodes), -2);
    for (int n = 0; n < nodes; ++n) {
        const int root = findRoot(parent, n);
        const int limb = coilLimbNodes[size_t(n)];
        int &o = owner[size_t(root)];
        if (limb < 0 || (o != -2 && o != limb))
            o = -1;
        else if (o == -2)
            o = limb;
    }
    const int tankRoot = findRoot(parent, tank);
    std::vector<int> rootSlot(size_t(nodes), -1);
    int next = 0;
    rootSlot[size_t(instrumentGround)] = next++;
    for (int n = 0; n < nodes; ++n) {
        const int root = findRoot(parent, n);
        if (root != n || root == tankRoot || root == inputNode || root == instrumentGround)
            continue;
        if (owner[size_t(root)] == -1)
            rootSlot[size_t(root)] = next++;
    }
    shared = next;
    limbs.assign(size_t(u.limbs), Limb());
    // Each limb's local slots must be contiguous, because transfer takes them out as one block.
    // For YNd11 with nothing linked or grounded there are 10 shared slots (the ground, six
    // terminals, three fluxes) and 24 per limb, 82 in all.
    for (int p = 0; p < u.limbs; ++p) {
        limbs[size_t(p)].localFrom = next;
        for (int n = 0; n < nodes; ++n) {
            if (findRoot(parent, n) == n && owner[size_t(n)] == p && n != tankRoot)
                rootSlot[size_t(n)] = next++;
        }
        limbs[size_t(p)].localTo = next;
    }
    unknowns = next;
    rootSlot[size_t(inputNode)] = rootSlot[size_t(instrumentGround)];
    slot.resize(size_t(nodes));
    driven.resize(size_t(nodes));
    for (int n = 0; n < nodes; ++n) {
        const int root = findRoot(parent, n);
        slot[size_t(n)] = rootSlot[size_t(root)];
        driven[size_t(n)] = root == inputNode;
    }
    for (int p = 0; p < u.limbs; ++p)
        fluxSlot.push_back(slot[size_t(firstFlux + p)]);

    for (int c = 0; c < u.coils.size(); ++c) {
        const TransformerUnit::Coil &coil = u.coils[c];
        const std::vector<int> &list = coilNodes[size_t(c)];
        for (int k = 0; k < coil.sections(); ++k) {
            capacitors.push_back({list[size_t(k)], list[size_t(k + 1)], coil.seriesCapacitance[k]});
            // Half of a section's capacitance to ground sits at each of its ends, so an inner node
            // collects a half from both neighbouring sections.
            capacitors.push_back({list[size_t(k)], tank, coil.groundCapacitance[k] / 2.0});
            capacitors.push_back({list[size_t(k + 1)], tank, coil.groundCapacitance[k] / 2.0});
        }
    }
    for (int t = 0; t < u.terminals.size(); ++t)
        capacitors.push_back({t, tank, u.terminalCapacitance[t]});
    for (const TransformerUnit::CoilGap &gap : u.gaps) {
        const TransformerUnit::Coil &inner = u.coils[gap.inner];
        const TransformerUnit::Coil &outer = u.coils[gap.outer];
        const int outerSections = outer.sections();
        // The gap is spread in equal shares over the outer coil's nodes, each tied to the inner
        // node nearest in height. With 16 outer and 10 inner sections, node 5 is at height 0.3125
        // and meets inner node 3, since 3.125 rounds to 3.
        for (int i = 0; i <= outerSections; ++i) {
            const double height = double(i) / outerSections;
            const int j = int(std::lround(height * inner.sections()));
            double c = gap.capacitance / (outerSections + 1);
            if (height >= gap.scaleFrom && height <= gap.scaleTo)
                c *= gap.scale;
            capacitors.push_back({coilNodes[size_t(gap.outer)][size_t(i)],
                                  coilNodes[size_t(gap.inner)][size_t(j)], c});
        }
    }

    // Each limb's sections with their air inductance matrix.
    for (int p = 0; p < u.limbs; ++p) {
        Limb &limb = limbs[size_t(p)];
        std::vector<int> coilOf;
        std::vector<int> indexOf;
        for (int c = 0; c < u.coils.size(); ++c) {
            const TransformerUnit::Coil &coil = u.coils[c];
            if (coil.limb != p)
                continue;
            const int n = coil.sections();
            for (int k = 0; k < n; ++k) {
                limb.sections.push_back({coilNodes[size_t(c)][size_t(k)],
                                         coilNodes[size_t(c)][size_t(k + 1)], coil.turns / n,
                                         coil.resistance / n});
                coilOf.push_back(c);
                indexOf.push_back(k);
            }
        }
        const size_t m = limb.sections.size();
        limb.inductance.assign(m * m, 0.0);
        std::vector<double> sums;
        for (const TransformerUnit::Coil &coil : u.coils)
            sums.push_back(localSum(coil));
        for (size_t a = 0; a < m; ++a) {
            const TransformerUnit::Coil &ca = u.coils[coilOf[a]];
            for (size_t b = 0; b < m; ++b) {
                const TransformerUnit::Coil &cb = u.coils[coilOf[b]];
                const double ta = limb.sections[a].turns;
                const double tb = limb.sections[b].turns;
                double l = 0.0;
                if (coilOf[a] == coilOf[b]) {
                    const int n = ca.sections();
                    // Dividing by the coil's sum makes the short-range terms add up to
                    // localInductance while all scales are 1; the second part adds turns² · area
                    // over the whole coil. The geometric mean of the two scales keeps the matrix
                    // symmetric.
                    l = ca.localInductance / sums[size_t(coilOf[a])] *
                            std::sqrt(ca.localScale[indexOf[a]] * ca.localScale[indexOf[b]]) *
                            std::exp(-ca.localDecay * std::abs(indexOf[a] - indexOf[b]) / n) +
                        ta * tb * ca.area;
                } else {
                    // Coils shifted against each other lose coupling in proportion: a shift of 0.1
                    // coil heights leaves 0.9, and one of a full height or more leaves none.
                    const double overlap =
                        std::max(0.0, 1.0 - std::abs(ca.axialShift - cb.axialShift));
                    l = ta * tb * std::min(ca.area, cb.area) * overlap;
                }
                limb.inductance[a * m + b] = l;
            }
        }
    }
}

std::complex<double> TransformerModel::transfer(double frequency) const
{
    if (!valid)
        return 1e-5;
    // The lower limit keeps ω above zero, since the core term below divides by jω.
    const double omega = 2.0 * pi * std::max(frequency, 1e-3);
    const Complex jw(0.0, omega);
    Matrix y = Matrix::Zero(unknowns, unknowns);
    Vector rhs = Vector::Zero(unknowns);
    // Adds one coefficient to the nodal equations. A slot of -1 is the tank at zero volts, so its
    // row and column drop out. A driven column stands for the ground's voltage plus 1 V: the
    // coefficient goes to the ground's column and its constant part moves to the right-hand side.
    // A driven row is added to the ground's row, where the generator's current cancels.
    const auto stamp = [&](int row, int column, Complex value) {
        const int r = slot[size_t(row)];
        const int c = slot[size_t(column)];
        if (r < 0 || c < 0)
            return;
        y(r, c) += value;
        if (driven[size_t(column)])
            rhs(r) -= value;
    };
    const auto admittance = [&](int a, int b, Complex value) {
        stamp(a, a, value);
        stamp(b, b, value);
        stamp(a, b, -value);
        stamp(b, a, -value);
    };

    // Multiplied out this is ω·tanδ + jω, so the loss tangent appears as a positive conductance
    // beside each capacitance.
    const Complex insulation = jw * Complex(1.0, -u.insulationLossTangent);
    for (const Capacitor &c : capacitors)
        admittance(c.a, c.b, insulation * c.capacitance);
    const int tank = instrumentGround - 1;
    admittance(outputNode, instrumentGround, 1.0 / u.loadResistance);
    // The lead's resistance and inductance are in series, so they are summed before the inversion.
    // The voltage across them lifts the instrument's ground off the tank.
    const Complex lead = badLead ? u.badGroundLeadResistance + jw * u.badGroundLeadInductance
                                 : u.groundLeadResistance + jw * u.groundLeadInductance;
    admittance(instrumentGround, tank, 1.0 / lead);

    // Eddy currents in the conductors and the structure take a fixed part of the air flux's
    // energy each cycle: no resonance of a real winding is as sharp as that of its copper alone.
    const Complex air = jw * Complex(1.0, -u.windingLossFactor);
    // The factor is 2 at the corner frequency and 11 at a hundred times it.
    const double skin = 1.0 + std::sqrt(std::max(frequency, 0.0) / u.skinCornerFrequency);
    for (int p = 0; p < u.limbs; ++p) {
        const Limb &limb = limbs[size_t(p)];
        const int m = int(limb.sections.size());
        Matrix z(m, m);
        for (int a = 0; a < m; ++a)
            for (int b = 0; b < m; ++b)
                z(a, b) = air * limb.inductance[size_t(a * m + b)];
        Vector turns(m);
        for (int a = 0; a < m; ++a) {
            z(a, a) += limb.sections[size_t(a)].resistance * skin;
            turns(a) = limb.sections[size_t(a)].turns;
        }
        // The section currents are yb · (V_start - V_end - turns · ψ), with ψ the EMF per turn of
        // the limb. The four node stamps below carry the voltage part and w = yb · turns carries
        // the ψ part.
        const Matrix yb = z.partialPivLu().inverse();
        const Vector w = yb * turns;
        for (int a = 0; a < m; ++a) {
            const Section &sa = limb.sections[size_t(a)];
            for (int b = 0; b < m; ++b) {
                const Section &sb = limb.sections[size_t(b)];
                const Complex v = yb(a, b);
                stamp(sa.start, sb.start, v);
                stamp(sa.end, sb.end, v);
                stamp(sa.start, sb.end, -v);
                stamp(sa.end, sb.start, -v);
            }
            // The flux of the limb drives every section with its EMF per turn.
            const int flux = instrumentGround + 1 + p;
            stamp(sa.start, flux, -w(a));
            stamp(sa.end, flux, w(a));
            stamp(flux, sa.start, -w(a));
            stamp(flux, sa.end, w(a));
        }
        const int f = fluxSlot[size_t(p)];
        // Completes the flux row, which sets the ampere-turns of the sections against the
        // reluctance terms added below. Eigen's dot conjugates its first argument, which changes
        // nothing here because the turns are real.
        y(f, f) += turns.dot(w);
    }

    // The magnetic circuit: F = R φ, with φ = ψ / jω for the EMF per turn ψ.
    Eigen::MatrixXd g = Eigen::MatrixXd::Identity(u.limbs, u.limbs) / u.returnReluctance;
    for (int p = 0; p + 1 < u.limbs; ++p) {
        g(p, p) += 1.0 / u.yokeReluctance;
        g(p + 1, p + 1) += 1.0 / u.yokeReluctance;
        g(p, p + 1) -= 1.0 / u.yokeReluctance;
        g(p + 1, p) -= 1.0 / u.yokeReluctance;
    }
    Eigen::MatrixXd reluctance = g.inverse();
    for (int p = 0; p < u.limbs; ++p)
        reluctance(p, p) += u.limbReluctance[p];
    const Complex core =
        1.0 / (coreRollOff(omega, u.coreTimeConstant) * Complex(1.0, -u.coreLossTangent) * jw);
    for (int p = 0; p < u.limbs; ++p)
        for (int q = 0; q < u.limbs; ++q)
            y(fluxSlot[size_t(p)], fluxSlot[size_t(q)]) += reluctance(p, q) * core;
    for (const TransformerUnit::ShortedLoop &loop : u.shortedLoops) {
        const int f = fluxSlot[size_t(loop.limb)];
        // The loop counts as one turn of the HV scale, so ψ itself drives its current.
        y(f, f) += 1.0 / (loop.resistance + jw * loop.inductance);
    }

    // Each limb's inner nodes are eliminated on their own; what is left couples the limbs.
    Matrix s = y.topLeftCorner(shared, shared);
    Vector sr = rhs.head(shared);
    for (const Limb &limb : limbs) {
        const int m = limb.localTo - limb.localFrom;
        if (m == 0)
            continue;
        const Eigen::PartialPivLU<Matrix> lu(y.block(limb.localFrom, limb.localFrom, m, m));
        const Matrix x = lu.solve(y.block(limb.localFrom, 0, m, shared));
        const Vector xr = lu.solve(rhs.segment(limb.localFrom, m));
        const auto coupling = y.block(0, limb.localFrom, shared, m);
        s.noalias() -= coupling * x;
        sr.noalias() -= coupling * xr;
    }
    const Vector v = s.partialPivLu().solve(sr);
    const Complex ground = v(slot[size_t(instrumentGround)]);
    Complex out = 0.0;
    // An output joined to the input sits 1 V above the ground, which makes the ratio exactly 1. A
    // grounded output has no slot and stays at 0, so the result is then minus the ground's
    // voltage.
    if (driven[size_t(outputNode)])
        out = ground + 1.0;
    else if (slot[size_t(outputNode)] >= 0)
        out = v(slot[size_t(outputNode)]);
    return out - ground;
}

double TransformerModel::amplitudeDb(double frequency) const
{
    // The lower limit avoids the logarithm of zero and bounds the result at -240 dB.
    return 20.0 * std::log10(std::max(std::abs(transfer(frequency)), 1e-12));
}
