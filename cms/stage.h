#pragma once
// One step of a colour pipeline, as plain data. Evaluation lives with the
// pipeline code; the profile reader only produces Curves, Matrix and Clut.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "cms/clut.h"
#include "cms/curve.h"

namespace cms {

// The order is fixed: 4/5, 6/7, 8/9 and 10/11 are inverse pairs.
enum class StageKind : uint8_t {
    Curves = 0,
    InverseCurves = 1,
    Matrix = 2,
    Clut = 3,
    LabToXyz = 4,
    XyzToLab = 5,
    LabDecode = 6,
    LabEncode = 7,
    LabDecodeV2 = 8,
    LabEncodeV2 = 9,
    XyzDecode = 10,
    XyzEncode = 11,
    Clamp = 12,
};

// out_r = offsets[r] + Σ_c coefficients[r * columns + c] · in_c, in double.
struct StageMatrix {
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::vector<double> coefficients;  // rows × columns, row-major
    std::vector<double> offsets;       // rows

    friend bool operator==(const StageMatrix&, const StageMatrix&) = default;
};

struct Stage {
    StageKind kind = StageKind::Clamp;
    std::vector<Curve> curves;         // Curves, InverseCurves
    StageMatrix matrix;                // Matrix
    std::shared_ptr<const Clut> clut;  // Clut; shared so that copies stay cheap

    static Stage make(StageKind kind) {
        Stage s;
        s.kind = kind;
        return s;
    }
    static Stage make_curves(std::vector<Curve> curves) {
        Stage s;
        s.kind = StageKind::Curves;
        s.curves = std::move(curves);
        return s;
    }
    static Stage make_inverse_curves(std::vector<Curve> curves) {
        Stage s;
        s.kind = StageKind::InverseCurves;
        s.curves = std::move(curves);
        return s;
    }
    static Stage make_matrix(uint32_t rows, uint32_t columns, std::vector<double> coefficients,
                             std::vector<double> offsets) {
        Stage s;
        s.kind = StageKind::Matrix;
        s.matrix = StageMatrix{rows, columns, std::move(coefficients), std::move(offsets)};
        return s;
    }
    static Stage make_clut(Clut clut) {
        Stage s;
        s.kind = StageKind::Clut;
        s.clut = std::make_shared<const Clut>(std::move(clut));
        return s;
    }
    static Stage make_clut(std::shared_ptr<const Clut> clut) {
        Stage s;
        s.kind = StageKind::Clut;
        s.clut = std::move(clut);
        return s;
    }

    // Equal kind and payload (Clut compared by content).
    friend bool operator==(const Stage& a, const Stage& b) {
        if (a.kind != b.kind || a.curves != b.curves || a.matrix != b.matrix) return false;
        if (a.clut == b.clut) return true;
        return a.clut && b.clut && *a.clut == *b.clut;
    }
};

}  // namespace cms
