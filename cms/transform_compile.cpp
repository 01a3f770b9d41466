/*
 * Turns a Pipeline into a Transform ready for 8-bit conversion. compile_transform simplifies the
 * stages until a pass changes nothing. It then moves a trailing inverse-curve stage, and a Clamp
 * just before it, into fourth-root-spaced output tables. The remaining stages become a
 * shaper-matrix core when they are empty, curves, a matrix, or curves then a matrix. They become a
 * lattice resampled on a fixed grid when a Clut stage exists and the counts fit. Otherwise they
 * stay a stage list in a generic core.
 */
#include <algorithm>
#include <cmath>

#include "cms/engine_math.h"
#include "cms/fatal.h"
#include "cms/pool_sample.h"
#include "cms/transform.h"

namespace cms {

namespace {

bool is_curve_kind(StageKind k) { return k == StageKind::Curves || k == StageKind::InverseCurves; }

bool is_pcs_kind(StageKind k) { return k >= StageKind::LabToXyz && k <= StageKind::XyzEncode; }

// 4/5, 6/7, 8/9 and 10/11 undo each other.
StageKind inverse_partner(StageKind k) { return StageKind(uint8_t(k) ^ 1u); }

bool is_3x3(const Stage& s) {
    return s.kind == StageKind::Matrix && s.matrix.rows == 3 && s.matrix.columns == 3 &&
           s.matrix.coefficients.size() >= 9 && s.matrix.offsets.size() >= 3;
}

bool is_identity_3x3(const StageMatrix& m) {
    for (std::size_t i = 0; i < 9; ++i)
        if (std::fabs(m.coefficients[i] - (i % 4 == 0 ? 1.0 : 0.0)) > 1e-12) return false;
    for (std::size_t r = 0; r < 3; ++r)
        if (std::fabs(m.offsets[r]) > 1e-12) return false;
    return true;
}

Matrix3 linear_part(const StageMatrix& m) {
    Matrix3 out;
    std::copy_n(m.coefficients.begin(), 9, out.begin());
    return out;
}

// first, then second, as one matrix: second·first, with first's offsets
// carried through second.
StageMatrix compose(const StageMatrix& first, const StageMatrix& second) {
    // Applying first and then second to x gives second·(first·x + o1) + o2, so the linear part is
    // second·first and the offset is second·o1 + o2, which the loop builds.
    const Matrix3 product = multiply(linear_part(second), linear_part(first));
    StageMatrix out{3, 3, std::vector<double>(product.begin(), product.end()), std::vector<double>(3, 0.0)};
    for (std::size_t r = 0; r < 3; ++r) {
        double offset = second.offsets[r];
        for (std::size_t k = 0; k < 3; ++k) offset += second.coefficients[r * 3 + k] * first.offsets[k];
        out.offsets[r] = offset;
    }
    return out;
}

// One pass: identities dropped, inverse neighbours cancelled, neighbouring
// 3×3 matrices composed.
std::vector<Stage> simplify_once(std::vector<Stage> stages) {
    std::vector<Stage> kept;
    kept.reserve(stages.size());
    for (Stage& s : stages) {
        // A curve stage is dropped when all of its curves are identities; a stage holding no
        // curves counts as identity too.
        if (is_curve_kind(s.kind) &&
            std::all_of(s.curves.begin(), s.curves.end(), [](const Curve& c) { return c.is_identity(); }))
            continue;
        if (is_3x3(s) && is_identity_3x3(s.matrix)) continue;
        // Matches against the last kept stage rather than the original neighbour, so a pair
        // separated only by dropped identities still cancels.
        if (is_pcs_kind(s.kind) && !kept.empty() && kept.back().kind == inverse_partner(s.kind)) {
            kept.pop_back();
            continue;
        }
        // The new matrix is folded into the kept one; a product that comes out as the identity
        // stays until the next pass removes it.
        if (is_3x3(s) && !kept.empty() && is_3x3(kept.back())) {
            kept.back().matrix = compose(kept.back().matrix, s.matrix);
            continue;
        }
        kept.push_back(std::move(s));
    }
    return kept;
}

// Passes until one changes nothing: a pass can expose more work for the
// next (two matrices that compose to the identity leave an identity, whose
// removal may bring an inverse pair together). Every change removes a stage,
// so this ends.
std::vector<Stage> simplify(std::vector<Stage> stages) {
    for (;;) {
        const std::size_t before = stages.size();
        stages = simplify_once(std::move(stages));
        if (stages.size() == before) return stages;
    }
}

std::vector<float> inverse_output_table(const Curve& curve) {
    std::vector<float> table(Transform::kOutputTableSize);
    for (std::size_t k = 0; k < table.size(); ++k) {
        // Entry k sits at input x^4 with x = k/4095, so entry 2048 lies near 0.0626 and half the
        // entries cover inputs below about 1/16.
        const double x = double(k) / double(Transform::kOutputTableSize - 1);
        const double v = curve.eval_inverse(std::pow(x, 4.0));
        // Clamped to 0..1; a NaN fails the v > 0 test and becomes 0.
        table[k] = float(v > 0.0 ? std::min(v, 1.0) : 0.0);
    }
    return table;
}

uint32_t derived_outputs(const std::vector<Stage>& stages, uint32_t inputs) {
    uint32_t n = inputs;
    for (const Stage& s : stages) {
        // Only matrix rows and Clut outputs change the tally; every other stage is counted as
        // keeping its width.
        if (s.kind == StageKind::Matrix)
            n = s.matrix.rows;
        else if (s.kind == StageKind::Clut && s.clut)
            n = s.clut->output_channels();
    }
    return n;
}

std::optional<ShaperMatrixCore> shaper_matrix(const std::vector<Stage>& stages, uint32_t inputs) {
    const Stage* curves = nullptr;
    const Stage* matrix = nullptr;
    // An empty list is accepted and yields a core with neither tables nor matrix, which copies its
    // inputs to its outputs.
    if (stages.size() == 1 && stages[0].kind == StageKind::Curves)
        curves = &stages[0];
    else if (stages.size() == 1 && stages[0].kind == StageKind::Matrix)
        matrix = &stages[0];
    else if (stages.size() == 2 && stages[0].kind == StageKind::Curves && stages[1].kind == StageKind::Matrix)
        curves = &stages[0], matrix = &stages[1];
    else if (!stages.empty())
        return std::nullopt;
    if (curves && curves->curves.size() != inputs) return std::nullopt;

    ShaperMatrixCore core;
    if (curves) {
        for (const Curve& c : curves->curves) {
            core.curves_256.push_back(c.tabulate_256());
            core.curves_4097.push_back(c.tabulate_4097());
        }
    }
    if (matrix) {
        const StageMatrix& m = matrix->matrix;
        if (m.rows > kMaxPipelineChannels || m.columns > kMaxPipelineChannels || m.offsets.size() < m.rows ||
            m.coefficients.size() < std::size_t(m.rows) * m.columns)
            fatal("matrix stage does not fit the pipeline");
        core.has_matrix = true;
        core.rows = m.rows;
        core.columns = m.columns;
        core.matrix.assign(m.coefficients.begin(), m.coefficients.begin() + std::size_t(m.rows) * m.columns);
        core.offsets.assign(m.offsets.begin(), m.offsets.begin() + m.rows);
    }
    return core;
}

std::vector<uint32_t> lattice_grid(uint32_t inputs) {
    switch (inputs) {
        // Nodes per axis: three inputs give 33³ = 35,937 nodes and four give 17⁴ = 83,521. Any
        // other count gets no grid and ends in the generic core.
        case 1: return {4096};
        case 2: return {33, 33};
        case 3: return {33, 33, 33};
        case 4: return {17, 17, 17, 17};
        default: return {};
    }
}

// Resamples the stages on the grid, nodes in lattice order.
Clut resample(const std::vector<Stage>& stages, std::vector<uint32_t> grid, uint32_t outputs) {
    const uint32_t inputs = uint32_t(grid.size());
    return sample_on_pool(std::move(grid), outputs, [&](std::span<const float> x, std::span<float> out) {
        float work[kMaxPipelineChannels] = {};
        // A node has `inputs` coordinates and the rest of the buffer stays zero; eval_stage
        // returns each stage's output width, which is carried into the next stage.
        std::copy(x.begin(), x.end(), work);
        uint32_t channels = inputs;
        for (const Stage& s : stages) channels = eval_stage(s, work, channels);
        std::copy(work, work + outputs, out.begin());
    });
}

std::vector<std::array<LatticeIndex, 256>> index_tables(const Clut& clut) {
    std::vector<std::array<LatticeIndex, 256>> tables(clut.input_channels());
    for (std::size_t k = 0; k < tables.size(); ++k) {
        for (uint32_t v = 0; v < 256; ++v) {
            const LatticeCell cell = lattice_cell(float(v) / 255.0f, clut.grid()[k]);
            // Storing node·stride lets an evaluator add the per-axis offsets straight into a
            // sample index.
            tables[k][v] = {uint32_t(cell.node * clut.strides()[k]), cell.fraction};
        }
    }
    return tables;
}

}  // namespace

Transform compile_transform(Pipeline pipeline) {
    Transform t;
    t.input_channels = pipeline.input_channels;
    t.output_channels = pipeline.output_channels();
    std::vector<Stage> stages = simplify(std::move(pipeline.stages));

    // Tabulated only when the last stage is inverse curves with one curve per output; otherwise
    // the stages stay whole for the core.
    if (!stages.empty() && stages.back().kind == StageKind::InverseCurves &&
        stages.back().curves.size() == t.output_channels) {
        for (const Curve& c : stages.back().curves) t.output_tables.push_back(inverse_output_table(c));
        stages.pop_back();
        // The tables clamp their input.
        if (!stages.empty() && stages.back().kind == StageKind::Clamp) stages.pop_back();
    }

    const uint32_t inputs = t.input_channels;
    // Checked before the lattice, so stages of the shaper-matrix shape are never resampled,
    // including those left after the output tables were taken.
    if (auto core = shaper_matrix(stages, inputs)) {
        t.core = std::move(*core);
        return t;
    }
    const bool has_clut =
        std::any_of(stages.begin(), stages.end(), [](const Stage& s) { return s.kind == StageKind::Clut; });
    const uint32_t outputs = derived_outputs(stages, inputs);
    std::vector<uint32_t> grid = lattice_grid(inputs);
    // Without a Clut stage, a grid, or an output count in 1..Clut::kMaxChannels, the simplified
    // stages run as they are.
    if (!has_clut || grid.empty() || outputs < 1 || outputs > Clut::kMaxChannels) {
        t.core = GenericCore{Pipeline{std::move(stages), inputs}};
        return t;
    }
    Clut lattice = resample(stages, std::move(grid), outputs);
    // Built only for two or more inputs; one input goes through Clut evaluation.
    if (inputs >= 2) t.index_tables = index_tables(lattice);
    t.core = LatticeCore{std::move(lattice)};
    return t;
}

}  // namespace cms
