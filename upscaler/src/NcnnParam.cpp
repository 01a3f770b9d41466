/*
 * Parses the text model description. It reads a magic number, a layer count and a blob count, then
 * one line per layer: type, name, input and output counts, the blob names, and key=value
 * parameters up to the end of the line. Tokens splits the text into words and reports whether the
 * current line holds more, which is how a layer's parameters are bounded. One set of produced blob
 * names, kept across all layers, checks that every input was made earlier and that no blob is made
 * twice. Every failure returns an Error naming the layer.
 */
#include "upscaler/src/NcnnParam.h"

#include <charconv>
#include <cmath>
#include <set>

namespace velmora::upscale {
namespace {

constexpr int kMagic = 7767517;
// Keys at or below this one introduce arrays: -23300 - key.
constexpr int kArrayKeyBase = -23300;
// Far above any real network; keeps a damaged count from asking for memory.
constexpr long kMaxLayers = 100000;
// This limit and the next one let a damaged count fail early instead of asking for memory.
constexpr long kMaxBlobsPerLayer = 4096;
constexpr long kMaxArrayLength = 65536;

class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    // The next whitespace-separated word, empty at the end of the text.
    std::string_view next() {
        while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // True when the rest of the current line holds another word.
    bool more_on_line() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) ++pos_;
        // Only spaces, tabs and CR are skipped here, not newlines, so a newline ends the line's
        // words.
        return pos_ < text_.size() && text_[pos_] != '\n';
    }

private:
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool parse_long(std::string_view word, long& out) {
    if (word.empty()) return false;
    // The whole word must be consumed, so "12x" is rejected. from_chars accepts a leading '-' but
    // not '+'.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

bool parse_number(std::string_view word, double& out) {
    if (word.empty()) return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // from_chars for double also accepts "inf" and "nan", so the isfinite check is what rejects
    // them.
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

Error damaged(const std::string& where, const std::string& what) {
    return Error{"damaged model description (" + where + "): " + what};
}

// "key=value" or "key=count,v1,v2,…".
Result<void> parse_param(std::string_view word, const std::string& where, NcnnLayer& layer) {
    const std::size_t eq = word.find('=');
    long key = 0;
    if (eq == std::string_view::npos || !parse_long(word.substr(0, eq), key))
        return damaged(where, "bad parameter \"" + std::string(word) + "\"");
    std::string_view value = word.substr(eq + 1);
    NcnnValue parsed;
    if (key <= kArrayKeyBase) {
        // Example: key −23310 becomes −23300 − (−23310) = 10.
        key = kArrayKeyBase - key;
        parsed.array = true;
        const std::size_t comma = value.find(',');
        long count = 0;
        // With no comma, substr(0, npos) takes the whole value, so "-23310=0" gives an empty
        // array.
        if (!parse_long(value.substr(0, comma), count) || count < 0 || count > kMaxArrayLength)
            return damaged(where, "bad array length in \"" + std::string(word) + "\"");
        // Each pass removes one element and its comma. Too few elements make parse_number fail on
        // an empty word; too many leave text, which the check after the loop rejects.
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        for (long i = 0; i < count; ++i) {
            const std::size_t next = value.find(',');
            double number = 0;
            if (!parse_number(value.substr(0, next), number))
                return damaged(where, "bad array in \"" + std::string(word) + "\"");
            parsed.numbers.push_back(number);
            value = next == std::string_view::npos ? std::string_view() : value.substr(next + 1);
        }
        if (!value.empty()) return damaged(where, "array longer than its count in \"" + std::string(word) + "\"");
    } else {
        double number = 0;
        // Negative keys above kArrayKeyBase match neither form, so they are rejected.
        if (key < 0 || !parse_number(value, number))
            return damaged(where, "bad parameter \"" + std::string(word) + "\"");
        parsed.numbers.push_back(number);
    }
    // The emplace check also catches "10=1" given together with "-23310=…", because both are
    // stored under key 10.
    if (!layer.params.emplace(int(key), std::move(parsed)).second)
        return damaged(where, "parameter " + std::to_string(key) + " given twice");
    return {};
}

}  // namespace

double NcnnLayer::number(int key, double fallback) const {
    const auto it = params.find(key);
    // An array, or a value that does not hold exactly one number, also returns the fallback.
    if (it == params.end() || it->second.array || it->second.numbers.size() != 1) return fallback;
    return it->second.numbers[0];
}

Result<NcnnGraph> parse_ncnn_param(std::string_view text) {
    Tokens tokens(text);
    long magic = 0, layer_count = 0, blob_count = 0;
    if (!parse_long(tokens.next(), magic) || magic != kMagic)
        return Error{"not an ncnn model description (missing the 7767517 header)"};
    if (!parse_long(tokens.next(), layer_count) || !parse_long(tokens.next(), blob_count) || layer_count <= 0 ||
        layer_count > kMaxLayers || blob_count <= 0)
        return damaged("header", "bad layer or blob count");

    NcnnGraph graph;
    // The reserve is bounded because layer_count was checked against kMaxLayers.
    graph.layers.reserve(std::size_t(layer_count));
    std::set<std::string> produced;
    for (long i = 0; i < layer_count; ++i) {
        const std::string where = "layer " + std::to_string(i + 1);
        NcnnLayer layer;
        layer.type = std::string(tokens.next());
        layer.name = std::string(tokens.next());
        long inputs = 0, outputs = 0;
        if (layer.name.empty() || !parse_long(tokens.next(), inputs) || !parse_long(tokens.next(), outputs) ||
            inputs < 0 || outputs < 0 || inputs > kMaxBlobsPerLayer || outputs > kMaxBlobsPerLayer)
            return damaged(where, "the file ends early or the blob counts are wrong");
        const std::string named = where + " \"" + layer.name + "\"";
        // The loop reads inputs + outputs words; the first `inputs` of them go to layer.inputs and
        // the rest to layer.outputs.
        for (long k = 0; k < inputs + outputs; ++k) {
            const std::string_view blob = tokens.next();
            // A word containing '=' is already a parameter, which means the line held fewer blob
            // names than its counts.
            if (blob.empty() || blob.find('=') != std::string_view::npos)
                return damaged(named, "fewer blob names than counted");
            (k < inputs ? layer.inputs : layer.outputs).emplace_back(blob);
        }
        for (const std::string& input : layer.inputs)
            if (!produced.count(input))
                return damaged(named, "input \"" + input + "\" is not made by an earlier layer");
        for (const std::string& output : layer.outputs)
            if (!produced.insert(output).second) return damaged(named, "blob \"" + output + "\" is made twice");
        // Parameters are read only from the rest of this line; the next layer begins on the next
        // line.
        while (tokens.more_on_line())
            if (Result<void> r = parse_param(tokens.next(), named, layer); !r) return r.error();
        graph.layers.push_back(std::move(layer));
    }
    if (!tokens.next().empty()) return damaged("end", "more layers than the header counts");
    // Fewer distinct blobs than the header counts is accepted; only more is an error.
    if (long(produced.size()) > blob_count) return damaged("header", "more blobs than the header counts");
    return graph;
}

}  // namespace velmora::upscale
