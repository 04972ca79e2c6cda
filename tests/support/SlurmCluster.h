#pragma once

#include <string>
#include <vector>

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

    // The cluster's nodes by name (scripts/slurm-cluster nodes); a cluster
    // of SLURM_CONF's that is not the script's has none it can name.
    const std::vector<std::string>& Nodes() const { return m_nodes; }
    // Whether the cluster has nodes of their own, at least three, that a
    // test can kill and start again.
    bool MultiNode() const { return m_nodes.size() >= 3; }
    // Runs scripts/slurm-cluster <command> on the cluster's folder (and the
    // node, when given), as root, through sudo when this is not root: its
    // exit status; what it said goes to said.
    int Control(const std::string& command, const std::string& node = "", std::string* said = nullptr) const;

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
    void FindNodes();

    std::string m_problem;
    std::string m_config;
    std::string m_folder;
    std::string m_clusterFolder;  // the script's folder of the cluster
    std::vector<std::string> m_nodes;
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

// The same for a test that needs nodes of their own, to spread tasks over
// or to kill one.
#define REQUIRE_MULTI_NODE_SLURM_CLUSTER()                                                                  \
    do {                                                                                                   \
        REQUIRE_SLURM_CLUSTER();                                                                           \
        auto& nodes_ = testing_support::SlurmCluster::Get();                                               \
        if (!nodes_.MultiNode()) {                                                                         \
            std::string why_ = "the cluster of " + nodes_.Config() + " has " + std::to_string(nodes_.Nodes().size()) \
                + " nodes of its own, not 3 (scripts/slurm-cluster makes them where network namespaces can be made)"; \
            if (testing_support::SlurmCluster::Required())                                                 \
                FAIL() << why_;                                                                            \
            GTEST_SKIP() << why_;                                                                          \
        }                                                                                                  \
    } while (false)
