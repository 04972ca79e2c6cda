// The small files a cluster job keeps (its description for the gathering
// step, its outcome, the program's note of it), what a scene is looked at for
// before it goes to bands, the words for Slurm's states, and POV-Ray's
// measured needs.
#include "cluster/JobManifest.h"
#include "cluster/JobOutcomeFile.h"
#include "cluster/JobRecord.h"
#include "cluster/KeyedText.h"
#include "cluster/SceneSampling.h"
#include "cluster/SlurmWords.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TemporaryFolder;
using testing_support::WriteFile;

namespace fs = std::filesystem;

// Add, Text and Parse run as one round trip on bytes that a plain line format would lose. The
// second half gives Parse texts that must yield nothing at all rather than a partly filled result.
TEST(KeyedText, AnyBytesComeBackAsTheyWentAndAnythingElseIsRefused)
{
    // The null byte is appended as a single char because a std::string built from a literal stops
    // at the first null, which would leave the test without it.
    const std::string awkward = std::string("a\nb\\n \\ \x01\x7f\r\t end \"quotes\" ") + "\xC3\xA9t\xC3\xA9" + '\0' + "x";
    KeyedText text("kind 1");
    text.Add("path", awkward);
    // A key added twice keeps both values in the order they came, and an empty value counts as
    // one, so Values returns two entries.
    text.Add("path", "");
    text.Add("number", -42);
    std::optional<KeyedText> read = KeyedText::Parse("kind 1", text.Text());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Values("path"), (std::vector<std::string> { awkward, "" }));
    EXPECT_EQ(read->Number("number"), -42);
    EXPECT_EQ(read->Value("missing"), std::nullopt);

    // In order: no first line, the wrong kind, no newline after the kind, no newline after the
    // last value, an unknown escape, a capital in a key, an empty key, a key without the space
    // before its value, a raw tab in a value, and a hex escape cut short after one digit.
    for (const char* refused : { "", "kind 2\n", "kind 1", "kind 1\npath a", "kind 1\npath \\q\n",
             "kind 1\nPath a\n", "kind 1\n a\n", "kind 1\npath\n", "kind 1\npath a\tb\n", "kind 1\npath \\x4\n" }) {
        EXPECT_FALSE(KeyedText::Parse("kind 1", refused).has_value()) << refused;
    }
}

// Of and Text lead from the request to the file, Parse and Request lead back. The request at the
// far end is what gets compared, so a field lost on either way shows up.
TEST(JobManifest, TheGathererReadsBackTheJobAsItWasSent)
{
    ClusterRequest request;
    request.split = ClusterRequest::Split::Bands;
    // Rows count from 1 and both ends belong to the band, so 1-32, 33-64 and 65-70 are 32 + 32 + 6
    // = 70 rows, the height below.
    request.bands = { { 1, 32 }, { 33, 64 }, { 65, 70 } };
    request.height = 70;
    request.outputFolder = "/home/me/my scenes/it's\nhere";
    request.imageFile = request.outputFolder + "/still.tga";
    request.scene = "/home/me/my scenes/still.pov";
    request.type = OutputFormat::TargaRle;
    std::optional<JobManifest> read = JobManifest::Parse(JobManifest::Of(request).Text());
    ASSERT_TRUE(read.has_value());
    ClusterRequest back = read->Request();
    EXPECT_EQ(back.split, ClusterRequest::Split::Bands);
    EXPECT_EQ(back.bands, request.bands);
    EXPECT_EQ(back.height, 70);
    EXPECT_EQ(back.outputFolder, request.outputFolder);
    EXPECT_EQ(back.imageFile, request.imageFile);
    EXPECT_EQ(back.scene, request.scene);
    EXPECT_EQ(back.type, OutputFormat::TargaRle);

    request.split = ClusterRequest::Split::Frames;
    request.firstFrame = 3;
    request.lastFrame = 19;
    request.tasks = 5;
    read = JobManifest::Parse(JobManifest::Of(request).Text());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Request().split, ClusterRequest::Split::Frames);
    EXPECT_EQ(read->Request().firstFrame, 3);
    EXPECT_EQ(read->Request().lastFrame, 19);
    EXPECT_EQ(read->Request().tasks, 5);

    // What a broken or foreign file holds is no job.
    std::string text = JobManifest::Of(request).Text();
    for (auto [from, to] : { std::pair<std::string, std::string> { "type 1", "type 99" }, { "split frames", "split x" },
             { "tasks 5\n", "" }, { "scenecaster-job 1", "scenecaster-job 2" } }) {
        // Each pair spoils one thing in a text that is otherwise whole. replace() throws if find()
        // found nothing, so a key that was renamed fails the test instead of leaving the text as
        // it was.
        std::string broken = text;
        broken.replace(broken.find(from), from.size(), to);
        EXPECT_FALSE(JobManifest::Parse(broken).has_value()) << to;
    }
    // One added line is enough to refuse the text: the first band starts at row 0, the second
    // starts at 9 and ends before that, at 4.
    EXPECT_FALSE(JobManifest::Parse(text + "band 0 4\n").has_value());
    EXPECT_FALSE(JobManifest::Parse(text + "band 9 4\n").has_value());
}

TEST(JobOutcomeFile, AFailureComesBackWithItsWords)
{
    ClusterOutcome outcome;
    outcome.status = 1;
    outcome.task = 2;
    outcome.taskName = "Task 2 (frames 5 to 6)";
    outcome.text = "File: /a b/c.pov Line: 3\nParse Error: boom";
    outcome.message = outcome.taskName + ": " + outcome.text;
    std::optional<ClusterOutcome> read = JobOutcomeFile::Parse(JobOutcomeFile::Text(outcome));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status, 1);
    EXPECT_EQ(read->task, 2);
    EXPECT_EQ(read->taskName, outcome.taskName);
    EXPECT_EQ(read->text, outcome.text);
    EXPECT_EQ(read->message, outcome.message);
    // A known first line and a status are not enough: an outcome without its other fields is
    // refused, not filled with defaults.
    EXPECT_FALSE(JobOutcomeFile::Parse("scenecaster-outcome 1\nstatus 1\n").has_value());
}

// The life of a note: Create writes and holds it, List finds it, Adopt takes it over once nobody
// holds it, and Remove deletes it. Holder and asker are both in this process, so the hold must
// also work between two objects of one program.
TEST(JobRecord, ANoteHeldByARunningProgramIsLeftToItAndTakenOnceItHasGone)
{
    TemporaryFolder settings;
    std::string folder = settings / "jobs";
    JobRecord::Content content { "/home/me/scenes/.scenecaster-job-abc", "4711", "4712", "/home/me/scenes/a.pov" };
    std::string problem;
    std::unique_ptr<JobRecord> held = JobRecord::Create(folder, content, &problem);
    ASSERT_NE(held, nullptr) << problem;
    std::vector<std::string> notes = JobRecord::List(folder);
    ASSERT_EQ(notes, std::vector<std::string> { held->Path() });
    EXPECT_EQ(JobRecord::Adopt(notes[0]), nullptr);

    // Letting go of the object ends the hold but leaves the file, since the Adopt that follows
    // must still find and read it.
    held.reset();
    std::unique_ptr<JobRecord> taken = JobRecord::Adopt(notes[0]);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->Contents().folder, content.folder);
    EXPECT_EQ(taken->Contents().jobId, "4711");
    EXPECT_EQ(taken->Contents().gathererId, "4712");
    EXPECT_EQ(taken->Contents().scene, content.scene);
    taken->Remove();
    EXPECT_EQ(JobRecord::List(folder), std::vector<std::string> {});

    // A note that names anything but a job folder by its full path is none
    // of the program's, and goes: nothing it names is ever looked into.
    for (const JobRecord::Content& wrong : { JobRecord::Content { "/home/me", "1", "", "" },
             JobRecord::Content { "scenes/.scenecaster-job-x", "1", "", "" },
             JobRecord::Content { "/s/.scenecaster-job-x", "1; rm", "", "" } }) {
        // One folder lacks the job folder's name, one is a relative path, and one note has a job
        // id that is more than a number. Adopt deletes the refused file itself, so the path is
        // free for the next.
        std::string path = folder + "/wrong.job";
        WriteFile(path, JobRecord::Text(wrong));
        EXPECT_EQ(JobRecord::Adopt(path), nullptr) << wrong.folder;
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(SceneSampling, WordsOfRandomSamplingAreFoundInTheSceneAndItsOwnIncludesOnly)
{
    struct Case {
        const char* text;
        bool random;
    };
    // The words count only as words of the scene language: not in a comment, a string or a longer
    // name, nor with a capital. Comments nest, so in the nested case crand still lies inside; a
    // reader that stopped at the first end mark would find it.
    for (const Case& given : { Case { "global_settings { radiosity { count 100 } }", true },
             Case { "light_source { <0,1,0> rgb 1 area_light x, z, 4, 4 jitter }", true },
             Case { "finish { crand 0.2 }", true }, Case { "material { subsurface { translucency 1 } }", true },
             Case { "// radiosity\nsphere { 0, 1 }", false }, Case { "/* jitter /* nested */ crand */ box { 0, 1 }", false },
             Case { "#debug \"radiosity\"\n", false }, Case { "#declare Use_Radiosity = on;", false },
             Case { "#declare Jitter = 1; sphere { 0, Jitter }", false }, Case { "", false } }) {
        EXPECT_EQ(SceneSampling::TextUsesRandomSampling(given.text), given.random) << given.text;
    }

    TemporaryFolder user;
    fs::create_directories(user / "my scenes/parts");
    std::string scene = user / "my scenes/still.pov";
    WriteFile(user / "my scenes/parts/lights.inc", "light_source { 0 rgb 1 area_light x, z, 3, 3 jitter }\n");
    // This holds a word that counts, one folder above the scene. If the ../ path were followed,
    // the second check would turn true.
    WriteFile(user / "elsewhere.inc", "global_settings { radiosity { } }\n");
    WriteFile(scene, "#include \"parts/lights.inc\"\nsphere { 0, 1 }\n");
    EXPECT_TRUE(SceneSampling::UsesRandomSampling(scene));
    // The system's includes, and files outside the scene's folder, are not
    // looked into.
    WriteFile(scene, "#include \"textures.inc\"\n#include \"../elsewhere.inc\"\nsphere { 0, 1 }\n");
    EXPECT_FALSE(SceneSampling::UsesRandomSampling(scene));
    // A file that includes itself is read once.
    WriteFile(scene, "#include \"still.pov\"\nsphere { 0, 1 }\n");
    EXPECT_FALSE(SceneSampling::UsesRandomSampling(scene));
}

// Status gives a few words for a job's progress; Trouble gives a full sentence, and only where the
// job cannot start by itself. The table holds both answers side by side.
TEST(SlurmWords, WhatSlurmSaysIsSaidInAUsersShortWords)
{
    auto waiting = [](const char* reason) {
        ClusterProgress progress;
        progress.tasks = progress.pending = 4;
        progress.frames = 16;
        progress.waiting = reason;
        return progress;
    };
    struct Case {
        ClusterProgress progress;
        const char* status;
        bool trouble;  // the job cannot start by itself
    };
    ClusterProgress running = waiting("");
    running.pending = 1;
    running.running = 3;
    running.framesDone = 7;
    // Same counts as running, so the words show that a requeued task is told before the number of
    // frames.
    ClusterProgress requeued = running;
    requeued.requeued = 1;
    ClusterProgress silent = running;
    silent.trouble = "squeue: error: Unable to contact slurm controller (connect failure)";
    ClusterProgress gathering = running;
    gathering.running = gathering.pending = 0;
    gathering.finished = 4;
    gathering.framesDone = 16;
    gathering.gathering = true;
    // No frames are set here, so finished tasks are counted as bands: 2 of 4.
    ClusterProgress still;
    still.tasks = 4;
    still.running = 2;
    still.finished = 2;
    // A reason that is not known, such as SomethingNew, falls back to the plain queue words and
    // raises no trouble.
    for (const Case& given : { Case { waiting("Resources"), "Waiting for nodes", false },
             Case { waiting("Priority"), "Waiting in queue", false },
             Case { waiting("PartitionConfig"), "No nodes for it", true },
             Case { waiting("PartitionDown"), "Partition is down", true },
             Case { waiting("JobHeldUser"), "Held by Slurm", true },
             Case { waiting("AssocGrpCpuLimit"), "Waiting (limits)", false },
             Case { waiting("SomethingNew"), "Waiting in queue", false }, Case { running, "Frames 7/16", false },
             Case { requeued, "A node failed", false }, Case { silent, "Slurm: no answer", false },
             Case { gathering, "Gathering", false }, Case { still, "Bands 2 of 4", false } }) {
        EXPECT_EQ(SlurmWords::Status(given.progress), given.status);
        std::string trouble = SlurmWords::Trouble(given.progress, "4711");
        EXPECT_EQ(!trouble.empty(), given.trouble) << given.status << ": " << trouble;
        if (given.trouble) {
            EXPECT_EQ(trouble.rfind("The cluster job 4711 cannot start: ", 0), 0u) << trouble;
            EXPECT_NE(trouble.find("(Slurm: " + given.progress.waiting + ")"), std::string::npos) << trouble;
        }
    }
    EXPECT_EQ(SlurmWords::Reason("PartitionConfig"), "the partition has no nodes that can run it");
    EXPECT_EQ(SlurmWords::Reason("Resources"), "there are no free nodes for it yet");
}
