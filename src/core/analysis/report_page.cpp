/*
 * Builds a study's report as one HTML page held in a string, and lists the raised flags as CSV.
 * Figures reach a track through set_figures, which folds its time bins and zone visits into
 * totals; it has to run before report_html if those totals are to appear, since the page only
 * prints what the track holds. Flagged tracks show up twice, first in a list at the top and then
 * as a card among all tracks, joined by an anchor made from the track's index. Names and other
 * text from the data pass through html_escape on their way into the markup.
 */
#include "core/analysis/report_page.hpp"

#include <algorithm>
#include <cstdio>

#include "core/analysis/study_table.hpp"

namespace velt {

namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Index 0 gives "t1". Link and target match only if both pass the position in page.tracks, not the
// position among the flagged tracks.
std::string anchor(size_t index) { return "t" + std::to_string(index + 1); }

// Returns finished markup: the file name is already escaped and "&middot;" is an entity, so
// escaping the result again would show the entity as plain text.
std::string track_name(const ReportTrack& track) {
    return html_escape(track.file) + " &middot; animal " + std::to_string(track.animal);
}

// The class names here must match those written by report_html; a flagged card carries both
// "track" and "flagged", and the later, more specific rule gives it the thicker red border.
constexpr std::string_view style = R"css(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 1.5em; }
.check { background: #fff3f0; border: 1px solid #e0b0a0; padding: 0.5em 1em; }
.check li { margin: 0.3em 0; }
.reason { color: #a02010; }
.tracks { display: flex; flex-wrap: wrap; gap: 1em; }
.charts { display: flex; flex-wrap: wrap; gap: 1em; }
.track { border: 1px solid #ccc; padding: 0.5em; max-width: 490px; }
.track.flagged { border: 2px solid #c03020; }
.track img { width: 240px; image-rendering: auto; }
.track table { border-collapse: collapse; font-size: 0.85em; margin-top: 0.3em; }
.track td, .track th { padding: 0 0.6em 0 0; text-align: left; }
.name { font-weight: bold; word-break: break-all; }
)css";

void add_figures(std::string& html, const ReportTrack& track) {
    html += "<table>\n<tr><th>time</th><td>" + fixed(track.time_s, 1) +
            " s</td></tr>\n<tr><th>distance</th><td>" + fixed(track.distance, 1) + " " +
            html_escape(track.unit) + "</td></tr>\n";
    for (const ReportZone& zone : track.zones) {
        html += "<tr><th>" + html_escape(zone.name) + "</th><td>" + fixed(zone.time_s, 1) + " s, " +
                std::to_string(zone.entries) + " entries</td></tr>\n";
    }
    html += "<tr><th>checks</th><td>" + std::to_string(track.checks.jumps) + " jumps, lost " +
            fixed(track.checks.lost_s, 1) + " s, still " + fixed(track.checks.still_s, 1) + " s";
    // Tests whether a ghost time is present, not its value: a present 0 is printed as "0.0 s",
    // while an absent one leaves the phrase out.
    if (track.checks.ghost_s) html += ", on a ghost " + fixed(*track.checks.ghost_s, 1) + " s";
    html += "</td></tr>\n</table>\n";
}

// A track without a picture has an empty `png` and gets no element at all, rather than a broken
// image. The link opens the file itself, as the style shows it only 240 pixels wide.
void add_picture(std::string& html, const std::string& png, const std::string& alt) {
    if (png.empty()) return;
    html += "<a href=\"" + html_escape(png) + "\"><img src=\"" + html_escape(png) + "\" alt=\"" +
            html_escape(alt) + "\"></a>\n";
}

}  // namespace

// Overwrites the earlier totals and zones, so a second call does not add to the first. Bins of 60
// s and 30 s give a time of 90 s; each zone's time is summed the same way, while its entries are
// counted from the visits.
void set_figures(ReportTrack& track, const TrackFigures& figures,
                 const std::vector<std::string>& zone_names) {
    track.time_s = 0.0;
    track.distance = 0.0;
    track.zones.assign(zone_names.size(), {});
    for (size_t z = 0; z < zone_names.size(); ++z) track.zones[z].name = zone_names[z];
    for (const BinFigures& bin : figures.bins) {
        track.time_s += bin.time_s;
        track.distance += bin.distance;
        // Zones are matched by position, so `zone_names` must be in the order of the bins' zones.
        // The double bound ignores zones without a name; a named zone missing from a bin gains
        // nothing from it.
        for (size_t z = 0; z < bin.zones.size() && z < track.zones.size(); ++z) {
            track.zones[z].time_s += bin.zones[z].time_s;
        }
    }
    for (const VisitFigures& visit : figures.visits) {
        if (visit.zone < track.zones.size()) ++track.zones[visit.zone].entries;
    }
}

// Works in one pass over the input, so the "&" of an entity just written is never escaped again:
// "a<b" becomes "a&lt;b". Both kinds of quote are replaced too, which lets the result stand inside
// a quoted attribute.
std::string html_escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8_length_at(text, at);
        if (length != 1) {
            // The page declares UTF-8: a byte of no character (a name in
            // another encoding) stands as U+FFFD.
            escaped += length == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(at, length);
            // A length of 0 must still advance by one byte, or the loop would never end; the bytes
            // after it are then examined afresh.
            at += std::max<size_t>(length, 1);
            continue;
        }
        const char c = text[at++];
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string report_html(const ReportPage& page) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Study report</title>\n<style>";
    html += style;
    html += "</style>\n</head>\n<body>\n<h1>Study report</h1>\n<p>" +
            std::to_string(page.tracks.size()) + " tracks.</p>\n";

    size_t flagged = 0;
    // Counted ahead of the list because the heading that comes before it states the number. It
    // counts tracks, not flags: one track with three flags adds 1.
    for (const ReportTrack& track : page.tracks) flagged += track.flags.empty() ? 0 : 1;
    html +=
        "<section class=\"check\" id=\"check\">\n<h2>Tracks to check: " + std::to_string(flagged) +
        "</h2>\n";
    if (flagged == 0) html += "<p>No track raised a flag.</p>\n";
    html += "<ul>\n";
    // Walks all tracks and skips the unflagged ones, keeping `i` the index that the cards below
    // use for their ids.
    for (size_t i = 0; i < page.tracks.size(); ++i) {
        const ReportTrack& track = page.tracks[i];
        if (track.flags.empty()) continue;
        html += "<li><a href=\"#" + anchor(i) + "\">" + track_name(track) + "</a>: ";
        for (size_t f = 0; f < track.flags.size(); ++f) {
            if (f > 0) html += "; ";
            html += "<span class=\"reason\">" + html_escape(track.flags[f].text) + "</span>";
        }
        html += "</li>\n";
    }
    html += "</ul>\n";
    // Failures are plain messages without a card to link to, and they do not enter the flagged
    // count above.
    if (!page.failures.empty()) {
        html += "<p>Not measured:</p>\n<ul>\n";
        for (const std::string& failure : page.failures) {
            html += "<li>" + html_escape(failure) + "</li>\n";
        }
        html += "</ul>\n";
    }
    html += "</section>\n";

    if (!page.scale_png.empty()) {
        html += "<h2>Time per cell of the heat maps</h2>\n<p><img src=\"" +
                html_escape(page.scale_png) + "\" alt=\"colour scale from 0 to " +
                fixed(page.scale_most_s, 2) + " s\"></p>\n";
    }
    if (!page.charts.empty()) {
        html +=
            "<h2>Per time bin</h2>\n<p>One dot per track, the bar at their mean.</p>\n"
            "<div class=\"charts\">\n";
        for (const ReportChart& chart : page.charts) {
            html += "<img src=\"" + html_escape(chart.png) + "\" alt=\"" +
                    html_escape(chart.title) + "\">\n";
        }
        html += "</div>\n";
    }

    html += "<h2>Tracks</h2>\n<div class=\"tracks\">\n";
    // Every track gets a card, flagged or not, in the order of page.tracks; the reasons are
    // repeated here so that a reader arriving by the link sees them beside the pictures.
    for (size_t i = 0; i < page.tracks.size(); ++i) {
        const ReportTrack& track = page.tracks[i];
        html += "<div class=\"track" + std::string(track.flags.empty() ? "" : " flagged") +
                "\" id=\"" + anchor(i) + "\">\n<div class=\"name\">" + track_name(track) +
                "</div>\n";
        for (const TrackFlag& flag : track.flags) {
            html += "<div class=\"reason\">" + html_escape(flag.text) + "</div>\n";
        }
        add_picture(html, track.track_png, "track of " + track.file);
        add_picture(html, track.heat_png, "time per cell of " + track.file);
        add_figures(html, track);
        html += "</div>\n";
    }
    html += "</div>\n</body>\n</html>\n";
    return html;
}

// Writes one row per flag: a track with two flags gives two rows, one without flags gives none.
// The rows carry the flag's `reason`, whereas the page shows its `text`. They follow
// `flags_header` directly, so the header has to bring its own line end.
std::string flags_csv(const std::vector<ReportTrack>& tracks) {
    std::string csv(flags_header);
    for (const ReportTrack& track : tracks) {
        for (const TrackFlag& flag : track.flags) {
            csv += csv_field(track.file) + "," + std::to_string(track.animal) + "," +
                   csv_field(flag.reason) + "\n";
        }
    }
    return csv;
}

}  // namespace velt
