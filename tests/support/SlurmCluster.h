#pragma once

#include <string>

namespace testing_support {

// The Slurm cluster a test program's cluster tests run against: the one
// SLURM_CONF names when it is set (scripts/test starts one for the whole
// run), or else a private single-node cluster that scripts/slurm-cluster
// starts in a temporary folder the first time a test asks, once per
// program, and stops when the program ends, however it ends: a stopper
// process waits for the program's end and runs the stop then, also when a
// watchdog ended the program. Starting one takes root and Slurm's packages.
class SlurmCluster {
public:
    static SlurmCluster& Get();

    bool Ready() const { return m_problem.empty(); }
    // Why there is no cluster, for the test's skip or failure.
    const std::string& Problem() const { return m_problem; }
    // The cluster's slurm.conf, which SLURM_CONF names from now on.
    const std::string& Config() const { return m_config; }

    // Whether a missing cluster fails the tests instead of skipping them:
    // SCENECASTER_REQUIRE_CLUSTER is set, as scripts/test sets it, so that
    // no cluster test is skipped there without a word.
    static bool Required();

    ~SlurmCluster();
    SlurmCluster(const SlurmCluster&) = delete;
    SlurmCluster& operator=(const SlurmCluster&) = delete;

private:
    SlurmCluster();
    bool Answers() const;
    void StartOwn();

    std::string m_problem;
    std::string m_config;
    std::string m_folder;
    int m_stopperPipe = -1;  // the stopper runs when this closes
    int m_stopper = -1;
};

}

// Skips the test, saying why, when there is no cluster; fails it instead
// where a cluster is required.
#define REQUIRE_SLURM_CLUSTER()                                                        \
    do {                                                                               \
        auto& cluster_ = testing_support::SlurmCluster::Get();                         \
        if (!cluster_.Ready()) {                                                       \
            if (testing_support::SlurmCluster::Required())                             \
                FAIL() << "no Slurm cluster: " << cluster_.Problem();                  \
            GTEST_SKIP() << "no Slurm cluster: " << cluster_.Problem();                \
        }                                                                              \
    } while (false)
