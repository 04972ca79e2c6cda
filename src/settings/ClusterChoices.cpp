#include "settings/ClusterChoices.h"

#include "kit/storage/Node.h"
#include "kit/support/Errors.h"
#include "settings/PrefsAttributes.h"

#include <cstdio>
#include <vector>

namespace {

void Save(BNode& file, const char* name, status_t status)
{
    if (status != B_OK && file.InitCheck() == B_OK)
        std::fprintf(stderr, "[Raydock] RDPrefs : %s not saved: %s\n", name, status_text(status));
}

}

void ReadClusterChoices(BNode& file, ClusterChoices* choices)
{
    ClusterChoices defaults;
    int32 where = PrefsAttributes::ReadNumber(file, "renderon", 0);
    choices->onCluster = where == 1;
    // A cut name would be another partition's: only a name that fits whole
    // counts.
    std::vector<char> buffer(ClusterChoices::PartitionCapacity + 1);
    ssize_t read = PrefsAttributes::ReadText(file, "partition", buffer.data(), buffer.size());
    choices->partition = read < 0 || static_cast<size_t>(read) > ClusterChoices::PartitionCapacity
        ? defaults.partition
        : std::string(buffer.data());
    int32 tasks = PrefsAttributes::ReadNumber(file, "clustertasks", defaults.tasks);
    choices->tasks = tasks >= 0 && tasks <= ClusterChoices::MaxTasks ? tasks : defaults.tasks;
}

void WriteClusterChoices(BNode& file, const ClusterChoices& choices)
{
    Save(file, "renderon", PrefsAttributes::WriteNumber(file, "renderon", choices.onCluster ? 1 : 0));
    Save(file, "partition", PrefsAttributes::WriteText(file, "partition", choices.partition.c_str()));
    Save(file, "clustertasks", PrefsAttributes::WriteNumber(file, "clustertasks", choices.tasks));
}
