/*
 * Loads and stores where renders run, with the job's partition and task count. Read takes its
 * fallbacks from a freshly made object, so the defaults are stated only in the struct.
 */
#include "settings/RenderOnChoices.h"

#include "kit/storage/Node.h"
#include "settings/PrefsAttributes.h"

using PrefsAttributes::ReportUnsaved;

void RenderOnChoices::Read(BNode& file)
{
    RenderOnChoices defaults;
    // Any number but those of the places is damage, and gives this computer.
    int32 place = PrefsAttributes::ReadNumber(file, "renderon", static_cast<int32>(defaults.where));
    where = place == static_cast<int32>(RenderOn::SlurmCluster) ? RenderOn::SlurmCluster : defaults.where;
    // A cut name would be another partition's.
    partition = PrefsAttributes::ReadWholeText(file, "partition", PartitionCapacity, defaults.partition);
    tasks = PrefsAttributes::ReadNumber(file, "clustertasks", defaults.tasks);
    // Zero passes, since it is a choice of its own. A value outside the range, such as -1 or
    // MostClusterTasks + 1, becomes the default and is not moved to the nearest bound.
    if (tasks < 0 || tasks > MostClusterTasks)
        tasks = defaults.tasks;
}

void RenderOnChoices::Write(BNode& file) const
{
    ReportUnsaved(file, "renderon", PrefsAttributes::WriteNumber(file, "renderon", static_cast<int32>(where)));
    ReportUnsaved(file, "partition", PrefsAttributes::WriteText(file, "partition", partition.c_str()));
    ReportUnsaved(file, "clustertasks", PrefsAttributes::WriteNumber(file, "clustertasks", tasks));
}
