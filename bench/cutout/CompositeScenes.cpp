/*
 * Builds the bench's ground-truth pictures. A background is generated from a seeded random
 * generator. Each subject's RGBA render is read from disk, optionally painted with marks inside
 * its opaque area, scaled, and laid over the background with straight-alpha "over". The running
 * union of the subjects' alpha becomes the truth. makeComposites hands compose a seed equal to the
 * scene's position plus one, so a picture comes out the same on every run but changes if scenes
 * are inserted before it; makeEmptyBackgrounds draws each ground without subjects. Pictures are
 * built in float RGB 0…1 and turned into 8-bit RGBA and 8-bit truth only at the end.
 */
#include "CompositeScenes.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <stdexcept>

namespace cutoutbench {

namespace {

// The kinds of backdrop background() can draw; cream is reached only through the low-contrast
// scenes and the empty set.
enum class Ground { plain, gradient, vignette, texture, noise, photo, busy, cream };

// Returns a CV_32FC3 picture of `size` with channels in RGB order, nominally 0…1; noise can push
// values outside, which the final 8-bit conversion saturates. The same ground, size and seed
// always give the same picture, since every random draw comes from the one cv::RNG seeded here.
cv::Mat background(Ground ground, cv::Size size, unsigned seed) {
    cv::RNG rng(seed);
    cv::Mat bg(size, CV_32FC3);
    const int w = size.width, h = size.height;
    switch (ground) {
        case Ground::plain: bg.setTo(cv::Scalar(0.95, 0.95, 0.94)); break;
        case Ground::cream: bg.setTo(cv::Scalar(0.93, 0.89, 0.80)); break;
        case Ground::gradient:
        case Ground::vignette:
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // t runs along a tilted diagonal: 0 at the top-left corner, just under 1 at
                    // the bottom-right; at 1024x768 that corner gives (1023 + 306.8) / (1024 +
                    // 307.2) ≈ 0.999.
                    const float t = float(x + 0.4 * y) / float(w + 0.4 * h);
                    cv::Vec3f c = cv::Vec3f(0.67f, 0.80f, 0.92f) * (1 - t) + cv::Vec3f(0.98f, 0.84f, 0.70f) * t;
                    if (ground == Ground::vignette) {
                        // dx and dy are offsets from the centre as shares of width and height,
                        // each within -0.5…0.5, so the darkening factor falls from 1 at the centre
                        // to 1 - 1.3·0.5 = 0.35 in the corners.
                        const float dx = (x - w / 2.0f) / w, dy = (y - h / 2.0f) / h;
                        c *= 1.0f - 1.3f * (dx * dx + dy * dy);
                    }
                    bg.at<cv::Vec3f>(y, x) = c;
                }
            break;
        case Ground::texture: {
            // Wood-like grain: stretched noise with rings, plus fine grain.
            cv::Mat n(h / 8 + 1, w / 64 + 1, CV_32F);
            rng.fill(n, cv::RNG::UNIFORM, 0.0, 1.0);
            // The coarse grid has one cell per 64 columns and 8 rows, so after the cubic
            // enlargement the noise changes slowly along x and quickly along y, which gives
            // horizontal streaks.
            cv::resize(n, n, size, 0, 0, cv::INTER_CUBIC);
            cv::Mat fine(size, CV_32F);
            rng.fill(fine, cv::RNG::NORMAL, 0.0, 0.04);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Rings: the sine of the streaky noise plus a slow drift down the rows; r
                    // stays within 0…1.
                    const float r = 0.5f + 0.5f * std::sin(18.0f * n.at<float>(y, x) + y * 0.05f);
                    // Brightness between 0.55 and 0.8 before the fine grain (σ 0.04) is added;
                    // unequal channel weights then tint it brown.
                    const float v = 0.55f + 0.25f * r + fine.at<float>(y, x);
                    bg.at<cv::Vec3f>(y, x) = cv::Vec3f(0.95f * v, 0.72f * v, 0.5f * v);
                }
            break;
        }
        case Ground::noise: {
            // A mid grey-green with Gaussian noise of σ 0.09 in each channel; values beyond 0…1
            // are saturated at the end.
            bg.setTo(cv::Scalar(0.6, 0.62, 0.58));
            cv::Mat n(size, CV_32FC3);
            rng.fill(n, cv::RNG::NORMAL, 0.0, 0.09);
            bg += n;
            break;
        }
        case Ground::photo:
        case Ground::busy: {
            // A room: a wall, a table top with a hard edge, things standing
            // about. As a photograph shows it, the room is out of focus and
            // muted; the busy variant is sharp and loud, a deliberately hard
            // case where the background's things compete with the subject.
            const bool busy = ground == Ground::busy;
            bg.setTo(cv::Scalar(0.78, 0.74, 0.66));
            // The table top fills the lower 40 % from row 0.6·h, and its upper side is the hard
            // edge.
            cv::rectangle(bg, {0, h * 6 / 10, w, h}, cv::Scalar(0.42, 0.30, 0.22), cv::FILLED);
            // Each call draws four numbers: a grey level in 0.2…0.9 and three channel values, each
            // pulled towards that grey by 1 - m. With m = 0.45 the photo's things keep 45 % of
            // their distance from grey; the busy ones keep all of it.
            auto colour = [&] {
                const double m = busy ? 1.0 : 0.45;  // saturation kept
                const double grey = rng.uniform(0.2, 0.9);
                return cv::Scalar(grey + m * (rng.uniform(0.0, 1.0) - grey), grey + m * (rng.uniform(0.0, 1.0) - grey),
                                  grey + m * (rng.uniform(0.0, 1.0) - grey));
            };
            // Forty discs anywhere, over the table edge too, with radii from w/40 to w/8: 25 to
            // 127 px at width 1024, since cv::RNG's integer uniform excludes the upper bound.
            for (int i = 0; i < 40; ++i) {
                const cv::Point c(rng.uniform(0, w), rng.uniform(0, h));
                cv::circle(bg, c, rng.uniform(w / 40, w / 8), colour(), cv::FILLED);
            }
            // Six boxes grow from a random corner, up to a fifth of the width and a quarter of the
            // height; any part past the picture is clipped by cv::rectangle.
            for (int i = 0; i < 6; ++i) {
                const cv::Point a(rng.uniform(0, w), rng.uniform(0, h));
                cv::rectangle(bg, a, a + cv::Point(rng.uniform(w / 20, w / 5), rng.uniform(h / 20, h / 4)), colour(),
                              cv::FILLED);
            }
            // The blur sets the focus: σ = w/150 (about 6.8 px at width 1024) for busy, and w/50
            // (about 20.5 px) for photo.
            cv::GaussianBlur(bg, bg, {0, 0}, busy ? w / 150.0 : w / 50.0);
            cv::Mat n(size, CV_32FC3);
            // Light noise of σ 0.02, added after the blur so the room is not perfectly smooth.
            rng.fill(n, cv::RNG::NORMAL, 0.0, 0.02);
            bg += n;
            break;
        }
    }
    return bg;
}

// What a product carries on it: a paper label, a print or a logo, painted
// onto the render inside its outline, so the truth stays the render's alpha.
struct Mark {
    // Whether the mark carries ink bars, a round logo disc or both; none leaves the plain paper
    // colour.
    enum class Print { none, text, logo, textAndLogo };
    // For example, width 0.27 on a 461 px render spans about 124 px.
    double cx, cy, width, height;  // as shares of the render's side
    double angle = 0;              // degrees, about the mark's centre
    // Straight RGB 0…1, the paper's colour wherever no print covers it.
    cv::Vec3f colour{0.97f, 0.96f, 0.93f};
    Print print = Print::text;
    bool round = true;  // wrapped around a cylinder: shaded darker towards its sides
};

// One subject in a scene: the render file <code>.webp in the subjects folder, where its centre
// goes, how large it is, and the marks painted on it first.
struct Placement {
    std::string code;
    // cx is a share of the width and cy of the height; compose takes side as a share of the
    // shorter of the two.
    double cx, cy, side;  // centre and side as shares of the picture's width and height
    // Painted in order, so a later mark covers an earlier one where they overlap.
    std::vector<Mark> marks = {};
};

// Paints `mark` onto `render` (CV_32FC4 straight, square) where the render is
// opaque; partly covered pixels of the outline are left as rendered.
void paint(cv::Mat& render, const Mark& mark) {
    // The render is square, so its column count serves as the side for both axes.
    const float side = float(render.cols);
    const float cx = float(mark.cx) * side, cy = float(mark.cy) * side;
    const float hw = float(mark.width) * side / 2, hh = float(mark.height) * side / 2;
    // Rotation by the mark's angle: u and w below turn the pixel's offset into the mark's axes and
    // divide by the half sizes.
    const float cosA = std::cos(float(mark.angle) * float(CV_PI) / 180.0f);
    const float sinA = std::sin(float(mark.angle) * float(CV_PI) / 180.0f);
    const cv::Vec3f ink(0.18f, 0.2f, 0.26f), logo(0.85f, 0.3f, 0.2f);
    for (int y = 0; y < render.rows; ++y)
        for (int x = 0; x < render.cols; ++x) {
            cv::Vec4f& v = render.at<cv::Vec4f>(y, x);
            // Only nearly opaque pixels take the mark, which leaves the render's outline and its
            // alpha as they were.
            if (v[3] < 0.99f) continue;
            // The pixel in the mark's own frame, u and w from -1 to 1.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float u = (dx * cosA + dy * sinA) / hw, w = (-dx * sinA + dy * cosA) / hh;
            // Anti-aliased over about one pixel at the mark's edge.
            const float cover = std::clamp((1 - std::abs(u)) * hw + 0.5f, 0.0f, 1.0f) *
                                std::clamp((1 - std::abs(w)) * hh + 0.5f, 0.0f, 1.0f);
            // cover is 1 from half a pixel inside the edge, 0.5 on it and 0 half a pixel outside;
            // e.g. hw = 50 and |u| = 0.99 give 0.5 + 0.5 = 1. Pixels with no cover keep the
            // render's colour.
            if (cover <= 0) continue;
            cv::Vec3f c = mark.colour;
            using P = Mark::Print;
            const bool text = mark.print == P::text || mark.print == P::textAndLogo;
            const bool hasLogo = mark.print == P::logo || mark.print == P::textAndLogo;
            // ru and rw are pixel distances from the logo's centre. That centre lies on the mark's
            // axis at w = 0 when the logo is alone, and moves up to w = -0.45 when text shares the
            // mark.
            const float ru = std::abs(u) * hw, rw = (w + (hasLogo && text ? 0.45f : 0.0f)) * hh;
            // The logo is a disc whose radius is 0.32 of the smaller half size.
            if (hasLogo && std::hypot(ru, rw) < 0.32f * std::min(hw, hh)) c = logo;
            // Three ink bars, 0.12 of the half height thick and 0.7 of the half width long. They
            // sit at w = 0.25, 0.5 and 0.72 below a logo, or move up by 0.45 to -0.2, 0.05 and
            // 0.27 without one. Ink is tested after the logo, so it wins where both apply.
            for (const float line : {0.25f, 0.5f, 0.72f})
                if (text && std::abs(u) < 0.7f && std::abs(w - line + (hasLogo ? 0.0f : 0.45f)) < 0.06f) c = ink;
            // Cylinder shading: the factor is 1 on the axis and 0.8 + 0.2·cos 1.4 ≈ 0.83 at the
            // sides.
            if (mark.round) c *= 0.8f + 0.2f * std::cos(u * 1.4f);
            // Blending by cover keeps the mark's edge soft; alpha v[3] is not touched.
            for (int ch = 0; ch < 3; ++ch) v[ch] = v[ch] * (1 - cover) + c[ch] * cover;
        }
}

// Lays the subjects over the background; the truth is their union.
Composite compose(const std::string& dir, std::string name, std::string kind, Ground ground, cv::Size size,
                  const std::vector<Placement>& subjects, unsigned seed, bool tint = false) {
    // The background gets the scene's seed. The truth starts at zero everywhere, which is already
    // the answer for a scene with no subjects.
    cv::Mat picture = background(ground, size, seed);
    cv::Mat truth(size, CV_32F, cv::Scalar(0));
    for (const Placement& s : subjects) {
        // IMREAD_UNCHANGED keeps the alpha channel; a file that reads with fewer than four
        // channels counts as missing.
        cv::Mat render = cv::imread(dir + "/" + s.code + ".webp", cv::IMREAD_UNCHANGED);
        if (render.empty() || render.channels() != 4) throw std::runtime_error("missing render " + s.code);
        // OpenCV reads BGRA, while the picture is built in RGB.
        cv::cvtColor(render, render, cv::COLOR_BGRA2RGBA);
        // For example, 0.6 at 1024x768 gives lround(460.8) = 461 px.
        const int side = int(std::lround(s.side * std::min(size.width, size.height)));
        // Cubic when enlarging, area averaging when shrinking.
        cv::resize(render, render, {side, side}, 0, 0, side > render.cols ? cv::INTER_CUBIC : cv::INTER_AREA);
        cv::Mat f;
        render.convertTo(f, CV_32FC4, 1.0 / 255.0);
        // Marks are painted at the final size, so their anti-aliasing is in output pixels.
        for (const Mark& m : s.marks) paint(f, m);
        // The top-left corner is placed so the render's centre lands at (cx·width, cy·height). It
        // may be negative or lie past the picture, which lets scenes cut a subject at the border.
        const cv::Point origin(int(s.cx * size.width) - side / 2, int(s.cy * size.height) - side / 2);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int px = origin.x + x, py = origin.y + y;
                // Pixels outside the picture are dropped, so the truth holds only the visible part
                // of a subject.
                if (px < 0 || py < 0 || px >= size.width || py >= size.height) continue;
                cv::Vec4f v = f.at<cv::Vec4f>(y, x);
                // Cubic resizing can overshoot, so alpha is clamped to 0…1 before it weights
                // anything.
                const float a = std::clamp(v[3], 0.0f, 1.0f);
                cv::Vec3f colour(v[0], v[1], v[2]);
                // Beige on cream: the subject pulled towards the backdrop.
                if (tint) colour = colour * 0.35f + cv::Vec3f(0.85f, 0.78f, 0.64f) * 0.65f;
                cv::Vec3f& out = picture.at<cv::Vec3f>(py, px);
                // Straight-alpha over, laid onto what is already there, so a later placement
                // covers an earlier one.
                out = colour * a + out * (1 - a);
                float& t = truth.at<float>(py, px);
                // Union of coverage: two half-covered layers give 0.5 + 0.5·0.5 = 0.75.
                t = a + t * (1 - a);
            }
    }
    cv::Mat rgb8, rgba, truth8;
    // Scaling by 255 saturates, so values beyond 0…1 are clipped.
    picture.convertTo(rgb8, CV_8UC3, 255.0);
    // The added alpha channel is filled with 255, so the picture is fully opaque.
    cv::cvtColor(rgb8, rgba, cv::COLOR_RGB2RGBA);
    truth.convertTo(truth8, CV_8U, 255.0);
    return {std::move(name), std::move(kind), rgba, truth8};
}

}  // namespace

// Builds every scene in a fixed order; compose throws std::runtime_error at the first render that
// cannot be read with four channels.
std::vector<Composite> makeComposites(const std::string& dir) {
    const cv::Size normal(1024, 768), square(1024, 1024), large(2560, 1920);
    std::vector<Composite> all;
    // The seed is the number of scenes already built plus one, so the n-th scene, counted from 1,
    // always draws from seed n.
    auto add = [&](std::string name, std::string kind, Ground g, cv::Size size, std::vector<Placement> subjects,
                   bool tint = false) {
        all.push_back(
            compose(dir, std::move(name), std::move(kind), g, size, subjects, unsigned(all.size() + 1), tint));
    };
    // One product per backdrop, the classic studio shots and harder ones.
    add("cup-plain", "plain", Ground::plain, normal, {{"2615", 0.5, 0.5, 0.6}});
    add("apple-plain", "plain", Ground::plain, square, {{"1f34e", 0.5, 0.5, 0.55}});
    add("sneaker-plain", "plain", Ground::plain, normal, {{"1f45f", 0.5, 0.55, 0.7}});
    add("camera-plain", "plain", Ground::plain, normal, {{"1f4f7", 0.45, 0.5, 0.5}});
    add("handbag-plain", "plain", Ground::plain, square, {{"1f45c", 0.5, 0.5, 0.6}});
    add("teapot-gradient", "gradient", Ground::gradient, normal, {{"1fad6", 0.5, 0.5, 0.65}});
    add("dog-gradient", "gradient", Ground::gradient, square, {{"1f415", 0.5, 0.55, 0.7}});
    add("cupcake-gradient", "gradient", Ground::gradient, normal, {{"1f9c1", 0.4, 0.5, 0.55}});
    add("trophy-vignette", "vignette", Ground::vignette, normal, {{"1f3c6", 0.5, 0.5, 0.6}});
    add("parrot-vignette", "vignette", Ground::vignette, square, {{"1f99c", 0.5, 0.5, 0.6}});
    add("tophat-vignette", "vignette", Ground::vignette, normal, {{"1f3a9", 0.55, 0.5, 0.5}});
    add("cat-texture", "texture", Ground::texture, normal, {{"1f408", 0.5, 0.5, 0.65}});
    add("guitar-texture", "texture", Ground::texture, square, {{"1f3b8", 0.5, 0.5, 0.7}});
    add("backpack-texture", "texture", Ground::texture, normal, {{"1f392", 0.5, 0.5, 0.6}});
    add("sunflower-texture", "texture", Ground::texture, normal, {{"1f33b", 0.45, 0.5, 0.6}});
    add("teddy-noise", "noise", Ground::noise, normal, {{"1f9f8", 0.5, 0.5, 0.6}});
    add("snail-noise", "noise", Ground::noise, square, {{"1f40c", 0.5, 0.5, 0.6}});
    add("gem-noise", "noise", Ground::noise, normal, {{"1f48e", 0.5, 0.5, 0.45}});
    add("basketball-photo", "photo", Ground::photo, normal, {{"1f3c0", 0.5, 0.5, 0.5}});
    add("seedling-photo", "photo", Ground::photo, square, {{"1f331", 0.5, 0.5, 0.6}});
    add("bicycle-photo", "photo", Ground::photo, normal, {{"1f6b2", 0.5, 0.5, 0.7}});
    add("basket-photo", "photo", Ground::photo, normal, {{"1f9fa", 0.5, 0.5, 0.6}});
    add("two-on-photo", "photo", Ground::photo, normal, {{"1f408", 0.3, 0.55, 0.45}, {"1f415", 0.72, 0.55, 0.45}});
    add("apple-busy", "busy", Ground::busy, normal, {{"1f34e", 0.5, 0.5, 0.5}});
    // Holes inside the subject: handle, ring, doughnut.
    add("mug-handle", "holes", Ground::gradient, normal, {{"1f37a", 0.5, 0.5, 0.6}});
    add("ring-hole", "holes", Ground::plain, square, {{"1f48d", 0.5, 0.5, 0.6}});
    add("doughnut-hole", "holes", Ground::busy, normal, {{"1f369", 0.5, 0.5, 0.6}});
    // Subjects cut by the picture's border.
    add("dog-border", "border", Ground::gradient, normal, {{"1f415", 0.2, 0.75, 0.9}});
    add("guitar-border", "border", Ground::texture, normal, {{"1f3b8", 0.85, 0.5, 1.1}});
    add("cup-border", "border", Ground::plain, square, {{"2615", 0.5, 0.9, 0.75}});
    // Low contrast: beige on cream.
    add("cookie-cream", "low-contrast", Ground::cream, normal, {{"1f36a", 0.5, 0.5, 0.55}}, true);
    add("teapot-cream", "low-contrast", Ground::cream, square, {{"1fad6", 0.5, 0.5, 0.6}}, true);
    // Several subjects.
    add("three-products", "several", Ground::plain, normal,
        {{"2615", 0.2, 0.5, 0.35}, {"1f34e", 0.5, 0.5, 0.3}, {"1f4f7", 0.8, 0.5, 0.3}});
    add("two-on-busy", "several", Ground::busy, normal, {{"1f408", 0.3, 0.55, 0.45}, {"1f415", 0.72, 0.55, 0.45}});
    // Labelled products: light paper labels, prints and logos that a model
    // may take for the backdrop showing through; some touch the border.
    using P = Mark::Print;
    // Aggregate initialisation follows the field order cx, cy, width, height, angle, colour,
    // print, round. Fields left out keep their defaults: off-white paper, text print, wrapped
    // round.
    const Mark bottleLabel{0.66, 0.64, 0.27, 0.3, -39};
    const Mark sakeLabel{0.65, 0.63, 0.32, 0.32, 0, {0.98f, 0.96f, 0.9f}, P::textAndLogo};
    const Mark jarLabel{0.5, 0.53, 0.5, 0.22};
    const Mark boxLabel{0.34, 0.62, 0.26, 0.2, 27, {0.98f, 0.98f, 0.97f}, P::text, false};
    const Mark shirtPrint{0.5, 0.7, 0.34, 0.22, 0, {0.97f, 0.97f, 0.95f}, P::textAndLogo, false};
    const Mark mugLabel{0.44, 0.6, 0.36, 0.32, 0, {0.96f, 0.95f, 0.9f}, P::logo};
    const Mark cupLogo{0.47, 0.8, 0.3, 0.1, 0, {0.97f, 0.96f, 0.94f}, P::text};
    const Mark lotionLabel{0.5, 0.69, 0.38, 0.3};
    const Mark juiceLabel{0.42, 0.56, 0.22, 0.26, 14, {0.98f, 0.98f, 0.96f}, P::text, false};
    add("bottle-label-plain", "labels", Ground::plain, normal, {{"1f37e", 0.5, 0.5, 0.8, {bottleLabel}}});
    add("bottle-label-border", "labels", Ground::plain, normal, {{"1f37e", 0.62, 0.72, 1.0, {bottleLabel}}});
    add("sake-label-plain", "labels", Ground::plain, square, {{"1f376", 0.45, 0.5, 0.75, {sakeLabel}}});
    add("jar-label-gradient", "labels", Ground::gradient, normal, {{"1fad9", 0.5, 0.5, 0.7, {jarLabel}}});
    add("jar-label-photo", "labels", Ground::photo, normal, {{"1fad9", 0.5, 0.5, 0.65, {jarLabel}}});
    add("box-label-plain", "labels", Ground::plain, normal, {{"1f4e6", 0.5, 0.5, 0.75, {boxLabel}}});
    add("box-label-border", "labels", Ground::gradient, normal, {{"1f4e6", 0.08, 0.5, 0.8, {boxLabel}}});
    add("shirt-print-plain", "labels", Ground::plain, normal, {{"1f455", 0.5, 0.5, 0.8, {shirtPrint}}});
    add("shirt-print-photo", "labels", Ground::photo, square, {{"1f455", 0.5, 0.5, 0.75, {shirtPrint}}});
    add("shirt-print-border", "labels", Ground::plain, normal, {{"1f455", 0.5, 0.75, 1.0, {shirtPrint}}});
    add("mug-logo-plain", "labels", Ground::plain, normal, {{"1f37a", 0.5, 0.5, 0.75, {mugLabel}}});
    add("cup-logo-photo", "labels", Ground::photo, normal, {{"2615", 0.5, 0.5, 0.7, {cupLogo}}});
    // The two can scenes get no painted mark.
    add("can-label-plain", "labels", Ground::plain, square, {{"1f96b", 0.5, 0.5, 0.7}});
    add("can-label-border", "labels", Ground::gradient, normal, {{"1f96b", 0.5, 0.2, 0.8}});
    add("lotion-label-gradient", "labels", Ground::gradient, normal, {{"1f9f4", 0.5, 0.5, 0.7, {lotionLabel}}});
    add("juicebox-label-photo", "labels", Ground::photo, normal, {{"1f9c3", 0.5, 0.5, 0.7, {juiceLabel}}});
    add("two-bottles-border", "labels", Ground::plain, normal,
        {{"1f37e", 0.3, 0.7, 0.9, {bottleLabel}}, {"1f376", 0.72, 0.72, 0.8, {sakeLabel}}});
    // Large pictures.
    add("cup-large", "large", Ground::plain, large, {{"2615", 0.5, 0.5, 0.6}});
    add("parrot-large", "large", Ground::photo, large, {{"1f99c", 0.5, 0.5, 0.6}});
    return all;
}

// The eight grounds with no subjects, all at 1024x768 and seeded from 100 to 107, so their random
// draws differ from the scenes' seeds 1 upwards. With no placements no file is read, which is why
// the folder passed to compose is empty.
std::vector<Composite> makeEmptyBackgrounds() {
    const cv::Size normal(1024, 768);
    std::vector<Composite> all;
    const std::pair<const char*, Ground> grounds[] = {{"plain", Ground::plain},       {"cream", Ground::cream},
                                                      {"gradient", Ground::gradient}, {"vignette", Ground::vignette},
                                                      {"texture", Ground::texture},   {"noise", Ground::noise},
                                                      {"photo", Ground::photo},       {"busy", Ground::busy}};
    unsigned seed = 100;
    for (const auto& [name, ground] : grounds)
        all.push_back(compose({}, std::string("empty-") + name, "empty", ground, normal, {}, seed++));
    return all;
}

}  // namespace cutoutbench
