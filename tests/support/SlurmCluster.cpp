/*
 * Settles once per test program which Slurm cluster its tests use, and keeps the outcome in
 * m_problem, where an empty text means ready. The constructor takes the configuration SLURM_CONF
 * names, or else has StartOwn() launch a private cluster; both ways then ask Answers() and, on
 * success, let FindNodes() fill in the folder and node names that Control() and MultiNode() work
 * from. For a private cluster the stopper is spawned before the start, and the destructor closes
 * its pipe and waits for it.
 */
#include "SlurmCluster.h"

#include "ShellCommand.h"
#include "ChildProcess.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

std::string ClusterScript()
{
    return std::string(SCENECASTER_SOURCE_DIR) + "/scripts/slurm-cluster";
}

}

SlurmCluster& SlurmCluster::Get()
{
    static SlurmCluster cluster;
    return cluster;
}

bool SlurmCluster::Required()
{
    const char* required = std::getenv("SCENECASTER_REQUIRE_CLUSTER");
    // Unset, empty and exactly "0" mean no; other values mean yes, so "false" would still require
    // a cluster.
    return required != nullptr && *required != '\0' && std::strcmp(required, "0") != 0;
}

SlurmCluster::SlurmCluster()
{
    if (const char* given = std::getenv("SLURM_CONF"); given != nullptr && *given != '\0') {
        m_config = given;
        if (!Answers())
            m_problem = "the cluster of SLURM_CONF=" + m_config + " does not answer (scontrol ping)";
        else
            FindNodes();
        // m_stopperPipe stays -1 on this way out, by which the destructor knows the cluster is not
        // its own to stop.
        return;
    }
    if (!testing_support::OnPath("slurmctld") || !testing_support::OnPath("sbatch"))
        m_problem = "Slurm is not installed (run: scripts/install-dependencies cluster)";
    else if (geteuid() != 0)
        m_problem = "starting a private cluster takes root (scripts/slurm-cluster); run as root or set SLURM_CONF";
    else
        StartOwn();
}

void SlurmCluster::StartOwn()
{
    char pattern[] = "/tmp/scenecaster-slurm-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        m_problem = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    m_folder = pattern;

    // The stopper: a shell that waits until its standard input ends, which
    // is when this program has ended, and then stops the cluster.
    int ends[2];
    // Both ends close on exec: a program that inherited the write end, the stopper included, would
    // keep the stopper's read from ending.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        m_problem = std::string("pipe2: ") + std::strerror(errno);
        return;
    }
    std::string script = ClusterScript();
    // After sh -c, the words behind the script text become $0 and $1, here the cluster script and
    // the folder, so neither needs quoting. Through exec the stop command keeps the shell's
    // process id, the one the destructor waits for.
    std::string stop = "read -r _; exec \"$0\" stop \"$1\" >/dev/null 2>&1";
    std::vector<const char*> argv = { "/bin/sh", "-c", stop.c_str(), script.c_str(), m_folder.c_str(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so a terminal's ^C to the tests does not take the
    // stopper down before it has stopped anything.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t stopper = -1;
    int spawned = posix_spawn(&stopper, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv.data()), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        m_problem = std::string("posix_spawn /bin/sh: ") + std::strerror(spawned);
        return;
    }
    // Noted before the start is tried, so that the destructor also stops a cluster that came up
    // only in part.
    m_stopper = stopper;
    m_stopperPipe = ends[1];

    ChildProcess start({ script, "start", m_folder });
    int status = start.Wait(std::chrono::seconds(60));
    start.WaitForStreamsToClose();
    std::string output = start.Output();
    const std::string lead = "export SLURM_CONF=";
    size_t at = output.find(lead);
    if (status != 0 || at == std::string::npos) {
        m_problem = "scripts/slurm-cluster start " + m_folder + " failed (status " + std::to_string(status)
            + "): " + start.Errors();
        return;
    }
    size_t end = output.find('\n', at);
    // For "export SLURM_CONF=/tmp/a/slurm.conf" and a line end, at is 0, the lead is 18 long and
    // end is 35, which leaves the 17 characters of the path.
    m_config = output.substr(at + lead.size(), end == std::string::npos ? std::string::npos : end - at - lead.size());
    setenv("SLURM_CONF", m_config.c_str(), 1);
    if (!Answers())
        m_problem = "the cluster started in " + m_folder + " does not answer (scontrol ping)";
    else
        FindNodes();
}

void SlurmCluster::FindNodes()
{
    size_t slash = m_config.rfind('/');
    m_clusterFolder = slash == std::string::npos ? std::string(".") : m_config.substr(0, slash);
    ChildProcess nodes({ ClusterScript(), "nodes", m_clusterFolder });
    int status = nodes.Wait(std::chrono::seconds(30));
    nodes.WaitForStreamsToClose();
    // The cluster stays ready without node names; MultiNode() is then false.
    if (status != 0)
        return;
    std::string output = nodes.Output();
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        std::string name = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty())
            m_nodes.push_back(name);
        // A last line without a line end has been taken by now; going on would wrap npos + 1 to 0
        // and read the list again.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

int SlurmCluster::Control(const std::string& command, const std::string& node, std::string* said) const
{
    std::vector<std::string> argv;
    // With -n sudo fails rather than asks for a password, which would hold up the test.
    if (geteuid() != 0)
        argv = { "/usr/bin/sudo", "-n" };
    argv.insert(argv.end(), { ClusterScript(), command, m_clusterFolder });
    if (!node.empty())
        argv.push_back(node);
    ChildProcess control(argv);
    int status = control.Wait(std::chrono::seconds(90));
    control.WaitForStreamsToClose();
    if (said != nullptr)
        *said = control.Output() + control.Errors();
    return status;
}

bool SlurmCluster::Answers() const
{
    // env hands the configuration to this one ping, so the answer is about m_config whatever the
    // program's own environment says.
    ChildProcess ping({ "/usr/bin/env", "SLURM_CONF=" + m_config, "scontrol", "ping" });
    int status = ping.Wait(std::chrono::seconds(30));
    ping.WaitForStreamsToClose();
    return status == 0 && ping.Output().find("is UP") != std::string::npos;
}

SlurmCluster::~SlurmCluster()
{
    if (m_stopperPipe < 0)
        return;
    // Closing the pipe lets the stopper run; its end is awaited, so the
    // next test program finds the machine as this one found it.
    close(m_stopperPipe);
    int status = 0;
    while (waitpid(m_stopper, &status, 0) < 0 && errno == EINTR) {
    }
    rmdir(m_folder.c_str());
    std::string remove = "rm -rf '" + m_folder + "'";
    if (std::system(remove.c_str()) != 0) {
        // A folder left in /tmp harms nothing.
    }
}

}
