/*
 * Draws the cohort as one SVG text: a track per genome, or per arrangement type when the genomes
 * outnumber kMaxTracks, with ribbons between neighbouring tracks. drawPicture picks the tracks
 * from the model's tree order and fixes one scale for them all, layout turns each genome's places
 * into pixels, and the ribbons and boxes are then written from those Tracks. The vectors in a
 * Track are indexed by unit, except recordTicks, so shown must be tested before a unit's other
 * entries are used.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "decimal.hpp"
#include "model.hpp"

namespace spine::cohort {

namespace {

// Tracks drawn at most; beyond, one track per arrangement type.
constexpr std::size_t kMaxTracks = 50;
// In pixels. A track takes kTrackH + kGapH = 68, so track 2 (counted from 0) starts at 70 + 2 * 68
// = 206; kLeft + kWidth = 1230 stays inside the 1260 wide page.
constexpr double kLeft = 230, kWidth = 1000, kTrackH = 22, kGapH = 46, kTop = 70;

void appendXml(std::string& s, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += "&quot;"; break;
            // Compared as unsigned, so the bytes of UTF-8 letters, negative where char is signed,
            // pass through unchanged instead of turning into question marks.
            default:
                // Control bytes have no place in XML text.
                if (static_cast<unsigned char>(c) < 0x20) s += '?';
                else s += c;
        }
    }
}

void appendNum(std::string& s, double v) {
    char buf[32];
    // One decimal, with a point whatever the locale, as SVG needs: 12.345 becomes 12.3 and 75
    // becomes 75.0.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 10) / 10, std::chars_format::fixed, 1);
    s.append(buf, r.ptr);
}

// One drawn track: a genome, where each unit lies along it (from x0 to x1,
// pixels) and whether it is drawn reversed.
struct Track {
    std::size_t genome = 0;
    std::string label;
    std::vector<double> x0, x1;
    std::vector<std::uint8_t> shown, reverse;
    std::vector<double> recordTicks;
};

Track layout(const Model& m, std::size_t k, double scale) {
    const GenomeView& g = m.genomes[k];
    Track t;
    t.genome = k;
    const std::size_t U = m.units.size();
    t.x0.assign(U, 0);
    t.x1.assign(U, 0);
    t.shown.assign(U, 0);
    t.reverse.assign(U, 0);
    const std::int64_t len = std::max<std::int64_t>(g.length, 1);
    // Read as the genome's order reads it (flipped when that runs against
    // its oriented strand), starting at its first unit of that order.
    const auto along = [&](std::int64_t p) { return g.flipped ? len + 1 - p : p; };
    std::int64_t rot = 1;
    if (!g.order.empty()) {
        // The order holds unit + 1 with a sign, so -3 means unit index 2. On a flipped genome the
        // high end is the one that comes first along the track.
        const Place& p = g.places[static_cast<std::size_t>(std::abs(g.order[0])) - 1];
        rot = along(g.flipped ? p.high : p.low);
    }
    const auto x = [&](std::int64_t p) {
        // Turns the circle so that rot falls on the left edge. The remainder may be negative,
        // hence the second + len: with len 1000 and rot 900, position 50 gives -850, then 150. A
        // position beyond len wraps round the same way.
        const std::int64_t q = ((along(p) - rot) % len + len) % len;
        return kLeft + static_cast<double>(q) * scale;
    };
    for (std::size_t u = 0; u < U; ++u) {
        const Place& p = g.places[u];
        if (!p.present) continue;
        // From the end that comes first along the track, its length on.
        const double a = x(g.flipped ? p.high : p.low);
        t.x0[u] = a;
        // The width comes from high - low rather than from x of the other end, which can wrap to
        // the left of a. Half a pixel is the least, so short units stay visible.
        t.x1[u] = a + std::max(static_cast<double>(p.high - p.low) * scale, 0.5);
        t.shown[u] = 1;
        // Strand as read along the track: on a flipped genome a unit on the reverse strand is
        // drawn forward.
        t.reverse[u] = p.reverse != g.flipped;
    }
    if (g.draft)
        for (const orientmap::Entry& e : g.records) t.recordTicks.push_back(x(e.newStart));
    return t;
}

std::string colour(const Model& m, std::size_t u) {
    // The hue follows the unit's start on the reference, so a unit has one colour in all tracks:
    // start 1000001 of 4000000 gives 75. Ending at 300 keeps the far end from coming back to the
    // red of the start.
    const double hue = 300.0 * static_cast<double>(m.units[u].start - 1) / static_cast<double>(std::max<std::int64_t>(m.length, 1));
    std::string s = "hsl(";
    appendNum(s, hue);
    s += m.units[u].core ? ",70%,48%)" : ",15%,62%)";
    return s;
}

}  // namespace

std::string drawPicture(const Model& m) {
    const std::size_t G = m.genomes.size();
    // The genomes to draw, in the tree's order: all, or one per type.
    std::vector<std::size_t> drawn;
    std::vector<std::size_t> typeCount(m.types.size(), 0);
    std::string note;
    if (G <= kMaxTracks) {
        drawn = m.treeOrder;
    } else {
        std::vector<std::uint8_t> typeSeen(m.types.size(), 0);
        for (std::size_t k : m.treeOrder) {
            const std::size_t t = m.genomes[k].type;
            if (typeSeen[t]) continue;
            typeSeen[t] = 1;
            drawn.push_back(k);
        }
        std::size_t hidden = 0;
        if (drawn.size() > kMaxTracks) {
            // Counted before the resize drops them. With 53 types, 3 are left out; if they hold 1,
            // 1 and 2 genomes, the note says 4 genomes.
            for (std::size_t i = kMaxTracks; i < drawn.size(); ++i) hidden += m.types[m.genomes[drawn[i]].type].genomes.size();
            note = "one track per arrangement type; " + std::to_string(drawn.size() - kMaxTracks) + " more types (" +
                   std::to_string(hidden) + " genomes) not drawn";
            drawn.resize(kMaxTracks);
        } else {
            note = "one track per arrangement type (the first genome of each in the tree's order)";
        }
    }
    std::int64_t maxLen = 1;
    // Only the drawn genomes count, so the longest of them fills kWidth. At 5000000 bp a pixel is
    // 5000 bp, and a unit of 990 bp would be 0.2 wide before layout raises it to 0.5.
    for (std::size_t k : drawn) maxLen = std::max(maxLen, m.genomes[k].length);
    const double scale = kWidth / static_cast<double>(maxLen);

    std::vector<Track> tracks;
    for (std::size_t k : drawn) {
        Track t = layout(m, k, scale);
        const GenomeView& g = m.genomes[k];
        t.label = g.name + "  T" + std::to_string(g.type + 1);
        if (G > kMaxTracks) t.label += " (" + std::to_string(m.types[g.type].genomes.size()) + ")";
        tracks.push_back(std::move(t));
    }
    const double height = kTop + static_cast<double>(tracks.size()) * (kTrackH + kGapH) + 20;
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1260\" height=\"";
    appendNum(s, height);
    s += "\" viewBox=\"0 0 1260 ";
    appendNum(s, height);
    s += "\" font-family=\"sans-serif\" font-size=\"11\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    std::size_t core = 0;
    for (const Unit& u : m.units) core += u.core;
    s += "<text x=\"10\" y=\"22\" font-size=\"15\">";
    appendXml(s, "Synteny units against " + m.referenceName + ": " + std::to_string(G) + " genomes, " +
                     std::to_string(m.units.size()) + " units (" + std::to_string(core) + " core), " +
                     std::to_string(m.types.size()) + " arrangement types");
    s += "</text>\n<text x=\"10\" y=\"40\">";
    appendXml(s, "each unit in the colour of its place on the reference (grey: not core), above the line forward, "
                 "below reversed; ribbons join a unit in neighbouring tracks; tracks in the tree's order");
    s += "</text>\n";
    if (!note.empty()) {
        s += "<text x=\"10\" y=\"56\">";
        appendXml(s, note);
        s += "</text>\n";
    }
    const auto trackY = [](std::size_t i) { return kTop + static_cast<double>(i) * (kTrackH + kGapH); };
    // Ribbons first, under the tracks.
    s += "<g fill-opacity=\"0.35\" stroke=\"none\">\n";
    // Written as i + 1 < size because size - 1 would wrap on an empty list. A unit missing from
    // either track gets no ribbon, even if a later track holds it again.
    for (std::size_t i = 0; i + 1 < tracks.size(); ++i) {
        const Track &a = tracks[i], &b = tracks[i + 1];
        const double ya = trackY(i) + kTrackH, yb = trackY(i + 1);
        for (std::size_t u = 0; u < m.units.size(); ++u) {
            if (!a.shown[u] || !b.shown[u]) continue;
            // The path runs along the lower edge of a and back along the upper edge of b. When the
            // strands differ, b's ends are swapped, so the ribbon's sides cross and show the turn.
            const bool cross = a.reverse[u] != b.reverse[u];
            s += "<path fill=\"";
            s += colour(m, u);
            s += "\" d=\"M";
            appendNum(s, a.x0[u]);
            s += ' ';
            appendNum(s, ya);
            s += 'L';
            appendNum(s, a.x1[u]);
            s += ' ';
            appendNum(s, ya);
            s += 'L';
            appendNum(s, cross ? b.x0[u] : b.x1[u]);
            s += ' ';
            appendNum(s, yb);
            s += 'L';
            appendNum(s, cross ? b.x1[u] : b.x0[u]);
            s += ' ';
            appendNum(s, yb);
            s += "Z\"/>\n";
        }
    }
    s += "</g>\n";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Track& t = tracks[i];
        const double y = trackY(i), mid = y + kTrackH / 2;
        s += "<text x=\"";
        appendNum(s, kLeft - 8);
        s += "\" y=\"";
        appendNum(s, mid + 4);
        s += "\" text-anchor=\"end\">";
        appendXml(s, t.label);
        s += "</text>\n<line x1=\"";
        appendNum(s, kLeft);
        s += "\" x2=\"";
        appendNum(s, kLeft + static_cast<double>(m.genomes[t.genome].length) * scale);
        s += "\" y1=\"";
        appendNum(s, mid);
        s += "\" y2=\"";
        appendNum(s, mid);
        s += "\" stroke=\"#444\"/>\n";
        for (double tx : t.recordTicks) {
            s += "<line x1=\"";
            appendNum(s, tx);
            s += "\" x2=\"";
            appendNum(s, tx);
            s += "\" y1=\"";
            appendNum(s, y - 3);
            s += "\" y2=\"";
            appendNum(s, y + kTrackH + 3);
            s += "\" stroke=\"black\" stroke-width=\"0.6\"/>\n";
        }
        for (std::size_t u = 0; u < m.units.size(); ++u) {
            if (!t.shown[u]) continue;
            s += "<rect x=\"";
            appendNum(s, t.x0[u]);
            s += "\" y=\"";
            appendNum(s, t.reverse[u] ? mid : y);
            s += "\" width=\"";
            appendNum(s, std::max(t.x1[u] - t.x0[u], 0.5));
            s += "\" height=\"";
            appendNum(s, kTrackH / 2);
            s += "\" fill=\"";
            s += colour(m, u);
            s += "\"><title>";
            appendXml(s, m.units[u].id);
            s += t.reverse[u] ? " -" : " +";
            s += "</title></rect>\n";
        }
    }
    s += "</svg>\n";
    return s;
}

}  // namespace spine::cohort
