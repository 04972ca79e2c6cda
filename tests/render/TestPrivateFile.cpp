// The private file the job's script is handed to sbatch in.
#include "cluster/PrivateFile.h"

#include "ScopedVariable.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ScopedVariable;
using testing_support::TemporaryFolder;

namespace fs = std::filesystem;

TEST(PrivateFile, OnlyItsOwnerCanReachItAndNothingIsLeft)
{
    TemporaryFolder temporary;
    // Pointing TMPDIR at an empty folder of the test's own lets the last count see just what
    // PrivateFile made.
    ScopedVariable under("TMPDIR", temporary.Path());
    // Kept outside the block, as the path is checked again once the file object is destroyed.
    std::string path;
    {
        PrivateFile file;
        std::string problem;
        ASSERT_EQ(file.Create("job.sh", "#!/bin/sh\necho it's mine\n", &problem), B_OK) << problem;
        path = file.Path();
        EXPECT_EQ(ReadFile(path), "#!/bin/sh\necho it's mine\n");
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask drops the file-type bits but keeps set-id and sticky bits, so these must be
        // clear too.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(fs::path(path).parent_path().parent_path().string(), temporary.Path());
    }
    EXPECT_FALSE(Exists(path));
    // Zero entries means the 0700 folder around the file went as well.
    EXPECT_EQ(testing_support::CountEntries(temporary.Path()), 0);
}
