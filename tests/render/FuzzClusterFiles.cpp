// Any bytes as the files a cluster job leaves in the user's folders: the
// job's description (which the gathering step reads on a node), its outcome
// and the program's notes of its jobs (read at the next start), and a
// scene's text as it is looked at for random sampling. None may crash, and
// whatever is read back writes again as it was read.
#include "cluster/JobManifest.h"
#include "cluster/JobOutcomeFile.h"
#include "cluster/JobRecord.h"
#include "cluster/KeyedText.h"
#include "cluster/SceneSampling.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (std::optional<JobManifest> manifest = JobManifest::Parse(text)) {
        std::optional<JobManifest> again = JobManifest::Parse(manifest->Text());
        if (!again || again->Text() != manifest->Text())
            std::abort();
    }
    if (std::optional<ClusterOutcome> outcome = JobOutcomeFile::Parse(text)) {
        std::optional<ClusterOutcome> again = JobOutcomeFile::Parse(JobOutcomeFile::Text(*outcome));
        if (!again || JobOutcomeFile::Text(*again) != JobOutcomeFile::Text(*outcome))
            std::abort();
    }
    if (std::optional<JobRecord::Content> record = JobRecord::Parse(text)) {
        std::optional<JobRecord::Content> again = JobRecord::Parse(JobRecord::Text(*record));
        if (!again || JobRecord::Text(*again) != JobRecord::Text(*record))
            std::abort();
    }
    KeyedText::Parse("scenecaster-job 1", text);
    SceneSampling::TextUsesRandomSampling(text);
    return 0;
}
