#pragma once

// One second-order filter section (RBJ cookbook forms), direct form I, per channel state.
class Biquad {
public:
    struct Coefficients {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    // Butterworth low-pass: Q = 1/sqrt(2), -3 dB at the cut-off.
    static Coefficients lowPass(double cutoff, double sampleRate);
    // High shelf with slope 1.
    static Coefficients highShelf(double frequency, double gainDB, double sampleRate);

    void setCoefficients(const Coefficients& c) { m_c = c; }
    void reset() { m_x1 = m_x2 = m_y1 = m_y2 = 0; }
    float process(float x)
    {
        const double y = m_c.b0 * x + m_c.b1 * m_x1 + m_c.b2 * m_x2 - m_c.a1 * m_y1 - m_c.a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return static_cast<float>(y);
    }

private:
    Coefficients m_c;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};
