/*
 * Splits a data text into lines, reads the coordinate lines through the text's own template and
 * keeps the last few results in one process-wide cache. A lookup compares whole texts: a hit moves
 * to the front, a miss is parsed and may push out the least recently used entry. Callers hold a
 * shared_ptr to a const result, so it stays valid after it has left the cache.
 */
#include "core/track/parsed_text.hpp"

#include <algorithm>
#include <deque>
#include <mutex>

#include "core/common/text_lines.hpp"
#include "core/track/coordinate_template.hpp"
#include "core/track/data_file.hpp"

namespace velt {

namespace {

// A few texts: the current data text, a file of another video and the text
// just before the last edit.
constexpr size_t cache_capacity = 3;

std::shared_ptr<const ParsedText> parse(std::string_view data_text) {
    auto parsed = std::make_shared<ParsedText>();
    parsed->text = data_text;
    const TemplateReader reader(data_format(data_text));
    // Offsets are taken against the stored copy, not the caller's view, so line_text() still works
    // once the caller's text is gone.
    const std::string_view text = parsed->text;
    const size_t line_count = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    parsed->lines.reserve(line_count);
    parsed->records.reserve(line_count);
    bool inside = false;
    for_each_line(text, [&](std::string_view line) {
        ParsedLine entry;
        entry.begin = static_cast<size_t>(line.data() - text.data());
        entry.length = line.size();
        if (is_block_opener(line)) {
            entry.kind = LineKind::opener;
            inside = true;
        } else if (is_block_closer(line)) {
            entry.kind = LineKind::closer;
            inside = false;
        } else if (auto record = reader.read(line)) {
            entry.record = static_cast<int64_t>(parsed->records.size());
            parsed->records.push_back(std::move(*record));
        } else if (inside && parsed->first_unreadable < 0 && !trim_blanks(line).empty()) {
            // The index is that of the entry pushed just below; the test for < 0 keeps the first
            // such line.
            parsed->first_unreadable = static_cast<int64_t>(parsed->lines.size());
        }
        parsed->lines.push_back(entry);
        return true;
    });
    return parsed;
}

class ParseCache {
public:
    std::shared_ptr<const ParsedText> get(std::string_view data_text) {
        {
            std::lock_guard lock(mutex_);
            const auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
                return entry->text == data_text;
            });
            if (hit != entries_.end()) {
                auto entry = *hit;
                entries_.erase(hit);
                entries_.push_front(entry);
                return entry;
            }
        }
        // Parsing runs outside the lock so that a long text does not hold up other threads. Two
        // threads that miss on the same text may each parse it.
        auto parsed = parse(data_text);
        std::lock_guard lock(mutex_);
        entries_.push_front(parsed);
        if (entries_.size() > cache_capacity) entries_.pop_back();
        return parsed;
    }

private:
    std::mutex mutex_;
    std::deque<std::shared_ptr<const ParsedText>> entries_;  // most recent first
};

}  // namespace

std::shared_ptr<const ParsedText> parse_data_text(std::string_view data_text) {
    static ParseCache cache;
    return cache.get(data_text);
}

}  // namespace velt
