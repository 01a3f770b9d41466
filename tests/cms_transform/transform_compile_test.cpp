// Simplification and the choice of core when a pipeline is compiled.

#include <gtest/gtest.h>

#include <cmath>

#include "cms/transform.h"
#include "test_profiles.h"

namespace cms {
namespace {

// identity3 builds a 3x3 identity matrix with zero offsets, and curves3 builds three equal gamma
// curves; compilation is expected to drop both when gamma is 1.0, as the first case below shows.
Stage identity3() { return Stage::make_matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}); }
Stage curves3(double g) { return Stage::make_curves(std::vector<Curve>(3, Curve::gamma_curve(g))); }
// A 5-point-per-axis table with three outputs that rotates the channels (out0 = in1, out1 = in2,
// out2 = in0), so it is never an identity and cannot be simplified away.
Stage clut3to3() {
    return Stage::make_clut(Clut::sample(
        {5, 5, 5}, 3, [](std::span<const float> x, std::span<float> o) { o[0] = x[1], o[1] = x[2], o[2] = x[0]; }));
}

// Maps the alternative held in Transform::core to the names the cases compare against; any
// alternative other than the two tested is reported as Generic.
const char* core_name(const Transform& t) {
    if (std::holds_alternative<ShaperMatrixCore>(t.core)) return "ShaperMatrix";
    if (std::holds_alternative<LatticeCore>(t.core)) return "Lattice";
    return "Generic";
}

// Each case compiles a small pipeline and checks which core was chosen, whether output tables were
// split off, and the shaper or generic details that apply to that core.
TEST(CompileTransform, ShapesAndSimplification) {
    // Each curve is a two-entry table {0, 1}, a straight line from 0 to 1, so the stage acts as
    // identity curves just like gamma 1.0.
    const Stage table_identity = Stage::make_curves(std::vector<Curve>(3, Curve::from_table({0, 1})));
    struct Case {
        const char* name;
        uint32_t inputs;
        std::vector<Stage> stages;
        const char* core;
        // Expected length of both shaper curve tables (the 256 and 4097 entry ones); 0 means every
        // curve was removed as identity.
        std::size_t shaper_curves;
        bool shaper_matrix;
        // True when trailing inverse curves (and a clamp just before them) are expected to become
        // output tables instead of staying in the core.
        bool output_tables;
        std::string generic_stages;  // Generic only
    } cases[] = {
        {"identity curves and matrix vanish",
         3,
         {curves3(1.0), identity3(), table_identity},
         "ShaperMatrix",
         0,
         false,
         false,
         ""},
        {"curves only", 3, {curves3(2.2)}, "ShaperMatrix", 3, false, false, ""},
        {"matrix only",
         3,
         {Stage::make_matrix(3, 3, {0, 1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0})},
         "ShaperMatrix",
         0,
         true,
         false,
         ""},
        {"two matrices become one",
         3,
         {curves3(2.2), Stage::make_matrix(3, 3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 0}),
          Stage::make_matrix(3, 3, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5}, {0.1, 0, 0})},
         "ShaperMatrix",
         3,
         true,
         false,
         ""},
        {"RGB to RGB: inverse curves become output tables",
         3,
         {curves3(2.2), Stage::make_matrix(3, 3, {0.9, 0.1, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}),
          Stage::make_inverse_curves(std::vector<Curve>(3, Curve::gamma_curve(1.8)))},
         "ShaperMatrix",
         3,
         true,
         true,
         ""},
        {"inverse pairs cancel",
         3,
         {Stage::make(StageKind::XyzToLab), Stage::make(StageKind::LabToXyz), Stage::make(StageKind::LabEncode),
          Stage::make(StageKind::LabDecode)},
         "ShaperMatrix",
         0,
         false,
         false,
         ""},
        {"a trailing clamp goes with the output tables",
         3,
         {curves3(2.2), clut3to3(), Stage::make(StageKind::Clamp),
          Stage::make_inverse_curves(std::vector<Curve>(3, Curve::gamma_curve(1.8)))},
         "Lattice",
         0,
         false,
         true,
         ""},
        {"no table: generic",
         3,
         {Stage::make(StageKind::XyzToLab), Stage::make(StageKind::LabEncodeV2)},
         "Generic",
         0,
         false,
         false,
         "XyzToLab, LabEncodeV2"},
        {"curves of the wrong count: generic",
         3,
         {Stage::make_curves({Curve::gamma_curve(2)})},
         "Generic",
         0,
         false,
         false,
         "Curves"},
        {"a partner not directly before stays",
         3,
         {Stage::make(StageKind::XyzToLab), Stage::make(StageKind::Clamp), Stage::make(StageKind::LabToXyz)},
         "Generic",
         0,
         false,
         false,
         "XyzToLab, Clamp, LabToXyz"},
        {"identity matrix between partners",
         3,
         {Stage::make(StageKind::XyzToLab), identity3(), Stage::make(StageKind::LabToXyz),
          Stage::make(StageKind::Clamp)},
         "Generic",
         0,
         false,
         false,
         "Clamp"},
        {"matrices composing to the identity vanish, and the pair around them cancels",
         3,
         {Stage::make(StageKind::XyzToLab), Stage::make_matrix(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 0.5}, {0, 0, 0}),
          Stage::make_matrix(3, 3, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 2}, {0, 0, 0}), Stage::make(StageKind::LabToXyz),
          Stage::make(StageKind::Clamp)},
         "Generic",
         0,
         false,
         false,
         "Clamp"},
        {"an offset undone by the next matrix vanishes too",
         3,
         {curves3(2.2), Stage::make_matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.25, -0.5, 0}),
          Stage::make_matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.25, 0.5, 0})},
         "ShaperMatrix",
         3,
         false,
         false,
         ""},
        {"five inputs with a table: generic",
         5,
         {Stage::make_clut(Clut::sample({2, 2, 2, 2, 2}, 1, [](auto, std::span<float> o) { o[0] = 0.5f; }))},
         "Generic",
         0,
         false,
         false,
         "Clut"},
    };
    // The shaper fields are only checked when the core is ShaperMatrixCore, and the stage list
    // only when it is GenericCore, so the other expected fields of a case are ignored for other
    // cores.
    for (auto& c : cases) {
        const Transform t = compile_transform(Pipeline{c.stages, c.inputs});
        EXPECT_STREQ(core_name(t), c.core) << c.name;
        EXPECT_EQ(t.has_output_tables(), c.output_tables) << c.name;
        if (const auto* sm = std::get_if<ShaperMatrixCore>(&t.core)) {
            // Both curve tables must hold the same count; with gamma 2.2 on three channels that is
            // 3.
            EXPECT_EQ(sm->curves_256.size(), c.shaper_curves) << c.name;
            EXPECT_EQ(sm->curves_4097.size(), c.shaper_curves) << c.name;
            EXPECT_EQ(sm->has_matrix, c.shaper_matrix) << c.name;
        }
        if (const auto* g = std::get_if<GenericCore>(&t.core)) {
            // kinds_text lists the remaining stage kinds joined by ", ", e.g. "XyzToLab, Clamp,
            // LabToXyz", and the cases compare that whole string.
            EXPECT_EQ(testing::kinds_text(g->pipeline.stages), c.generic_stages) << c.name;
        }
    }
}

// Two affine stages x -> M1 x + o1 then x -> M2 x + o2 must merge into M2 M1 and M2 o1 + o2, with
// matrices stored row-major.
TEST(CompileTransform, MergedMatrixIsTheProduct) {
    const Transform t =
        compile_transform(Pipeline{{Stage::make_matrix(3, 3, {1, 2, 0, 0, 1, 0, 0, 0, 1}, {0.5, 0, 0}),
                                    Stage::make_matrix(3, 3, {2, 0, 0, 0, 3, 0, 1, 0, 1}, {0, 0.25, 0})},
                                   3});
    const auto& sm = std::get<ShaperMatrixCore>(t.core);
    // Row 2 of M2 is (1, 0, 1); times the columns of M1 it gives (1, 2, 1), and rows 0 and 1 give
    // (2, 4, 0) and (0, 3, 0).
    EXPECT_EQ(sm.matrix, (std::vector<float>{2, 4, 0, 0, 3, 0, 1, 2, 1}));
    // M2 o1 = (2*0.5, 0, 1*0.5) = (1, 0, 0.5), plus o2 = (0, 0.25, 0) gives (1, 0.25, 0.5).
    EXPECT_EQ(sm.offsets, (std::vector<float>{1, 0.25f, 0.5f}));
}

// Whatever the grid per input count, the lattice must span the whole unit
// cube (both ends of every axis are nodes), stay small enough to build per
// conversion, and reproduce what it resampled.
TEST(CompileTransform, LatticeSpansTheUnitCubeForEveryInputCount) {
    for (uint32_t inputs = 1; inputs <= 4; ++inputs) {
        SCOPED_TRACE(inputs);
        // Multilinear on 2 points per axis: exact on any finer lattice too.
        const auto f = [](std::span<const float> x, std::span<float> o) {
            o[0] = 0.1f, o[1] = 0.9f;
            for (std::size_t k = 0; k < x.size(); ++k) o[0] += 0.2f * x[k], o[1] -= 0.15f * float(k + 1) * x[k];
        };
        // The source table has only 2 points per axis and 2 outputs; the compiler may pick a finer
        // grid, which the checks below allow.
        const Stage table = Stage::make_clut(Clut::sample(std::vector<uint32_t>(inputs, 2), 2, f));
        const Transform t = compile_transform(Pipeline{{table}, inputs});
        const auto* lattice = std::get_if<LatticeCore>(&t.core);
        ASSERT_NE(lattice, nullptr);
        const Clut& clut = lattice->clut;
        ASSERT_EQ(clut.input_channels(), inputs);
        EXPECT_EQ(clut.output_channels(), 2u);
        for (uint32_t points : clut.grid()) EXPECT_GE(points, 2u);
        // The lattice is capped at 2^20 sample values in total, which keeps the build per
        // conversion bounded even for four inputs.
        EXPECT_LE(clut.samples().size(), std::size_t(1) << 20);
        // Index tables are expected only for two or more inputs; a single-input lattice gets none.
        EXPECT_EQ(t.index_tables.size(), inputs >= 2 ? inputs : 0u);

        // The all-zero and all-one corners test both ends of every axis; 20 more points are spread
        // over the cube.
        std::vector<std::vector<float>> points = {std::vector<float>(inputs, 0.0f), std::vector<float>(inputs, 1.0f)};
        for (int i = 0; i < 20; ++i) {
            std::vector<float> x(inputs);
            // Coordinates are multiples of 1/19 in [0, 1]; e.g. i = 1, k = 1 gives (7 + 13) % 20 =
            // 0, so 0.0.
            for (uint32_t k = 0; k < inputs; ++k) x[k] = float((i * 7 + int(k) * 13) % 20) / 19.0f;
            points.push_back(x);
        }
        for (const auto& x : points) {
            float got[2], want[2];
            clut.eval(x.data(), got);
            f(x, want);
            EXPECT_NEAR(got[0], want[0], 1e-5);
            EXPECT_NEAR(got[1], want[1], 1e-5);
        }
    }
}

TEST(CompileTransform, IndexTablesLocateEveryByte) {
    const Transform t = compile_transform(Pipeline{{clut3to3()}, 3});
    ASSERT_EQ(t.index_tables.size(), 3u);
    const auto& lattice = std::get<LatticeCore>(t.core).clut;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // s is the sample stride of axis k, and last_cell is the index of the final cell: a
        // 5-point axis has cells 0..3, so last_cell is 3.
        const uint32_t s = lattice.strides()[k], last_cell = lattice.grid()[k] - 2;
        const auto& table = t.index_tables[k];
        // Every byte lands in a cell of the axis, at the byte's position,
        // and later bytes never land before earlier ones.
        float previous = -1.0f;
        for (unsigned v = 0; v < 256; ++v) {
            const LatticeIndex cell = table[v];
            // The offset must point at a node of axis k, so it must be a whole number of strides.
            ASSERT_EQ(cell.offset % s, 0u) << v;
            ASSERT_LE(cell.offset / s, last_cell) << v;
            ASSERT_GE(cell.fraction, 0.0f) << v;
            ASSERT_LE(cell.fraction, 1.0f) << v;
            const float position = float(cell.offset / s) + cell.fraction;
            // The expected position is v/255 across last_cell + 1 cells: for 5 points, v = 128
            // gives 128/255 * 4 ≈ 2.008, i.e. cell 2 with fraction about 0.008.
            ASSERT_NEAR(position, float(v) / 255.0f * float(last_cell + 1), 1e-4) << v;
            ASSERT_GE(position, previous) << v;
            previous = position;
        }
        // Both ends are nodes; 255 uses the last cell with fraction 1.
        EXPECT_EQ(table[0].offset, 0u);
        EXPECT_EQ(table[0].fraction, 0.0f);
        // Byte 255 stays in the last cell with fraction 1 instead of pointing one cell past the
        // end of the axis.
        EXPECT_EQ(table[255].offset, last_cell * s);
        EXPECT_EQ(table[255].fraction, 1.0f);
    }
}

// The clut in the middle keeps the core a lattice, while the trailing gamma-2.0 inverse curves
// become output tables.
TEST(CompileTransform, OutputTablesUseFourthPowerSpacing) {
    const Transform t = compile_transform(Pipeline{
        {curves3(2.2), clut3to3(), Stage::make_inverse_curves(std::vector<Curve>(3, Curve::gamma_curve(2.0)))}, 3});
    ASSERT_EQ(t.output_tables.size(), 3u);
    const auto& table = t.output_tables[0];
    // Each output table has 4096 entries, with index 0 for 0 and index 4095 for 1.
    ASSERT_EQ(table.size(), 4096u);
    // Zero is compared exactly, and the top entry only to float precision.
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[4095], 1.0f);
    // entry k = inverse((k/4095)^4) = (k/4095)^2 for gamma 2.
    EXPECT_FLOAT_EQ(table[2048], float(std::pow(2048.0 / 4095.0, 2.0)));
}

TEST(CompileTransform, ProfilePipelines) {
    const Profile rgb = testing::srgb_like();
    const Profile cmyk = testing::lut_cmyk();
    const auto RC = RenderingIntent::RelativeColorimetric;

    auto to_cmyk = build_pipeline(rgb, cmyk, RC, false);
    // The pipeline is moved out of the result that build_pipeline returns before it is compiled.
    Transform t = compile_transform(std::move(to_cmyk).value());
    const auto* lattice = std::get_if<LatticeCore>(&t.core);
    ASSERT_NE(lattice, nullptr);
    // RGB into this CMYK profile resamples to 33 points per input axis with four outputs and no
    // output tables.
    EXPECT_EQ(lattice->clut.grid(), (std::vector<uint32_t>{33, 33, 33}));
    EXPECT_EQ(lattice->clut.output_channels(), 4u);
    EXPECT_FALSE(t.has_output_tables());

    // The soft proof: RGB → CMYK, clamp, CMYK → RGB ends in the RGB inverse
    // curves; the clamp is not last after their removal, so it is resampled.
    Pipeline proof = build_pipeline(rgb, cmyk, RC, false).value();
    // A clamp joins the two halves, so the combined pipeline runs RGB to CMYK, clamp, then CMYK to
    // RGB.
    proof.stages.push_back(Stage::make(StageKind::Clamp));
    Pipeline back = build_pipeline(cmyk, rgb, RC, false).value();
    proof.stages.insert(proof.stages.end(), back.stages.begin(), back.stages.end());
    const Transform pt = compile_transform(proof);
    ASSERT_TRUE(std::holds_alternative<LatticeCore>(pt.core));
    // The back half ends in the RGB inverse curves, which become three output tables.
    EXPECT_EQ(pt.output_tables.size(), 3u);

    // RGB to RGB: curves, a matrix and output tables. Into the same profile
    // the colorant matrix meets its own inverse, and both vanish.
    Profile other_rgb = rgb;
    (*other_rgb.colorants)[1] += 0.05;
    // Each destination is paired with whether a matrix is expected to survive compilation.
    const std::pair<const Profile*, bool> destinations[] = {{&other_rgb, true}, {&rgb, false}};
    for (const auto& [destination, has_matrix] : destinations) {
        const Transform rt = compile_transform(build_pipeline(rgb, *destination, RC, false).value());
        const auto* sm = std::get_if<ShaperMatrixCore>(&rt.core);
        ASSERT_NE(sm, nullptr) << has_matrix;
        EXPECT_EQ(sm->curves_256.size(), 3u);
        EXPECT_EQ(sm->has_matrix, has_matrix);
        EXPECT_TRUE(rt.has_output_tables());
    }
}

}  // namespace
}  // namespace cms
