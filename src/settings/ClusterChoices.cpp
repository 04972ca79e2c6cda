/*
 * Loads and saves the cluster choices as three attributes, checking each by itself so that one bad
 * value leaves the others as they were saved.
 */
#include "settings/ClusterChoices.h"

#include "kit/storage/Node.h"
#include "settings/PrefsAttributes.h"

using PrefsAttributes::ReportUnsaved;

void ReadClusterChoices(BNode& file, ClusterChoices* choices)
{
    ClusterChoices defaults;
    int32 where = PrefsAttributes::ReadNumber(file, "renderon", 0);
    // Any number but 1 means this computer, so a damaged value never selects the cluster.
    choices->onCluster = where == 1;
    // A cut name would be another partition's.
    choices->partition
        = PrefsAttributes::ReadWholeText(file, "partition", ClusterChoices::PartitionCapacity, defaults.partition);
    int32 tasks = PrefsAttributes::ReadNumber(file, "clustertasks", defaults.tasks);
    // 64 is kept, while 65 or -1 gives the default, 0.
    choices->tasks = tasks >= 0 && tasks <= ClusterChoices::MaxTasks ? tasks : defaults.tasks;
}

void WriteClusterChoices(BNode& file, const ClusterChoices& choices)
{
    ReportUnsaved(file, "renderon", PrefsAttributes::WriteNumber(file, "renderon", choices.onCluster ? 1 : 0));
    ReportUnsaved(file, "partition", PrefsAttributes::WriteText(file, "partition", choices.partition.c_str()));
    ReportUnsaved(file, "clustertasks", PrefsAttributes::WriteNumber(file, "clustertasks", choices.tasks));
}
