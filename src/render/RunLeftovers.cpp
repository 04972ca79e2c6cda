/*
 * Builds the names of the runs' fatal-error files and recognises them again, so that those of
 * ended processes can be deleted. Making a name and parsing one start from the same split of the
 * given leaf, so a change to the pattern must be made on both sides. The sweep parses each name in
 * a folder and passes over those that fit no run or whose process is alive.
 */
#include "render/RunLeftovers.h"

#include "kit/kernel/OS.h"
#include "kit/storage/Entry.h"

#include <filesystem>
#include <system_error>

namespace RunLeftovers {

namespace {

// The given name's stem and extension, as the runs' names take them apart.
struct NameParts {
    std::string lead;  // "." and the stem, then "-"
    std::string extension;
};

NameParts PartsOf(const std::string& leaf)
{
    size_t dot = leaf.rfind('.');
    // A leading dot starts no extension: ".fatal" is all stem, and its extension is empty.
    if (dot == 0 || dot == std::string::npos)
        dot = leaf.size();
    std::string hidden = leaf.starts_with('.') ? "" : ".";
    return { hidden + leaf.substr(0, dot) + "-", leaf.substr(dot) };
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The number of the process whose run the file belongs to, or 0 when the
// name is no run's: "<lead><process>-<number><extension>", or a pool's
// POV-Ray's, "<lead><process>-<number>-<POV-Ray><extension>".
int32 ProcessOf(const std::string& name, const NameParts& parts)
{
    // The length test demands something between the two, and keeps the subtraction below from
    // wrapping where they overlap.
    if (!name.starts_with(parts.lead) || !name.ends_with(parts.extension)
        || name.size() <= parts.lead.size() + parts.extension.size())
        return 0;
    std::string middle = name.substr(parts.lead.size(), name.size() - parts.lead.size() - parts.extension.size());
    size_t dash = middle.find('-');
    // At most nine digits, so that the number fits an int32.
    if (dash == std::string::npos || dash > 9 || !AllDigits(middle.substr(0, dash)))
        return 0;
    std::string run = middle.substr(dash + 1);
    // ".povrayfatal-812-3-2.txt" leaves "3-2" here: the 2 is checked and cut off, the 3 checked
    // below.
    if (size_t pool = run.find('-'); pool != std::string::npos) {
        if (!AllDigits(run.substr(pool + 1)))
            return 0;
        run.resize(pool);
    }
    if (!AllDigits(run))
        return 0;
    return static_cast<int32>(std::stol(middle.substr(0, dash)));
}

}

std::string FatalLeafOfRun(const std::string& givenLeaf, uint32 number)
{
    NameParts parts = PartsOf(givenLeaf);
    return parts.lead + std::to_string(current_process_id()) + "-" + std::to_string(number) + parts.extension;
}

void RemoveEnded(const std::string& folder, const std::string& givenLeaf)
{
    if (folder.empty())
        return;
    NameParts parts = PartsOf(givenLeaf);
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A folder that cannot be opened or read on ends the sweep without an exception.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        int32 process = ProcessOf(name, parts);
        if (process == 0 || process_exists(process))
            continue;
        BEntry(entries->path().c_str()).RemoveUnlessOpenForWriting();
    }
}

}
