#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// The runner gives POV-Ray a fatal-error file of each run's own: the name
// it was given, hidden, with the process id and a run number,
// ".povrayfatal-<process>-<number>.txt", and in a pool of POV-Rays each
// POV-Ray one of its own, ".povrayfatal-<process>-<number>-<POV-Ray>.txt".
// Command lines are compared with the numbers, which count the runs of a
// process and a pool's POV-Rays, hidden.

// The argument with the run number (and a pool's POV-Ray's) of a +GF
// argument replaced by "#"; any other argument as it is.
std::string WithRunNumberHidden(const std::string& argument);
std::vector<std::string> WithRunNumbersHidden(std::vector<std::string> arguments);
// The same for every +GF argument quoted in a text, such as a trace.
std::string WithRunNumbersHiddenIn(const std::string& text);
// The +GF argument of a run of process, its number hidden.
std::string RunsFatalArgument(pid_t process, const std::string& leaf = "povrayfatal.txt");
// The same, of this process.
std::string RunsFatalArgument(const std::string& leaf = "povrayfatal.txt");
// The +GF argument of a POV-Ray of a pool of this process, its numbers
// hidden: ".povrayfatal-<process>-#-#.txt".
std::string PoolProcessFatalArgument(const std::string& leaf = "povrayfatal.txt");

// A recorded run (its working folder, then its arguments) with the paths
// of its +I, +L and +O arguments as POV-Ray 3.7 reads them: a value in
// double or single quotes without that quote inside is the text between
// them, any other value is the text itself; a relative path is taken from
// the working folder. The path then stands as a plain absolute path, so
// that a command line can be compared with the files it names, whatever
// the way the runner named them to POV-Ray. A value POV-Ray would not read
// as one path (an unquoted blank, ';', '#', '=', '[', ']' or quote, a quote
// left open, a byte outside ASCII, which it reads as another character)
// becomes "<not read as one path: ...>".
std::vector<std::string> AsPovRayReadsThem(std::vector<std::string> record);

// Every entry of the folder, hidden ones too, sorted.
std::vector<std::string> EntriesOf(const std::string& folder);

}
