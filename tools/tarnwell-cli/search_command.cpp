// tarnwell-cli search (--folder DIR | --drive MOUNTPOINT | --all-drives) [--json]
// The multi-channel tree a search builds: places, groups, dates, hours, and each hour's files per
// channel.

#include <cstdio>
#include <string>

#include "commands.h"
#include "help_text.h"
#include "json_writer.h"
#include "ssf/search/search_trees.h"

namespace tarnwell::cli {
namespace {

constexpr const char* kUsage =
    "usage: tarnwell-cli search (--folder DIR | --drive MOUNTPOINT | --all-drives) [--json]\n";

// These names are the "kind" values of the JSON output, so scripts may depend on them. There is no
// default case, which lets a compiler warn when a kind is added; the last return covers values
// outside the enumeration.
const char* KindName(ssf::NodeKind kind) {
    switch (kind) {
        case ssf::NodeKind::kPlace:
            return "place";
        case ssf::NodeKind::kGroup:
            return "group";
        case ssf::NodeKind::kDate:
            return "date";
        case ssf::NodeKind::kHour:
            return "hour";
        case ssf::NodeKind::kFolder:
            return "folder";
        case ssf::NodeKind::kFile:
            return "file";
    }
    return "";
}

// The block behind an hour node: its date's record, at the hour its text names.
const ssf::HourBlock* BlockOf(const ssf::TreeNode& hour) {
    // Null means there are no files to list; both callers then write the hour without any.
    if (hour.parent == nullptr || !hour.parent->record) return nullptr;
    // The node's text must begin with the hour in digits: "09" gives 9, and text without a leading
    // number makes std::stoi throw.
    return &hour.parent->record->Hour(std::stoi(hour.text));
}

// Writes a node and then, by calling itself, its children, so the JSON nests as the tree does.
// "children" is present even when empty, while "files" appears on hours only.
void WriteNode(const ssf::TreeNode& node, JsonWriter& j) {
    j.BeginObject();
    j.Key("kind");
    j.String(KindName(node.kind));
    j.Key("text");
    j.String(node.text);
    j.Key("data");
    j.Number(node.data);
    if (node.kind == ssf::NodeKind::kHour) {
        j.Key("files");
        j.BeginObject();
        if (const ssf::HourBlock* block = BlockOf(node)) {
            for (int c = 0; c < ssf::kSearchChannels; ++c) {
                const auto& names = block->fileNames[static_cast<std::size_t>(c)];
                // Channels without files are left out, so the keys may have gaps; they are the
                // channel numbers as text, since JSON keys are strings.
                if (names.empty()) continue;
                j.Key(std::to_string(c));
                j.BeginArray();
                for (const std::string& name : names) j.String(name);
                j.EndArray();
            }
        }
        j.EndObject();
    }
    j.Key("children");
    j.BeginArray();
    for (const auto& child : node.children) WriteNode(*child, j);
    j.EndArray();
    j.EndObject();
}

// The same walk as WriteNode, with depth shown as two spaces per level. The "%*s" with an empty
// string pads to the indent and prints nothing at depth 0.
void PrintNode(const ssf::TreeNode& node, int depth) {
    const int indent = depth * 2;
    switch (node.kind) {
        case ssf::NodeKind::kGroup:
            std::printf("%*s%s  (%s)\n", indent, "", node.text.c_str(), node.parentPath.c_str());
            break;
        case ssf::NodeKind::kDate:
            std::printf("%*s%s  [entry %lld]\n", indent, "", node.text.c_str(),
                        static_cast<long long>(node.data));
            break;
        default:
            std::printf("%*s%s  [%lld]\n", indent, "", node.text.c_str(),
                        static_cast<long long>(node.data));
    }
    // An hour's files come before its children and are indented one level deeper than the hour
    // itself.
    if (node.kind == ssf::NodeKind::kHour) {
        if (const ssf::HourBlock* block = BlockOf(node)) {
            for (int c = 0; c < ssf::kSearchChannels; ++c) {
                const auto& names = block->fileNames[static_cast<std::size_t>(c)];
                if (names.empty()) continue;
                std::printf("%*sch%-2d", indent + 2, "", c);
                for (const std::string& name : names) std::printf(" %s", name.c_str());
                std::printf("\n");
            }
        }
    }
    for (const auto& child : node.children) PrintNode(*child, depth + 1);
}

}  // namespace

int SearchCommand(const Args& args) {
    // Also records that a place was chosen: once it is set, a second --folder, --drive or
    // --all-drives falls through to a usage mistake. With "--folder A --drive B" the run stops at
    // --drive.
    enum class Where { kNone, kFolder, kDrive, kAllDrives } where = Where::kNone;
    std::string place;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            json = true;
        } else if ((a == "--folder" || a == "--drive") && where == Where::kNone &&
                   i + 1 < args.size()) {
            where = a == "--folder" ? Where::kFolder : Where::kDrive;
            // Stepping past the value keeps the loop from reading it as an option. It is taken as
            // it stands, so in "--folder --json" the place is "--json".
            place = args[++i];
        } else if ((a == "--folder" || a == "--drive") && i + 1 >= args.size()) {
            return UsageMistake(a + " needs a value", kUsage);
        } else if (a == "--all-drives" && where == Where::kNone) {
            where = Where::kAllDrives;
        } else {
            return UsageMistake(ArgumentProblem(a), kUsage);
        }
    }
    // An empty value, as from an unset shell variable in quotes, gets through the loop and is
    // caught here.
    if (where == Where::kNone ||
        ((where == Where::kFolder || where == Where::kDrive) && place.empty())) {
        return UsageMistake("no place to search given", kUsage);
    }

    ssf::SearchTrees trees;
    switch (where) {
        case Where::kFolder:
            // Nothing is checked after a folder search: one that adds no nodes ends in "no backups
            // found" and status 0, whereas a drive that is refused gives status 1.
            trees.SearchFolderIntoTree(place);
            break;
        case Where::kDrive:
            if (!trees.SearchDriveIntoTree(place)) {
                ReportFileError(place, "not the mount point of a usable drive");
                return 1;
            }
            break;
        case Where::kAllDrives:
        // Already refused above; it is listed so that the switch names each value.
        case Where::kNone:
            trees.SearchAllDrivesIntoTree();
            break;
    }

    if (json) {
        JsonWriter j;
        // Unlike the motion and pos commands this prints a single array, which is empty when
        // nothing was found; the text form prints a message instead.
        j.BeginArray();
        for (const auto& node : trees.MultiTree().TopLevel()) WriteNode(*node, j);
        j.EndArray();
        std::printf("%s\n", j.Text().c_str());
    } else {
        for (const auto& node : trees.MultiTree().TopLevel()) PrintNode(*node, 0);
        if (trees.MultiTree().TopLevel().empty()) std::printf("no backups found\n");
    }
    return 0;
}

}  // namespace tarnwell::cli
