#include "windingmodel.h"

#include <Eigen/Dense>
#include <cmath>

namespace {

using Complex = std::complex<double>;
using Matrix = Eigen::Matrix<Complex, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<Complex, Eigen::Dynamic, 1>;

const double pi = 3.14159265358979323846;

// Eddy currents in the laminations push the flux out of the core as the frequency rises.
Complex coreInductance(const WindingModel::Parameters &p, double omega)
{
    const Complex jwt(0.0, omega * p.coreTimeConstant);
    const Complex s = std::sqrt(jwt);
    const Complex rollOff = std::abs(s) < 1e-6 ? Complex(1.0) : std::tanh(s) / s;
    Complex lm = p.magnetisingInductance * rollOff * Complex(1.0, -p.coreLossTangent);
    if (p.shortedLoopResistance > 0.0 || p.shortedLoopInductance > 0.0) {
        const Complex jw(0.0, omega);
        const Complex zm = jw * lm;
        const Complex zLoop = p.shortedLoopResistance + jw * p.shortedLoopInductance;
        lm = zm * zLoop / (zm + zLoop) / jw;
    }
    return lm;
}

} // namespace

WindingModel::WindingModel(Kind kind) : p(parametersFor(kind)) {}

WindingModel::WindingModel(const Parameters &parameters) : p(parameters) {}

WindingModel::Parameters WindingModel::parametersFor(Kind kind)
{
    Parameters p;
    switch (kind) {
    case Kind::Healthy:
        break;
    case Kind::Deformed:
        p.groundCapacitanceFirst = 16;
        p.groundCapacitanceLast = 23;
        p.groundCapacitanceFactor = 1.2;
        break;
    case Kind::ShortedTurn:
        p.shortedLoopResistance = 2000.0;
        p.shortedLoopInductance = 0.5;
        break;
    }
    return p;
}

bool WindingModel::kindFromName(const QString &name, Kind *kind)
{
    if (name == QLatin1String("healthy"))
        *kind = Kind::Healthy;
    else if (name == QLatin1String("deformed"))
        *kind = Kind::Deformed;
    else if (name == QLatin1String("shorted-turn"))
        *kind = Kind::ShortedTurn;
    else
        return false;
    return true;
}

std::complex<double> WindingModel::transfer(double frequency) const
{
    const int n = p.sections;
    const double omega = 2.0 * pi * frequency;
    const Complex jw(0.0, omega);

    // Branch impedances: the core term is common to every pair of sections, so the magnetising
    // inductance acts on the winding as a whole rather than section by section.
    const Complex coreShare = jw * coreInductance(p, omega) / double(n * n);
    const double resistance =
        p.dcResistance / n * (1.0 + std::sqrt(frequency / p.skinCornerFrequency));
    Matrix z(n, n);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
            const double air = p.leakageInductance * std::pow(p.couplingFactor, std::abs(i - k));
            z(i, k) = jw * air + coreShare + (i == k ? Complex(resistance) : Complex(0.0));
        }
    }
    Matrix yb = z.partialPivLu().inverse();
    const Complex seriesAdmittance =
        jw * p.seriesCapacitance * Complex(1.0, -p.insulationLossTangent);
    for (int i = 0; i < n; ++i)
        yb(i, i) += seriesAdmittance;

    // Section k runs from node k to node k + 1; Y = A Yb A^T written out for that incidence.
    Matrix y = Matrix::Zero(n + 1, n + 1);
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            const Complex v = yb(a, b);
            y(a, b) += v;
            y(a + 1, b + 1) += v;
            y(a, b + 1) -= v;
            y(a + 1, b) -= v;
        }
    }
    for (int k = 0; k < n; ++k) {
        double cg = p.groundCapacitance;
        if (k >= p.groundCapacitanceFirst && k <= p.groundCapacitanceLast)
            cg *= p.groundCapacitanceFactor;
        y(k, k) += jw * cg / 2.0;
        y(k + 1, k + 1) += jw * cg / 2.0;
    }
    y(n, n) += 1.0 / p.loadResistance;

    // Node 0 is held at 1 V by the generator; solve for the others.
    const Matrix yuu = y.block(1, 1, n, n);
    const Vector rhs = -y.block(1, 0, n, 1);
    const Vector v = yuu.partialPivLu().solve(rhs);
    return v(n - 1);
}

WindingModel::Point WindingModel::response(double frequency) const
{
    const Complex h = transfer(frequency);
    return {20.0 * std::log10(std::abs(h)), std::arg(h) * 180.0 / pi};
}
