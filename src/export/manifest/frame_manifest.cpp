/*
 * Writes and reads back the two text files that document an export: a list of SHA-256 hashes with
 * notes in comment lines, and a CSV table with one row per frame. WriteManifest hashes the files
 * on two threads while it builds the table, then puts notes and hashes together; ReadManifest and
 * ReadFramesCsv undo this and turn the stored names into paths again. Each line builder has a
 * parser that relies on its exact wording, so the two must change together. Recorded times are
 * handled as fixed-form texts from RecordedTimeText, which lets the notes compare them as strings.
 */
#include "export/manifest/frame_manifest.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <thread>

#include "export/manifest/sha256.h"
#include "ssf/search/file_time_range.h"

namespace tarnwell::manifest {
namespace {

// The order of the columns is the order in which WriteManifest appends them and ReadFramesCsv
// indexes them. The reader insists on nine fields, the first being "recorded".
constexpr const char* kCsvHeader =
    "recorded,source,time_ms,key,size,sha256,output,output_time_ms,output_sha256";

// sha256sum's form of a name: a name with a backslash or a line break is escaped, and its line
// begins with a backslash.
std::string Sha256sumLine(const std::string& hash, const std::string& name) {
    // A name a\b gives a line that starts with a backslash, then the hash, two spaces and a\\b.
    // The leading backslash is what tells ReadManifest to undo the escapes; a plain name is
    // written as it is.
    bool escape = false;
    for (char c : name) escape = escape || c == '\\' || c == '\n' || c == '\r';
    if (!escape) return hash + "  " + name + "\n";
    std::string line = "\\" + hash + "  ";
    for (char c : name) {
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line.push_back(c);
        }
    }
    return line + "\n";
}

// Quotes a text just when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b,c becomes "a""b,c". CsvRecord reverses this.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

// One record of a CSV text from `at`; false at the end.
bool CsvRecord(const std::string& text, std::size_t& at, std::vector<std::string>& fields) {
    // Leaves `at` behind the line break, ready for the next call. Outside quotes a carriage return
    // is dropped, so both kinds of line end work; inside quotes line breaks belong to the field.
    // An empty line gives one empty field, and a last record without a line break is still
    // returned.
    fields.clear();
    if (at >= text.size()) return false;
    std::string field;
    bool quoted = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            // A doubled quote stands for one quote, so the second is stepped over; a single one
            // ends the quoted stretch.
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                field.push_back('"');
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            ++at;
            break;
        } else if (c != '\r') {
            field.push_back(c);
        }
    }
    fields.push_back(std::move(field));
    return true;
}

bool ReadWhole(const std::filesystem::path& path, std::string& text, std::string& error) {
    // Binary, so that line ends and bytes arrive as they were stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool WriteWhole(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the check, because a full disk may show up only when the buffered bytes go
    // out; the destructor would swallow that error.
    out.flush();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Relative names count from the folder of the manifest or table, not from the working directory,
// so a folder moved as a whole can still be checked.
std::filesystem::path Resolve(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path p(name);
    return p.is_absolute() ? p : folder / p;
}

// The leading # makes sha256sum -c and ReadManifest's hash parsing pass over these lines.
constexpr std::string_view kCutShortPrefix = "# partial export: ";
constexpr std::string_view kOutsideRangePrefix = "# decoding only: ";

// Keeps a note on one line whatever the name holds. Unlike Sha256sumLine it sets no mark at the
// start of the line: names in notes are escaped and unescaped unconditionally.
std::string Escaped(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Takes the character after a backslash as it is, except n and r, which become line breaks. A lone
// backslash at the very end is kept.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// "FROM ~ TO" into its two times; false when the text is not such a range.
bool SplitRange(const std::string& text, std::string& from, std::string& to) {
    // The first separator splits the text, and the 3 below is its length.
    const std::size_t tilde = text.find(" ~ ");
    if (tilde == std::string::npos) return false;
    from = text.substr(0, tilde);
    to = text.substr(tilde + 3);
    return true;
}

// A note's line after its prefix: "REASON; requested A ~ B; written C ~ D; file NAME".
bool ParseCutShort(const std::string& rest, CutShort& note) {
    // The markers are searched in order, each from the one before. The numbers added below are
    // their lengths: 12 for "; requested ", 9 for "; written" and 7 for "; file ". The first ";
    // requested " ends the reason, so a reason must not contain it. The name comes last and runs
    // to the end of the line, so it may contain any marker.
    const std::size_t a = rest.find("; requested ");
    const std::size_t b = rest.find("; written", a == std::string::npos ? 0 : a);
    const std::size_t c = rest.find("; file ", b == std::string::npos ? 0 : b);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return false;
    note.reason = rest.substr(0, a);
    if (!SplitRange(rest.substr(a + 12, b - a - 12), note.requestedStart, note.requestedEnd))
        return false;
    // Either " nothing" or a space and a range. With " nothing" both written times stay empty,
    // which is the state CutShortLine turns into that word.
    const std::string written = rest.substr(b + 9, c - b - 9);
    if (written != " nothing" &&
        (written.empty() || written[0] != ' ' ||
         !SplitRange(written.substr(1), note.writtenStart, note.writtenEnd)))
        return false;
    note.name = Unescaped(rest.substr(c + 7));
    return !note.name.empty();
}

// A decoding-only note's line after its prefix: "requested A ~ B; N before it and M after it;
// file NAME".
bool ParseOutsideRange(const std::string& rest, OutsideRange& note) {
    constexpr std::string_view kRequested = "requested ";
    // The first "; " ends the range and the next "; file " ends the counts, so the text between
    // them is the two numbers with their wording.
    const std::size_t a = rest.find("; ");
    const std::size_t c = rest.find("; file ", a == std::string::npos ? 0 : a + 2);
    if (!rest.starts_with(kRequested) || a == std::string::npos || c == std::string::npos)
        return false;
    if (!SplitRange(rest.substr(kRequested.size(), a - kRequested.size()), note.requestedStart,
                    note.requestedEnd))
        return false;
    unsigned long long before = 0, after = 0;
    char tail = 0;
    const std::string counts = rest.substr(a + 2, c - a - 2);
    // Exactly two conversions are wanted. "3 before it and 0 after it" gives 2; one more character
    // behind it would fill `tail`, give 3 and be refused.
    if (std::sscanf(counts.c_str(), "%llu before it and %llu after it%c", &before, &after, &tail) !=
        2)
        return false;
    note.before = static_cast<std::size_t>(before);
    note.after = static_cast<std::size_t>(after);
    note.name = Unescaped(rest.substr(c + 7));
    return !note.name.empty();
}

}  // namespace

// Counts, for each file, the frames recorded before the start or after the end of the request. A
// frame exactly on either limit is not counted, and a file without such frames gets no note.
// Frames are matched to files by comparing paths as they are spelled, so `files` must use the same
// spelling as the frames' output.
std::vector<OutsideRange> OutsideRangeNotes(std::int64_t timeLineStart_s, std::int64_t start_ms,
                                            std::int64_t end_ms,
                                            const std::vector<std::filesystem::path>& files,
                                            const std::vector<ExportedFrame>& frames) {
    std::vector<OutsideRange> notes;
    for (const auto& file : files) {
        OutsideRange note;
        note.requestedStart = RecordedTimeText(timeLineStart_s, start_ms);
        note.requestedEnd = RecordedTimeText(timeLineStart_s, end_ms);
        note.file = file;
        // The texts sort as the times do.
        for (const ExportedFrame& f : frames) {
            if (f.output.Path() != file) continue;
            if (f.recorded < note.requestedStart) ++note.before;
            if (note.requestedEnd < f.recorded) ++note.after;
        }
        if (note.before + note.after > 0) notes.push_back(std::move(note));
    }
    return notes;
}

// With 3 frames before and none after, the line ends "; 3 before it and 0 after it; file NAME",
// which is what ParseOutsideRange scans for.
std::string OutsideRangeLine(const OutsideRange& note, const std::string& name) {
    std::string line(kOutsideRangePrefix);
    line.append("requested ").append(note.requestedStart).append(" ~ ").append(note.requestedEnd);
    line.append("; ").append(std::to_string(note.before)).append(" before it and ");
    line.append(std::to_string(note.after)).append(" after it; file ");
    return line.append(Escaped(name));
}

// The ending is added to the name and replaces nothing: a base cam.1 gives cam.1.sha256. Replacing
// an extension would lose the ".1" and could make two exports share a manifest.
std::filesystem::path ManifestPath(const std::filesystem::path& base) {
    return std::filesystem::path(base.string() + ".sha256");
}

std::filesystem::path FramesCsvPath(const std::filesystem::path& base) {
    return std::filesystem::path(base.string() + ".frames.csv");
}

// Makes one note per file, but the written range is taken over all the frames together, so the
// notes differ in their file alone. Without frames the written times stay empty.
std::vector<CutShort> CutShortNotes(const std::string& reason, std::int64_t timeLineStart_s,
                                    std::int64_t start_ms, std::int64_t end_ms,
                                    const std::vector<std::filesystem::path>& files,
                                    const std::vector<ExportedFrame>& frames) {
    CutShort note;
    note.reason = reason;
    note.requestedStart = RecordedTimeText(timeLineStart_s, start_ms);
    note.requestedEnd = RecordedTimeText(timeLineStart_s, end_ms);
    // The texts sort as the times do.
    for (const ExportedFrame& f : frames) {
        // An empty text means no frame was seen yet; without that test the empty start would sort
        // before any time and never be replaced.
        if (note.writtenStart.empty() || f.recorded < note.writtenStart)
            note.writtenStart = f.recorded;
        if (note.writtenEnd.empty() || note.writtenEnd < f.recorded) note.writtenEnd = f.recorded;
    }
    std::vector<CutShort> notes;
    for (const auto& file : files) {
        note.file = file;
        notes.push_back(note);
    }
    return notes;
}

// Built in the order ParseCutShort takes apart: reason, requested range, written range or
// "nothing", then the escaped name.
std::string CutShortLine(const CutShort& note, const std::string& name) {
    std::string line(kCutShortPrefix);
    line.append(note.reason).append("; requested ").append(note.requestedStart).append(" ~ ");
    line.append(note.requestedEnd).append("; written");
    if (note.writtenStart.empty()) {
        line.append(" nothing");
    } else {
        line.append(" ").append(note.writtenStart).append(" ~ ").append(note.writtenEnd);
    }
    return line.append("; file ").append(Escaped(name));
}

// A file in or below the base's folder gets a relative name, any other its full path. For a base
// /out/rec, /out/day/a.avi becomes day/a.avi, while /src/b.avi would need ".." and stays as it is.
// Both sides are made canonical first, since the comparison is purely textual and links or ".."
// would mislead it. The error code keeps these lookups from throwing.
std::string ManifestName(const std::filesystem::path& base, const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(base, ec).parent_path(), ec);
    const std::filesystem::path full =
        std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    const std::filesystem::path relative = full.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") return relative.string();
    return full.string();
}

// The table is written first and the hash list last, so a file that cannot be read leaves the new
// table in place and returns false without writing a hash list.
bool WriteManifest(const std::filesystem::path& base,
                   const std::vector<std::filesystem::path>& outputs,
                   const std::vector<std::filesystem::path>& sources,
                   const std::vector<ExportedFrame>& frames, std::string& error,
                   const KnownHashes& known, const std::vector<CutShort>& cutShort,
                   const std::vector<OutsideRange>& outsideRange) {
    std::vector<std::filesystem::path> files = outputs;
    files.insert(files.end(), sources.begin(), sources.end());
    std::vector<std::string> hashes(files.size()), errors(files.size());
    // Chars and not bools: the two threads write neighbouring entries at the same time, and a
    // vector<bool> would pack these into shared bytes.
    std::vector<char> ok(files.size(), 0);
    // Two at a time (an output is read back while a source is read), while the frames table is
    // made here.
    auto hashFrom = [&](std::size_t first) {
        // One thread takes entries 0, 2, 4 and the other 1, 3, 5, so they never write the same
        // slot and the results need no lock.
        for (std::size_t i = first; i < files.size(); i += 2) {
            // A hash already known is taken over and the file is not read again.
            const auto k = known.find(files[i]);
            if (k != known.end()) {
                hashes[i] = k->second;
                ok[i] = 1;
            } else {
                ok[i] = FileSha256(files[i], hashes[i], errors[i]) ? 1 : 0;
            }
        }
    };
    // Declared after the vectors and the lambda they use: on an early return the threads are
    // joined by their destructors before those go away.
    std::jthread first(hashFrom, 0);
    std::jthread second(hashFrom, 1);
    // Every frame names one of a few files: each name is worked out once.
    std::map<std::filesystem::path, std::string> names;
    auto nameOf = [&](const std::filesystem::path& file) -> const std::string& {
        auto it = names.find(file);
        // Working out a name asks the file system, which would be costly for each row. The cached
        // text is already quoted for the CSV.
        if (it == names.end()) it = names.emplace(file, CsvField(ManifestName(base, file))).first;
        return it->second;
    };
    std::string csv = kCsvHeader;
    csv += "\n";
    // Merely saves regrowing the text. The two hashes take 128 characters of a row, which leaves
    // 92 for the rest before it has to grow.
    csv.reserve(frames.size() * 220);
    for (const ExportedFrame& f : frames) {
        csv.append(CsvField(f.recorded)).append(",");
        csv.append(nameOf(f.source)).append(",");
        csv.append(std::to_string(f.time_ms)).append(",");
        csv.append(f.keyFrame ? "1" : "0").append(",");
        csv.append(std::to_string(f.size)).append(",");
        csv.append(f.sha256).append(",");
        // A frame without an output file, or with a negative output time, leaves its field empty
        // but keeps the comma, so the row still has nine fields.
        if (!f.output.empty()) csv.append(nameOf(f.output));
        csv.append(",");
        if (f.outputTime_ms >= 0) csv.append(std::to_string(f.outputTime_ms));
        csv.append(",").append(f.outputSha256).append("\n");
    }
    // Written while the files are still being hashed (the table does not depend on them).
    if (!WriteWhole(FramesCsvPath(base), csv, error)) return false;
    // The hashes, flags and errors belong to the threads until both have ended.
    first.join();
    second.join();
    std::string sums;
    // Notes stand ahead of the hashes, and name their files in the same form as the hash lines do.
    for (const CutShort& note : cutShort)
        sums.append(CutShortLine(note, ManifestName(base, note.file))).append("\n");
    for (const OutsideRange& note : outsideRange)
        sums.append(OutsideRangeLine(note, ManifestName(base, note.file))).append("\n");
    // Outputs come first, then sources. One unreadable file ends the whole manifest, so a list
    // with gaps is not written.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!ok[i]) {
            error = "cannot read " + files[i].string() + ": " + errors[i];
            return false;
        }
        sums += Sha256sumLine(hashes[i], ManifestName(base, files[i]));
    }
    return WriteWhole(ManifestPath(base), sums, error);
}

// Passing null for either note list means that these notes are not wanted. On a malformed line the
// result is false, and `entries` holds what came before it.
bool ReadManifest(const std::filesystem::path& path, std::vector<ManifestEntry>& entries,
                  std::string& error, std::vector<CutShort>* cutShort,
                  std::vector<OutsideRange>* outsideRange) {
    std::string text;
    if (!ReadWhole(path, text, error)) return false;
    entries.clear();
    if (cutShort != nullptr) cutShort->clear();
    if (outsideRange != nullptr) outsideRange->clear();
    const std::filesystem::path folder = path.parent_path();
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank lines and comments are counted too, so the number in an error matches the line
        // seen in an editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#') {
            // A comment line that does not parse as a note is passed over like any other comment,
            // not treated as an error.
            CutShort note;
            if (cutShort != nullptr && line.starts_with(kCutShortPrefix) &&
                ParseCutShort(line.substr(kCutShortPrefix.size()), note)) {
                note.file = Resolve(folder, note.name);
                cutShort->push_back(std::move(note));
            }
            OutsideRange outside;
            if (outsideRange != nullptr && line.starts_with(kOutsideRangePrefix) &&
                ParseOutsideRange(line.substr(kOutsideRangePrefix.size()), outside)) {
                outside.file = Resolve(folder, outside.name);
                outsideRange->push_back(std::move(outside));
            }
            continue;
        }
        // The mark is taken off first, so that the hash begins at 0 for both forms of line.
        const bool escaped = line[0] == '\\';
        if (escaped) line.erase(0, 1);
        ManifestEntry e;
        // The hash fills 0 to 63 and two separator characters follow, so a line needs at least 67
        // characters to have a name. The length is tested before positions 64 and 65 are looked
        // at.
        e.sha256 = line.substr(0, 64);
        // "HASH  NAME" (text mode) or "HASH *NAME" (binary mode).
        if (!IsSha256Hex(e.sha256) || line.size() < 67 || line[64] != ' ' ||
            (line[65] != ' ' && line[65] != '*')) {
            error = path.string() + ": line " + std::to_string(number) +
                    " is not a SHA-256 hash and a file name";
            return false;
        }
        std::string name = line.substr(66);
        // Without the mark a backslash in the name is an ordinary character and must stay.
        if (escaped) {
            std::string plain;
            for (std::size_t i = 0; i < name.size(); ++i) {
                if (name[i] == '\\' && i + 1 < name.size()) {
                    const char c = name[++i];
                    plain.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c);
                } else {
                    plain.push_back(name[i]);
                }
            }
            name = plain;
        }
        e.name = name;
        e.path = Resolve(folder, name);
        entries.push_back(std::move(e));
    }
    return true;
}

// Undoes the table made by WriteManifest. On a bad row it returns false, and `frames` keeps the
// rows read before it.
bool ReadFramesCsv(const std::filesystem::path& path, std::vector<ExportedFrame>& frames,
                   std::string& error) {
    std::string text;
    if (!ReadWhole(path, text, error)) return false;
    frames.clear();
    const std::filesystem::path folder = path.parent_path();
    std::size_t at = 0;
    std::vector<std::string> fields;
    if (!CsvRecord(text, at, fields) || fields.size() != 9 || fields[0] != "recorded") {
        error = path.string() + " is not a frames table";
        return false;
    }
    // Rows naming the same file share its path.
    std::map<std::string, SharedPath> named;
    auto pathOf = [&](const std::string& name) -> const SharedPath& {
        auto it = named.find(name);
        if (it == named.end()) it = named.emplace(name, SharedPath(Resolve(folder, name))).first;
        return it->second;
    };
    // The header was row 1. Rows are counted as CSV records, so a quoted line break inside a name
    // does not raise the number.
    int number = 1;
    while (CsvRecord(text, at, fields)) {
        ++number;
        if (fields.size() == 1 && fields[0].empty()) continue;
        ExportedFrame f;
        try {
            // Thrown so that a wrong field count ends in the same message as a number that
            // std::stoul or std::stoll rejects by throwing.
            if (fields.size() != 9) throw std::invalid_argument("fields");
            f.recorded = fields[0];
            f.source = pathOf(fields[1]);
            f.time_ms = static_cast<std::uint32_t>(std::stoul(fields[2]));
            f.keyFrame = fields[3] == "1";
            f.size = static_cast<std::uint32_t>(std::stoul(fields[4]));
            f.sha256 = fields[5];
            if (!fields[6].empty()) f.output = pathOf(fields[6]);
            // An empty field goes back to -1, the kind of value for which WriteManifest leaves it
            // empty.
            f.outputTime_ms = fields[7].empty() ? -1 : std::stoll(fields[7]);
            f.outputSha256 = fields[8];
        } catch (const std::exception&) {
            error = path.string() + ": row " + std::to_string(number) + " cannot be read";
            return false;
        }
        // The hash of the stored frame is required, while the output hash may be missing.
        if (!IsSha256Hex(f.sha256) || (!f.outputSha256.empty() && !IsSha256Hex(f.outputSha256))) {
            error = path.string() + ": row " + std::to_string(number) + " has a malformed hash";
            return false;
        }
        frames.push_back(std::move(f));
    }
    return true;
}

// Gives the date and time of a moment `ms` milliseconds after `start_s`, with three decimals.
std::string RecordedTimeText(std::int64_t start_s, std::int64_t ms) {
    const std::int64_t total_ms = start_s * 1000 + ms;
    std::int64_t s = total_ms / 1000;
    std::int64_t rest = total_ms % 1000;
    // Division rounds towards zero, so a moment before second 0 needs a step back: -250 ms gives
    // second 0 and rest -250, which becomes second -1 and rest 750.
    if (rest < 0) {
        rest += 1000;
        --s;
    }
    // Frames come many to a second: each second's date and time is worked out once.
    thread_local std::int64_t cachedSecond = INT64_MIN;
    thread_local std::string cachedText;
    // The cache belongs to the calling thread, so no lock is needed. It pays off when neighbouring
    // calls fall in the same second.
    if (s != cachedSecond) {
        cachedText = ssf::WallClockText(s);
        cachedSecond = s;
    }
    std::string text;
    text.reserve(cachedText.size() + 4);
    text.append(cachedText).push_back('.');
    // Written digit by digit with leading zeros: 47 gives 0, 4 and 7, hence ".047". Without the
    // fixed width ".47" would sort after ".100", and comparing the texts would no longer compare
    // the times.
    text.push_back(static_cast<char>('0' + rest / 100));
    text.push_back(static_cast<char>('0' + rest / 10 % 10));
    text.push_back(static_cast<char>('0' + rest % 10));
    return text;
}

}  // namespace tarnwell::manifest
